/*
 * Builds the list of fields Find and Replace offers and supplies the rules a replace follows: the
 * refusals and checks made before anything is read, the SELECT that finds the cards, each card's
 * new value and the rows to write. Fields come from the organisation's aliases in order. The first
 * seven positions have fixed kinds for dates, times, panel and status, and colour and memo are
 * always added after the aliases. find reads cards through selection, and plan turns them into
 * before and after values using newValue, throwing on the first value that does not suit, so no
 * partial plan is returned. Dates and times are read and planned as start and end pairs so that
 * the span between them can be kept.
 */
#include "tools/replacerules.h"

#include "common/dialogs.h"
#include "common/kiverror.h"
#include "store/daterange.h"
#include "store/fulltextindex.h"
#include "store/orgsettings.h"
#include "store/boarddocument.h"
#include "store/projectsession.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "store/sqlvalue.h"
#include "tools/findquery.h"
#include "users/userrights.h"

#include <QLocale>
#include <QSqlQuery>

// Date and time fields are the ones find reads as a start and end pair.
bool ReplaceField::isDateOrTime() const
{
    return kind == ReplaceKind::StartDate || kind == ReplaceKind::EndDate || kind == ReplaceKind::StartTime
           || kind == ReplaceKind::EndTime;
}

namespace ReplaceFields {

// The kind depends only on position: the first FirstTextIndex positions take the kinds in
// firstSeven's order, ColourIndex and MemoIndex take their own kinds, and every other position is
// plain text.
ReplaceKind kindAt(int index)
{
    static constexpr ReplaceKind firstSeven[] = {ReplaceKind::StartDate, ReplaceKind::EndDate, ReplaceKind::StartTime,
                                                 ReplaceKind::EndTime,   ReplaceKind::Panel,   ReplaceKind::Removed,
                                                 ReplaceKind::Completed};
    if (index >= 0 && index < FirstTextIndex)
        return firstSeven[index];
    if (index == ColourIndex)
        return ReplaceKind::Colour;
    if (index == MemoIndex)
        return ReplaceKind::Memo;
    return ReplaceKind::Text;
}

// Every alias must name a card column, or the whole load throws ColumnMissing. An alias with a
// blank display name is shown by its column name.
QList<ReplaceField> load(ProjectDatabase &db, const ProjectSession &session)
{
    QList<ReplaceField> fields;
    const QList<FieldAlias> aliases = OrgSettingsStore::load(db).aliases;
    for (const FieldAlias &alias : aliases) {
        const QString column = Schema::cardColumn(alias.column());
        if (column.isEmpty())
            throw KivError(ErrorNumber::ColumnMissing,
                           QStringLiteral("The field alias '%1' names no card column.").arg(alias.kivCardname));
        const QString display = alias.displayName.isEmpty() ? alias.column() : alias.displayName;
        // The kind is taken from the position this alias is about to fill, which is fields.size()
        // before the append.
        fields.append({display, column, kindAt(int(fields.size()))});
    }
    // Colour and the memo keep their places after the 25 aliases whatever
    // tblTCA holds.
    fields.append({session.colourWord(), QStringLiteral("Colour"), ReplaceKind::Colour});
    fields.append({MemoDisplay, QStringLiteral("Kiv_memo"), ReplaceKind::Memo});
    return fields;
}

}  // namespace ReplaceFields

