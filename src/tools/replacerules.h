#pragma once

#include "common/errornumbers.h"
#include "store/fulltextindex.h"
#include "store/sqldialect.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <optional>

class ProjectDatabase;
class BoardDocument;
struct ProjectSession;

// What a field of the Find and Replace list is, by its place in the list
// (the stored order of tblTCA, then Colour, then the memo).
enum class ReplaceKind { StartDate, EndDate, StartTime, EndTime, Panel, Removed, Completed, Text, Colour, Memo };

struct ReplaceField {
    QString display;  // the name shown in the list
    QString column;   // the tblKivCards column
    ReplaceKind kind = ReplaceKind::Text;

    QString qualified() const { return QStringLiteral("tblKivCards.") + column; }
    bool isDateOrTime() const;
    bool isWholeNumber() const { return kind == ReplaceKind::Panel || kind == ReplaceKind::Colour; }
};

namespace ReplaceFields {

// The list positions with their own rules.
constexpr int FirstTextIndex = 7;
constexpr int ColourIndex = 25;
constexpr int MemoIndex = 26;

inline const QString MemoDisplay = QStringLiteral("Memo field");

ReplaceKind kindAt(int index);

// One entry per tblTCA row in stored order (its display name, or the column
// name when it has none), then "Colour" ("Color" outside British English),
// then "Memo field". Throws KivError (ColumnMissing) for a tblTCA row that
// names no card column.
QList<ReplaceField> load(ProjectDatabase &db, const ProjectSession &session);

}  // namespace ReplaceFields

enum class EmptyOption { None, FindEmpty, ReplaceWithEmpty };

// What the dialog holds when OK is pressed.
struct ReplaceRequest {
    std::optional<ReplaceField> field;  // none when no field is chosen
    bool useDisplayedDate = true;
    QDate displayed;
    bool usePanel = false;
    std::optional<int> panel;  // the chosen panel's number
    EmptyOption empty = EmptyOption::None;
    QString find;
    QString replace;

    bool findEnabled() const { return empty != EmptyOption::FindEmpty; }
    bool replaceEnabled() const { return empty != EmptyOption::ReplaceWithEmpty; }
};

// A message the OK button's checks give.
struct ReplaceMessage {
    QString title;
    QString text;
    bool operator==(const ReplaceMessage &) const = default;
};

// Where the focus goes after a check stopped the replace.
enum class ReplaceFocus { None, FieldList, FindBox, ReplaceBox };

struct ReplaceCheck {
    QList<ReplaceMessage> messages;  // shown in order
    bool proceed = true;
    ReplaceFocus focus = ReplaceFocus::None;
};

// One card to change: its values as read and as they are to be written.
struct ReplaceRow {
    qint64 ref = 0;
    qint64 readVersion = 0;  // the card's Row_Version when it was read
    QVariantList before;  // the columns of ReplacePlan::columns, as read
    QVariantList after;   // as they are to be written

    bool changes() const { return before != after; }
};

struct ReplacePlan {
    QStringList columns;  // the field, then the span column kept in step (if any)
    QList<ReplaceRow> rows;

    // The cards whose values the replace changes.
    qsizetype changing() const { return std::count_if(rows.cbegin(), rows.cend(), [](const ReplaceRow &row) { return row.changes(); }); }
};

// The rules of Find and Replace, free of any window.
namespace ReplaceRules {

inline const QString Title = QStringLiteral("Find and Replace");
inline const QString MismatchTitle = QStringLiteral("Find and Replace Mismatch");
inline const QString MismatchText =
    QStringLiteral("Make sure that the value you have entered in Replace is appropriate e.g. Time");
inline const QString MaintainQuestion = QStringLiteral("Maintain Date/Time Difference?");
inline const QString NothingFoundText = QStringLiteral(" No KivCards found. Try again");
inline const QString TooLongTitle = QStringLiteral("Find and Replace - Too Long");
inline const QString NothingChangesText =
    QStringLiteral("The KivCards found already hold what Replace would give them: nothing has been changed.");
// Days before the displayed date the search reaches back without "Use Displayed Date".
constexpr int WindowDays = 5000;

// Find and Replace is refused in flip mode and to read-only users.
std::optional<ReplaceMessage> refusal(const ProjectSession &session, const BoardDocument &document);

// The messages shown when a field is chosen in the list (before its names
// appear in the view labels).
QList<ReplaceMessage> fieldChosen(const ReplaceField &field, const ProjectSession &session);

// The checks of OK, in order, up to the query.
ReplaceCheck check(const ReplaceRequest &request);

// The Yes/No question asked before Removed or Completed change in bulk.
std::optional<ReplaceMessage> statusQuestion(const ReplaceRequest &request);

// The cards the request matches, with the columns the replace reads and
// the change marker (Row_Version, last), in Kiv_Ref order. Values are bound; the column was checked when the list was
// made.
struct Selection {
    QString sql;
    QVariantList values;
};
// narrowing, when given, is ANDed to the conditions (a word-index condition
// on tblKivCards.Kiv_Ref that can only leave out cards the LIKE rejects).
// The dialect gives the LIKE that ignores case on the project's database.
Selection selection(const ReplaceRequest &request, const std::optional<IndexCondition> &narrowing = std::nullopt,
                    const SqlDialect &dialect = SqlDialect::file());

// A matching card as read: the field's value and, for a date or time, the
// other of the pair (the end for a start, the start for an end).
struct FoundCard {
    qint64 ref = 0;
    QVariant value;
    QVariant paired;
    qint64 version = 0;  // Row_Version as read
};
QList<FoundCard> find(ProjectDatabase &db, const ReplaceRequest &request);

// Works out every new value: a text's pieces that match Find as the search
// matched them (ASCII letters without regard to case) become Replace, and an
// emptied text becomes Null. maintainSpan keeps the span to the paired date
// or time. Throws KivError: ErrorNumber::ValueTypeMismatch when a new value does not suit
// the field (a date outside what a project holds included), ValueRejected,
// with tooLongText, when a text grows past what the field holds.
ReplacePlan plan(const QList<FoundCard> &cards, const ReplaceRequest &request, bool maintainSpan);

// The new value of one row: the field's text now (empty for Null) becomes this.
// Nothing when the result does not suit the field.
std::optional<QVariant> newValue(const ReplaceRequest &request, const QVariant &current);

// Says which card and field would be too long with value, and that nothing
// was changed.
QString tooLongText(const QString &display, qint64 ref, const QString &value);

// "N KivCards are about to be changed, Save all changes?"
QString confirmText(qsizetype count);
// "N KivCards have been replaced label <field>"
QString doneText(qsizetype count, const QString &display);

// A whole number for Owning_Panel or Colour, within what the column holds.
std::optional<qint64> wholeNumber(const QString &text, ReplaceKind kind);

}  // namespace ReplaceRules
