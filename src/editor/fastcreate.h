#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ProjectDatabase;

// Fast card create: a new card started from the newest card that carries a
// chosen value of a chosen free-text field. The field box lists the fields
// (tblTCA's rows from the eighth on, the free-text fields Kiv3..Kiv20) by
// their display names; the value box lists every value the field holds on
// any card, each with its template card.

struct FastCreateField {
    QString text;    // the display name, or the short name ("Kiv9") without one
    QString column;  // "tblKivCards.Kiv9"
    bool operator==(const FastCreateField &) const = default;
};

struct FastCreateEntry {
    QString value;
    qint64 templateRef = 0;  // the highest Kiv_Ref among the cards with this value
    bool operator==(const FastCreateEntry &) const = default;
};

namespace FastCreate {

inline const QString FieldsOperation = QStringLiteral("Populate Create Fast");
inline const QString ValuesOperation = QStringLiteral("KivCard pop cbo Auto Complete");
inline const QString ClickOperation = QStringLiteral("Fast Card Combo Click");

// tblTCA rows before the free-text fields: dates, times, panel, removed, complete.
constexpr int FixedRows = 7;

// The field box's entries, in tblTCA's stored order from the eighth row on.
// A row naming no free-text field is left out, so no other column can reach
// the value query. Fails with error 3021 when tblTCA has fewer than eight rows.
QList<FastCreateField> fields(ProjectDatabase &db);

// Every distinct value of column (a free-text field, checked) with its
// template card, in the value box's order; cards of panel 1 are left out
// when ignorePanel1 is on. Whatever their date or their removed or completed
// state, all cards count. Reads every card: run it off the window's thread
// on a large project.
//
// The cards are read in slices of Kiv_Ref, each a statement of its own sized
// to take about SliceMs, so that no read keeps other users' saves waiting for
// longer than that. superseded is asked before each slice; when it says yes
// the read stops and gives nothing.
std::optional<QList<FastCreateEntry>> values(ProjectDatabase &db, const QString &column, bool ignorePanel1,
                                            const std::function<bool()> &superseded);
QList<FastCreateEntry> values(ProjectDatabase &db, const QString &column, bool ignorePanel1);

constexpr qint64 SliceMs = 10;
constexpr qint64 FirstSliceRefs = 2000;

// The value box's order, the same as the query's: ASCII letters without
// regard to case, then exactly; other characters by their UTF-8 bytes.
bool before(const QString &a, const QString &b);

}  // namespace FastCreate

// The value list of one field, kept current after each save without reading
// every card again: the saved card's value is merged in from its own row.
class FastCreateList {
public:
    // What a merge did to the list, so that the value box can follow.
    struct Merge {
        int inserted = -1;         // the index of a new entry
        int updated = -1;          // the index of an entry that got a newer template
        bool staleEntry = false;   // the card was the template of another value it no longer
                                   // carries: the list must be read again to find that value's
                                   // next template (or to drop the value)
    };

    void reset(const QString &column, bool ignorePanel1, QList<FastCreateEntry> entries);
    void clear();

    const QString &column() const { return m_column; }
    const QList<FastCreateEntry> &entries() const { return m_entries; }
    qint64 templateAt(int index) const;

    // Merges the card ref just saved (one row read by its key).
    Merge merge(ProjectDatabase &db, qint64 ref);
    // Merges the value card ref now carries in column (nothing: Null, or the
    // card is gone), the card being in panel.
    Merge merge(const std::optional<QString> &value, qint64 ref, int panel);

private:
    QString m_column;
    bool m_ignorePanel1 = false;
    QList<FastCreateEntry> m_entries;
};