namespace ReplaceRules {

namespace {

// A null QVariant typed as a string, so replacing a text with empty writes a null text rather than
// an empty string.
const QVariant NullText{QMetaType(QMetaType::QString)};

// These are the kinds that take no empty option: check stops Find Empty or Replace with Empty on
// any of them.
bool firstSeven(ReplaceKind kind)
{
    switch (kind) {
    case ReplaceKind::StartDate:
    case ReplaceKind::EndDate:
    case ReplaceKind::StartTime:
    case ReplaceKind::EndTime:
    case ReplaceKind::Panel:
    case ReplaceKind::Removed:
    case ReplaceKind::Completed:
        return true;
    default:
        return false;
    }
}

bool isDate(ReplaceKind kind) { return kind == ReplaceKind::StartDate || kind == ReplaceKind::EndDate; }
bool isTime(ReplaceKind kind) { return kind == ReplaceKind::StartTime || kind == ReplaceKind::EndTime; }

// The column kept in step when the span is maintained.
QString spanColumn(ReplaceKind kind)
{
    // For a start the paired column is its end, and for an end its start. Other kinds have no
    // pair, so plan adds no second column for them.
    switch (kind) {
    case ReplaceKind::StartDate: return QStringLiteral("Kiv_End");
    case ReplaceKind::EndDate: return QStringLiteral("Kiv_Start");
    case ReplaceKind::StartTime: return QStringLiteral("End_Time");
    case ReplaceKind::EndTime: return QStringLiteral("Start_Time");
    default: return {};
    }
}

ReplaceMessage wholeNumberMessage(const ReplaceField &field, const QString &value)
{
    return {QStringLiteral("Find and Replace - Whole Numbers Only"),
            QStringLiteral("%1 takes whole numbers only, \"%2\" can not be used").arg(field.display, value)};
}

// ISO yyyy-MM-dd is tried first so stored dates read back as written, then the system's short date
// format. An invalid QDate means neither format matched.
QDate parseDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QLocale::system().toDate(trimmed, QLocale::ShortFormat);
    return date;
}

// Whole-number fields compare numbers, so "03" finds and replaces 3; a
// whole date, written as the user writes dates, finds the date as stored.
QString canonical(const QString &text, ReplaceKind kind)
{
    if (isDate(kind)) {
        const QDate date = parseDate(text);
        // A text that does not parse as a date is returned unchanged, so it is matched as a piece
        // of text.
        return date.isValid() ? SqlValue::date(date) : text;
    }
    // Only Panel and Colour are treated as whole numbers here; for example, Panel "03" becomes
    // "3". Every other kind passes through unchanged.
    if (kind != ReplaceKind::Panel && kind != ReplaceKind::Colour)
        return text;
    const auto number = wholeNumber(text, kind);
    return number ? QString::number(*number) : text;
}

// text with every piece that matches find as the search's LIKE matches it
// (ASCII letters without regard to case, every other character exactly)
// turned into replace, from the left, pieces not overlapping.
QString replaceAsFound(const QString &text, const QString &find, const QString &replace)
{
    // An empty find would match at every position without moving i and would loop for ever, so the
    // text is returned as it is.
    if (find.isEmpty())
        return text;
    const auto fold = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'A' && u <= u'Z' ? char16_t(u - u'A' + u'a') : u;
    };
    QString result;
    qsizetype i = 0;
    // For example, with text "Abcab", find "AB" and replace "x", the pieces at positions 0 and 3
    // match and the result is "xcx". After a match, i skips the whole piece, so matches never
    // overlap.
    while (i < text.size()) {
        // A remainder shorter than find cannot match, so near the end the characters are copied
        // one by one.
        bool matches = i + find.size() <= text.size();
        for (qsizetype j = 0; matches && j < find.size(); ++j)
            matches = fold(text.at(i + j)) == fold(find.at(j));
        if (matches) {
            result += replace;
            i += find.size();
        } else {
            result += text.at(i++);
        }
    }
    return result;
}

// The type-mismatch error plan throws when a new value does not suit its field, so that no plan is
// returned.
KivError mismatch()
{
    return KivError(ErrorNumber::ValueTypeMismatch, MismatchText, QStringLiteral("KivCards Find and Replace"));
}

}  // namespace

std::optional<ReplaceMessage> refusal(const ProjectSession &session, const BoardDocument &document)
{
    // Flip mode is tested before the user's rights, so in flip mode its message is the one given.
    // nullopt means the replace may go on.
    if (document.flipMode())
        return ReplaceMessage{QStringLiteral("Sorry No Replace during Flip Mode"),
                              QStringLiteral("It is inadvisable to Find and Replace in Flip Mode")};
    if (!UserRights::canChange(session)) {
        const Notice notice = UserRights::refusal(UserRights::Guarded::Replace);
        return ReplaceMessage{notice.title, notice.text};
    }
    return std::nullopt;
}

