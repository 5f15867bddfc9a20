#pragma once

#include "common/notice.h"

#include <QList>
#include <QString>
#include <QStringList>

struct FieldAlias;

// One entry of the settings dialog's field lists: the name shown and the
// card column it stands for.
struct SortField {
    QString text;
    QString column;

    bool operator==(const SortField &) const = default;
};

// The field lists of the settings dialog, made from the 25 field aliases in
// their stored order.
namespace SettingsFields {

inline const QString AsEntered = QStringLiteral("As Entered");

// The name a field goes by: its display name, or its column when it has none.
QString shownName(const FieldAlias &alias);

// The card-heading list: every field's name, then "As Entered".
QStringList headingEntries(const QList<FieldAlias> &aliases);
// The entry of headingEntries() that stands for the stored heading, read as
// the board reads it (a field's column or display name, or "As Entered");
// -1 when it names no field.
int headingIndex(const QList<FieldAlias> &aliases, const QString &cardDispHeading);

// The sort-field list: the fields, "As Entered" (Kiv_Ref) and the colour
// ("Colour" or "Color" as the locale spells it). A field whose column is not
// a card column is left out, so only card columns reach the sort.
QList<SortField> sortFields(const QList<FieldAlias> &aliases, const QString &colourWord);

}  // namespace SettingsFields

// The user's own sort order as the settings dialog builds it: the chosen
// names, each followed by "; ", and the ORDER BY tail of their columns, each
// preceded by ", ".
class SortChoice {
public:
    // The tail the board sorts by when no own order is set; shown as no tail.
    static QString shownTail(const QString &customQry);

    SortChoice(QString userSort, QString tail) : m_userSort(std::move(userSort)), m_tail(std::move(tail)) {}

    enum class Result { Added, AlreadyChosen, Ignored };
    // Adds a field unless its name is already part of the user's sort (in
    // any case, even inside a longer name). An empty name is ignored.
    Result choose(const SortField &field);
    void clear();

    const QString &userSort() const { return m_userSort; }
    const QString &tail() const { return m_tail; }

    static Notice alreadyChosen();

private:
    QString m_userSort;
    QString m_tail;
};