QList<ReplaceMessage> fieldChosen(const ReplaceField &field, const ProjectSession &session)
{
    QList<ReplaceMessage> messages;
    // Messages are collected for every rule that applies. The time warning appears only when time
    // banding is on.
    if (session.settings.timeBanding && isTime(field.kind))
        messages.append({QStringLiteral("Start Time or End Time Selected"),
                         joinLines({QStringLiteral("Changing Time can cause problems format is 13:59:00, The start "
                                                   "and end times will be set"),
                                    QStringLiteral("automatically to the value you submit + or - the default time "
                                                   "interval")})});
    if (field.kind == ReplaceKind::Removed || field.kind == ReplaceKind::Completed)
        messages.append(
            {QStringLiteral("Removed or Complete Instruction"),
             joinLines({QStringLiteral("Use Y and N to indicate Find and Replace on Removed and Complete KivCards"),
                        QStringLiteral("e.g. to change Non Removed cards to Removed set Find = N Replace = Y"),
                        QStringLiteral("to change Removed to Non Removed set Find = Y Replace = N, use Capitals")})});
    if (field.kind == ReplaceKind::Colour) {
        const QString word = session.colourWord();
        messages.append({QStringLiteral("Changing %1s of KivCards").arg(word),
                         joinLines({QStringLiteral("Ensure you enter suitable values for %1,").arg(word),
                                    QStringLiteral("invalid values will cause the display to fail")})});
    }
    return messages;
}

// Stops at the first blocking problem and gives a focus for the dialog. Notes about an ignored
// Find or Replace text are added but let the replace go on. A missing field is tested first
// because every later test reads the field.
ReplaceCheck check(const ReplaceRequest &request)
{
    ReplaceCheck result;
    // Each stop returns a copy of the result: any notes already added, plus its own message,
    // proceed set to false and the focus.
    const auto stop = [&result](ReplaceMessage message, ReplaceFocus focus) {
        result.messages.append(std::move(message));
        result.proceed = false;
        result.focus = focus;
        return result;
    };
    if (!request.field)
        return stop({QStringLiteral("Find and Replace Error"), QStringLiteral("You must select a field or choose Cancel")},
                    ReplaceFocus::FieldList);
    const ReplaceField &field = *request.field;
    // Empty options are refused on the first seven kinds, whatever the texts hold.
    if (request.empty != EmptyOption::None && firstSeven(field.kind))
        return stop({QStringLiteral("Find and Replace - Use of Empty"),
                     QStringLiteral("You can not use an empty value in with this field")},
                    ReplaceFocus::None);
    if (request.empty == EmptyOption::FindEmpty && !request.find.isEmpty())
        result.messages.append({QStringLiteral("Find and Replace - Use of empty"),
                                QStringLiteral("You have selected find null so the value in Find will be ignored")});
    if (request.empty == EmptyOption::ReplaceWithEmpty && !request.replace.isEmpty())
        result.messages.append(
            {QStringLiteral("Find and Replace - Use of empty"),
             QStringLiteral("You have selected to replace with null so the value in Replace will be ignored")});
    if (request.usePanel && !request.panel)
        return stop({QStringLiteral("Find and Replace - No panel"),
                     QStringLiteral("You have indicated to use a panel but have not chosen one")},
                    ReplaceFocus::None);
    if (request.findEnabled() && request.find.isEmpty())
        return stop({QStringLiteral("No Find supplied"), QStringLiteral("You must supply a value to Find with")},
                    ReplaceFocus::FindBox);
    if (request.replaceEnabled() && request.replace.isEmpty())
        return stop({QStringLiteral("No Replace supplied"), QStringLiteral("You must supply a value to Replace with")},
                    ReplaceFocus::ReplaceBox);
    // Numbers never reach the SQL as text; "%" finds every colour (a panel
    // is found by its number alone).
    if (field.isWholeNumber()) {
        // "%" in Find skips the number test for a colour, because selection reads it as any value
        // that is present. For a panel, "%" fails the test and stops.
        const bool everyColour = field.kind == ReplaceKind::Colour && request.find == QStringLiteral("%");
        if (request.findEnabled() && !everyColour && !wholeNumber(request.find, field.kind))
            return stop(wholeNumberMessage(field, request.find), ReplaceFocus::FindBox);
        if (request.replaceEnabled() && !wholeNumber(request.replace, field.kind))
            return stop(wholeNumberMessage(field, request.replace), ReplaceFocus::ReplaceBox);
    }
    return result;
}

// Asks before Removed or Completed is replaced. Gives nullopt for any other field, or when no
// field is chosen.
std::optional<ReplaceMessage> statusQuestion(const ReplaceRequest &request)
{
    if (!request.field)
        return std::nullopt;
    if (request.field->kind == ReplaceKind::Removed)
        return ReplaceMessage{QStringLiteral("Change Removed Status"),
                              QStringLiteral("This action will set every qualifying KivCard to Removed, Continue?")};
    if (request.field->kind == ReplaceKind::Completed)
        return ReplaceMessage{QStringLiteral("Change Complete Status"),
                              QStringLiteral("This action will set every qualifying KivCard to Complete, Continue?")};
    return std::nullopt;
}

// Needs request.field to be set. Builds the SELECT and its bound values in placeholder order. The
// columns are the ref, then either start and end or the field, then the row version; find reads
// them by these positions, so both must change together.
Selection selection(const ReplaceRequest &request, const std::optional<IndexCondition> &narrowing,
                    const SqlDialect &dialect)
{
    Selection result;
    const ReplaceField &field = *request.field;
    const ReplaceKind kind = field.kind;
    QStringList columns{QStringLiteral("tblKivCards.Kiv_Ref")};
    if (isDate(kind))
        columns << QStringLiteral("tblKivCards.Kiv_Start") << QStringLiteral("tblKivCards.Kiv_End");
    else if (isTime(kind))
        columns << QStringLiteral("tblKivCards.Start_Time") << QStringLiteral("tblKivCards.End_Time");
    else
        columns << field.qualified();
    columns << QStringLiteral("tblKivCards.") + Schema::RowVersionColumn;

    // Removed cards are searched only when Removed itself is replaced.
    QString where = kind == ReplaceKind::Removed ? QString() : QStringLiteral("tblKivCards.Removed = 0 AND ");
    // Use Displayed Date matches only cards that start on the board's date. Otherwise the match
    // covers cards that start strictly after the date WindowDays days earlier.
    if (request.useDisplayedDate) {
        where += QStringLiteral("tblKivCards.Kiv_Start = ?");
        result.values << SqlValue::date(request.displayed);
    } else {
        where += QStringLiteral("tblKivCards.Kiv_Start > ?");
        result.values << SqlValue::date(request.displayed.addDays(-WindowDays));
    }
    if (request.usePanel && request.panel) {
        where += QStringLiteral(" AND tblKivCards.Owning_Panel = ?");
        result.values << *request.panel;
    }

    const QString column = field.qualified();
    // A panel is matched by its number, and a Find that is not a number binds -1. Removed and
    // Completed compare with 0 for "N" and 1 for any other Find, so only those digits reach the
    // SQL text.
    if (kind == ReplaceKind::Panel) {
        where += QStringLiteral(" AND %1 = ?").arg(column);
        result.values << wholeNumber(request.find, kind).value_or(-1);
    } else if (kind == ReplaceKind::Removed || kind == ReplaceKind::Completed) {
        where += QStringLiteral(" AND %1 = %2").arg(column, request.find == QStringLiteral("N") ? QStringLiteral("0") : QStringLiteral("1"));
    } else if (request.empty == EmptyOption::FindEmpty) {
        where += QStringLiteral(" AND %1 IS NULL").arg(column);
    } else if (request.find == QStringLiteral("%")) {
        // "%" alone finds every value that is there.
        where += QStringLiteral(" AND %1 IS NOT NULL").arg(column);
    } else {
        where += QStringLiteral(" AND %1 %2 ? ESCAPE '\\'").arg(column, dialect.likeNoCase());
        result.values << FindSearch::containsPattern(canonical(request.find, kind));
    }
    // When the word index gives a condition, its value is bound last, after the field's value.
    if (narrowing) {
        where += QStringLiteral(" AND ") + narrowing->sql;
        result.values << narrowing->value;
    }
    result.sql = QStringLiteral("SELECT %1 FROM tblKivCards WHERE %2 ORDER BY tblKivCards.Kiv_Ref")
                     .arg(columns.join(QStringLiteral(", ")), where);
    return result;
}

// Accepts digits only (no sign, no spaces) and at most ten of them, so toLongLong cannot overflow.
// The limit is 0xFFFFFF for a colour and 32767 otherwise: "16777216" is one over for a colour and
// gives nullopt, as does an empty text.
std::optional<qint64> wholeNumber(const QString &text, ReplaceKind kind)
{
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const qint64 value = text.toLongLong();
    const qint64 highest = kind == ReplaceKind::Colour ? 0xFFFFFF : 32767;
    if (value > highest)
        return std::nullopt;
    return value;
}

std::optional<QVariant> newValue(const ReplaceRequest &request, const QVariant &current)
{
    // Needs request.field to be set. Returns the value to write over current, or nullopt when the
    // result does not suit the field.
    const ReplaceKind kind = request.field->kind;
    // Status fields ignore the stored value: "Y" gives 1, and any other Replace gives 0.
    if (kind == ReplaceKind::Removed || kind == ReplaceKind::Completed)
        return QVariant(qint64(request.replace == QStringLiteral("Y") ? 1 : 0));
    if (request.empty == EmptyOption::ReplaceWithEmpty)
        return kind == ReplaceKind::Colour ? QVariant(QMetaType(QMetaType::LongLong)) : NullText;

    const QString find = canonical(request.find, kind);
    const QString replace = canonical(request.replace, kind);
    QString text;
    // Finding empty, or finding "%", writes the whole Replace. Otherwise each found piece is
    // replaced: stored "Red box" with find "red" and replace "Blue" gives "Blue box".
    if (request.empty == EmptyOption::FindEmpty || find == QStringLiteral("%"))
        text = replace;
    else
        text = replaceAsFound(SqlValue::text(current), find, replace);

    // The edited text must still read as a date within DateRange, a time, or a number in range.
    // For example, colour 255 with find "5" and replace "99999" becomes "29999999999", which has
    // eleven digits and gives nullopt.
    if (isDate(kind)) {
        const QDate date = parseDate(text);
        return DateRange::contains(date) ? std::optional<QVariant>(SqlValue::date(date)) : std::nullopt;
    }
    if (isTime(kind)) {
        const QTime time = SqlValue::toTime(text);
        return time.isValid() ? std::optional<QVariant>(SqlValue::time(time)) : std::nullopt;
    }
    if (kind == ReplaceKind::Panel || kind == ReplaceKind::Colour) {
        const auto number = wholeNumber(text, kind);
        return number ? std::optional<QVariant>(*number) : std::nullopt;
    }
    // An emptied text is no text at all, as the editor saves it.
    return SqlValue::textOrNull(text);
}

namespace {

// A search of every date for a piece of a text field can be narrowed by the
// word index, when that indexes the field: the program's own qryFindit holds
// every text field and the memo verbatim.
std::optional<IndexCondition> indexNarrowing(ProjectDatabase &db, const ReplaceRequest &request)
{
    const QString &column = request.field->column;
    const bool textField = Schema::finditTextColumns().contains(column);
    const bool searchesText = request.empty != EmptyOption::FindEmpty && request.find != QStringLiteral("%");
    // The index is used only for a text field searched by a piece across the date window. A search
    // of the displayed date alone, an empty or "%" search, or a database without its own qryFindit
    // view gets no narrowing.
    if (!textField || !searchesText || request.useDisplayedDate || !Schema::hasOwnFinditView(db))
        return std::nullopt;
    // Asks the index for the Kiv_Ref values whose words hold the canonical find.
    return FullTextIndex::candidates(db, QStringLiteral("tblKivCards.Kiv_Ref"),
                                     {{canonical(request.find, request.field->kind)}});
}

}  // namespace

QList<FoundCard> find(ProjectDatabase &db, const ReplaceRequest &request)
{
    // Reads each row by position: ref, then value, then version. For a pair, columns 1 and 2 are
    // start and end, so an end field takes column 2 as its value and column 1 as its paired value.
    // Rows arrive in Kiv_Ref order.
    const ReplaceKind kind = request.field->kind;
    // Dates and times are read as a pair: start then end.
    const bool paired = request.field->isDateOrTime();
    const bool fieldIsFirst = kind == ReplaceKind::StartDate || kind == ReplaceKind::StartTime;
    const Selection select = selection(request, indexNarrowing(db, request), db.dialect());
    QSqlQuery query = db.exec(select.sql, select.values);
    QList<FoundCard> cards;
    while (query.next()) {
        FoundCard card;
        card.ref = query.value(0).toLongLong();
        card.value = paired ? query.value(fieldIsFirst ? 1 : 2) : query.value(1);
        if (paired)
            card.paired = query.value(fieldIsFirst ? 2 : 1);
        card.version = query.value(paired ? 3 : 2).toLongLong();
        cards.append(card);
    }
    return cards;
}

ReplacePlan plan(const QList<FoundCard> &cards, const ReplaceRequest &request, bool maintainSpan)
{
    // Builds one row per found card, holding the version that was read and the before and after
    // values for each column. The first card whose new value does not suit throws. With
    // maintainSpan, a date or time change also moves the other end.
    const ReplaceField &field = *request.field;
    const ReplaceKind kind = field.kind;
    const QString span = maintainSpan ? spanColumn(kind) : QString();
    const bool fieldIsFirst = kind == ReplaceKind::StartDate || kind == ReplaceKind::StartTime;
    ReplacePlan result;
    result.columns << field.column;
    // spanColumn is empty for kinds without a pair, so maintainSpan adds a column only for dates
    // and times.
    if (!span.isEmpty())
        result.columns << span;

    for (const FoundCard &card : cards) {
        ReplaceRow row;
        row.ref = card.ref;
        row.readVersion = card.version;
        const std::optional<QVariant> value = newValue(request, card.value);
        if (!value)
            throw mismatch();
        // Only plain text is checked against CardTextMaxLength; the message names the card and the
        // full new value.
        if (kind == ReplaceKind::Text && SqlValue::text(*value).size() > Schema::CardTextMaxLength)
            throw KivError(ErrorNumber::ValueRejected, tooLongText(field.display, row.ref, SqlValue::text(*value)),
                           QStringLiteral("KivCards Find and Replace"));
        row.before << card.value;
        row.after << *value;
        if (!span.isEmpty()) {
            row.before << card.paired;
            QVariant kept = card.paired;
            if (isDate(kind)) {
                const QDate oldField = SqlValue::toDate(card.value), oldOther = SqlValue::toDate(card.paired);
                // If either old value is missing or unreadable, the other end is written back
                // unchanged.
                if (oldField.isValid() && oldOther.isValid()) {
                    // The gap is kept in days. For a card from the 10th to the 13th, a start moved
                    // to the 20th gives an end of the 23rd, and an end moved to the 20th gives a
                    // start of the 17th.
                    const qint64 days = fieldIsFirst ? oldField.daysTo(oldOther) : oldOther.daysTo(oldField);
                    const QDate moved = SqlValue::toDate(*value);
                    const QDate other = fieldIsFirst ? moved.addDays(days) : moved.addDays(-days);
                    // The moved other end must also fall within DateRange, or the plan throws a
                    // mismatch.
                    if (!DateRange::contains(other))
                        throw mismatch();
                    kept = SqlValue::date(other);
                }
            } else {
                const QTime oldField = SqlValue::toTime(card.value), oldOther = SqlValue::toTime(card.paired);
                if (oldField.isValid() && oldOther.isValid()) {
                    // The gap is kept in whole minutes: 09:00 to 10:30 is 90 minutes, so a start
                    // changed to 13:00 gets an end of 14:30.
                    const int minutes = (fieldIsFirst ? oldField.secsTo(oldOther) : oldOther.secsTo(oldField)) / 60;
                    const QTime moved = SqlValue::toTime(*value);
                    kept = SqlValue::time(moved.addSecs((fieldIsFirst ? minutes : -minutes) * 60));
                }
            }
            row.after << kept;
        }
        result.rows.append(row);
    }
    return result;
}

QString tooLongText(const QString &display, qint64 ref, const QString &value)
{
    return joinLines({QStringLiteral("%1 on KivCard %2 would become \"%3\", %4 characters long;")
                          .arg(display)
                          .arg(ref)
                          .arg(value)
                          .arg(value.size()),
                      QStringLiteral("%1 holds at most %2 characters.").arg(display).arg(Schema::CardTextMaxLength),
                      QStringLiteral("Nothing has been changed.")});
}

QString confirmText(qsizetype count)
{
    // For example, 12 gives "12 KivCards are about to be changed, Save all changes?".
    return QString::number(count) + QStringLiteral(" KivCards are about to be changed, Save all changes?");
}

QString doneText(qsizetype count, const QString &display)
{
    return QString::number(count) + QStringLiteral(" KivCards have been replaced label ") + display;
}

}  // namespace ReplaceRules
