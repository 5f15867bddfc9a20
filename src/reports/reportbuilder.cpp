/*
 * Turns the report builder's choices into a query and a report. ReportChoice keeps two parallel
 * strings: the chosen texts, each followed by "; ", and their qualified columns, each followed by
 * ", ". It either grows them one field at a time or takes them whole from a saved query.
 * ReportBuilder::build checks every qualified column again, then joins them into bound SQL for the
 * cards. It also gives a one-row probe for hasRows and decides the output kind. makeReport then
 * puts the headings and the result columns into a portrait or landscape design. Saved queries live
 * in the user's tblOrg view row. ColourTable::ensure creates tblColours, which the query's LEFT
 * JOIN reads.
 */
#include "reports/reportbuilder.h"

#include "board/periods.h"
#include "common/kiverror.h"
#include "reports/reportdesigns.h"
#include "store/colournames.h"
#include "store/orgsettings.h"
#include "store/projectdatabase.h"
#include "store/sqldialect.h"
#include "store/sqlvalue.h"
#include "store/userview.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace BuilderFields {

QList<BuilderField> list(const QList<FieldAlias> &aliases, const QString &colourWord)
{
    QList<BuilderField> fields;
    for (const FieldAlias &alias : aliases) {
        const QString column = alias.column();
        // Owning_Panel is matched in any case and shown through tblPanel.Display_name, which the
        // panel join supplies. Every other alias column is qualified with tblKivCards.
        fields.append({alias.displayName.isEmpty() ? column : alias.displayName,
                       column.compare(QLatin1String("Owning_Panel"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("tblPanel.Display_name")
                           : QStringLiteral("tblKivCards.") + column});
    }
    // These five fixed entries always follow the aliases, in this order. "All fields" qualifies as
    // "*", which build expands into the 37 card columns.
    fields.append({QStringLiteral("As Entered"), QStringLiteral("tblKivCards.Kiv_Ref")});
    fields.append({colourWord, QStringLiteral("tblKivCards.Colour")});
    fields.append({QStringLiteral("Col-Desc"), QStringLiteral("tblColours.ColDesc")});
    fields.append({MemoField, QStringLiteral("tblKivCards.Kiv_memo")});
    fields.append({AllFields, QStringLiteral("*")});
    return fields;
}

// The index is BuilderOptions::criterion: 0 is the day, and 1 to 4 match periodOf's week, month,
// quarter and year.
const QStringList &criteria()
{
    static const QStringList texts{QStringLiteral("Displayed Date Only"), QStringLiteral("Week of Date"),
                                   QStringLiteral("Month of Date"), QStringLiteral("Quarter of Date"),
                                   QStringLiteral("Year of Date")};
    return texts;
}

namespace {

// "All fields": each card column with the heading its CSV column carries, in
// the order of the headings.
struct HeadedColumn {
    QString heading;
    QString column;
};

// Built once, on first use. There are 18 listed entries, then Kiv3 to Kiv20 (18 more), then the
// memo, which makes the 37 of AllFieldsCount. A heading can differ from its column, as "Complete"
// does from Completed and "X Coord" from X_Coord.
const QList<HeadedColumn> &allFields()
{
    static const QList<HeadedColumn> fields = [] {
        QList<HeadedColumn> list{
            {QStringLiteral("Owning_Panel"), QStringLiteral("Owning_Panel")},
            {QStringLiteral("Created_date"), QStringLiteral("Created_date")},
            {QStringLiteral("User_Id"), QStringLiteral("User_Id")},
            {QStringLiteral("Complete"), QStringLiteral("Completed")},
            {QStringLiteral("Completed_Date"), QStringLiteral("Completed_Date")},
            {QStringLiteral("Card_date"), QStringLiteral("Card_Date")},
            {QStringLiteral("Removed"), QStringLiteral("Removed")},
            {QStringLiteral("Removed_Date"), QStringLiteral("Removed_Date")},
            {QStringLiteral("Removed_by"), QStringLiteral("Removed_by")},
            {QStringLiteral("Removed_Reason"), QStringLiteral("Removed_Reason")},
            {QStringLiteral("X Coord"), QStringLiteral("X_Coord")},
            {QStringLiteral("Y Coord"), QStringLiteral("Y_Coord")},
            {QStringLiteral("Colour"), QStringLiteral("Colour")},
            {QStringLiteral("Kiv_Ref"), QStringLiteral("Kiv_Ref")},
            {QStringLiteral("Kiv_Start"), QStringLiteral("Kiv_Start")},
            {QStringLiteral("Start_Time"), QStringLiteral("Start_Time")},
            {QStringLiteral("Kiv_End"), QStringLiteral("Kiv_End")},
            {QStringLiteral("End_Time"), QStringLiteral("End_Time")}};
        for (int n = 3; n <= 20; ++n)
            list.append({QStringLiteral("Kiv%1").arg(n), QStringLiteral("Kiv%1").arg(n)});
        list.append({QStringLiteral("Kiv_memo"), QStringLiteral("Kiv_memo")});
        return list;
    }();
    return fields;
}

}  // namespace

// Same order as allFieldColumns, so heading i names column i in a CSV file.
const QStringList &allFieldHeadings()
{
    static const QStringList headings = [] {
        QStringList list;
        for (const HeadedColumn &field : allFields())
            list << field.heading;
        return list;
    }();
    return headings;
}

const QStringList &allFieldColumns()
{
    static const QStringList columns = [] {
        QStringList list;
        for (const HeadedColumn &field : allFields())
            list << field.column;
        return list;
    }();
    return columns;
}

}  // namespace BuilderFields

// --- the choice --------------------------------------------------------------

ReportChoice::Result ReportChoice::choose(const BuilderField &field)
{
    // A loaded saved query leaves m_savedCount above zero. The first new choice therefore drops
    // the loaded labels and headings instead of appending to them.
    if (m_savedCount > 0) {
        m_usrView.clear();
        m_sysView.clear();
        m_headings.clear();
        m_savedCount = 0;
    }
    // A case-insensitive containment test on the "; "-joined texts, not a comparison of whole
    // entries.
    if (m_usrView.contains(field.text, Qt::CaseInsensitive))
        return Result::AlreadySelected;
    if (field.text == BuilderFields::MemoField || field.text == BuilderFields::AllFields)
        m_csv = true;
    // "All fields" sets the count straight to 37. For example, after two fields the headings are
    // padded to 37, and heading 36 (0-based) becomes "All fields".
    m_fieldCount = field.text == BuilderFields::AllFields ? BuilderFields::AllFieldsCount : m_fieldCount + 1;
    while (m_headings.size() < m_fieldCount)
        m_headings << QString();
    m_headings[m_fieldCount - 1] = field.text;
    // These separators are the ones savedHeadings and build's splitList take apart again.
    m_usrView += field.text + QStringLiteral("; ");
    m_sysView += field.qualified + QStringLiteral(", ");
    return Result::Added;
}

// m_savedCount is kept, so after this effectiveCount returns the loaded count again.
void ReportChoice::clear()
{
    m_usrView.clear();
    m_sysView.clear();
    m_csv = false;
    m_headings.clear();
    m_fieldCount = 0;
}

// m_fieldCount is zeroed so that effectiveCount reports the saved count until the next choose. The
// CSV flag is derived again from the saved texts.
void ReportChoice::load(const SavedReportQuery &saved)
{
    m_sysView = saved.sysView;
    m_usrView = saved.usrView;
    m_savedCount = saved.count;
    m_fieldCount = 0;
    m_headings = savedHeadings(saved.usrView, saved.count);
    m_csv = saved.usrView.contains(BuilderFields::MemoField, Qt::CaseInsensitive)
            || saved.usrView.contains(BuilderFields::AllFields, Qt::CaseInsensitive);
}

// An exact "All fields; " yields the 37 fixed headings. Otherwise count texts are taken, each
// skipping the "; " after it. For "Client; Town; " with count 2: ';' is at 6, giving "Client", and
// from becomes 8; ';' is at 12, giving "Town". A count of 3 would add an empty third heading.
QStringList ReportChoice::savedHeadings(const QString &usrView, int count)
{
    if (usrView == BuilderFields::AllFields + QStringLiteral("; "))
        return BuilderFields::allFieldHeadings();
    QStringList headings;
    int from = 0;
    for (int k = 0; k < count; ++k) {
        const int end = usrView.indexOf(QLatin1Char(';'), from);
        headings << usrView.mid(from, end < 0 ? -1 : end - from);
        if (end < 0) {
            from = int(usrView.size());
            continue;
        }
        from = end + 2;
    }
    return headings;
}

// --- the query ---------------------------------------------------------------

namespace {

// The inner join keeps only cards whose Owning_Panel has a tblPanel row. The left join keeps cards
// with no colour row, and their ColDesc is null.
const QString CardsJoin = QStringLiteral(
    "((tblKivCards INNER JOIN tblPanel ON tblKivCards.Owning_Panel = tblPanel.Panel)"
    " LEFT JOIN tblColours ON tblKivCards.Colour = tblColours.ColNum)");

// A qualified column of the field list, spelt as the list spells it; empty
// when it is not one.
QString checkedColumn(const QString &item)
{
    // "*" passes through unchanged; build expands it into the fixed column list.
    if (item == QLatin1String("*"))
        return item;
    // Table names match in any case, and the column must be a single word. The result is rebuilt
    // from fixed table names and the spelling knownColumn returns, never from the input text.
    // tblPanel and tblColours allow one column each.
    static const QRegularExpression pattern(QStringLiteral("^(tblKivCards|tblPanel|tblColours)\\.(\\w+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(item);
    if (!match.hasMatch())
        return {};
    const QString table = match.captured(1).toLower();
    const QString column = match.captured(2);
    if (table == QLatin1String("tblkivcards")) {
        const QString known = CardSelection::knownColumn(column);
        return known.isEmpty() ? QString() : QStringLiteral("tblKivCards.") + known;
    }
    if (table == QLatin1String("tblpanel") && column.compare(QLatin1String("Display_name"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("tblPanel.Display_name");
    if (table == QLatin1String("tblcolours") && column.compare(QLatin1String("ColDesc"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("tblColours.ColDesc");
    return {};
}

// Separators and surrounding spaces are dropped. "tblKivCards.Kiv3, tblKivCards.Kiv5, " gives two
// items, and the trailing empty piece is skipped.
QStringList splitList(const QString &text, QChar separator)
{
    QStringList items;
    for (const QString &item : text.split(separator, Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items << trimmed;
    }
    return items;
}

// Criterion 0 and any unknown value give None. For 0, build uses the day condition anyway.
QString periodOf(int criterion)
{
    switch (criterion) {
    case 1: return PeriodView::Week;
    case 2: return PeriodView::Month;
    case 3: return PeriodView::Quarter;
    case 4: return PeriodView::Year;
    default: return PeriodView::None;
    }
}

}  // namespace

// If any saved or chosen column fails the check, the whole build throws before any SQL is formed.
BuilderQuery ReportBuilder::build(const SqlDialect &dialect, const ReportChoice &choice, const BuilderOptions &options,
                                  const QDate &displayed, bool ignorePanel1)
{
    QStringList items;
    for (const QString &item : splitList(choice.sysView(), QLatin1Char(','))) {
        const QString column = checkedColumn(item);
        if (column.isEmpty())
            throw KivError(ErrorNumber::ColumnMissing,
                           QStringLiteral("The report field '%1' is not a card field.").arg(item),
                           QStringLiteral("KivCards"));
        items << column;
    }
    if (items.isEmpty())
        throw KivError(ErrorNumber::ColumnMissing, QStringLiteral("The report has no fields."),
                       QStringLiteral("KivCards"));

    BuilderQuery built;
    // The chosen texts become CSV headings only when there are exactly as many texts as columns.
    // Otherwise the column name after the dot is used, for example "Kiv3" for tblKivCards.Kiv3.
    const QStringList texts = splitList(choice.usrView(), QLatin1Char(';'));
    QStringList selectList;
    for (int i = 0; i < items.size(); ++i) {
        const QString &item = items.at(i);
        // The 37 columns and 37 headings are added together, so csvHeader keeps one heading per
        // selected column.
        if (item == QLatin1String("*")) {
            for (const QString &column : BuilderFields::allFieldColumns())
                selectList << QStringLiteral("tblKivCards.") + column;
            built.csvHeader << BuilderFields::allFieldHeadings();
        } else {
            selectList << item;
            built.csvHeader << (texts.size() == items.size() ? texts.at(i) : item.section(QLatin1Char('.'), 1));
        }
    }

    BoundSql &query = built.query;
    // Only the FROM and WHERE tail is built first, so that anyRow and the full query share it and
    // its bound values.
    query.sql = QStringLiteral(" FROM ") + CardsJoin + QStringLiteral(" WHERE ");
    if (options.useDate) {
        SelectionView view;
        view.displayed = displayed;
        view.periodView = periodOf(options.criterion);
        const CardSelection selection(view);
        // The condition brings its own bound values, which become the query's first values.
        const BoundSql condition = options.criterion == 0 ? selection.dayCondition(CardSource::Cards)
                                                          : selection.periodCondition(CardSource::Cards);
        query.sql += condition.sql;
        query.values = condition.values;
    } else {
        // Nearly every card: read in the table's order, not the date
        // index's with a lookup of the row for each card.
        query.sql += dialect.withoutIndex(QStringLiteral("tblKivCards.Kiv_Start")) + QStringLiteral(" > ?");
        // The start is 40000 days before the displayed date, a little over 109 years. Cards with a
        // null Kiv_Start fail the comparison and are left out.
        query.values << SqlValue::date(displayed.addDays(-NoDateWindowDays));
    }
    if (!options.includeRemoved)
        query.sql += QStringLiteral(" and tblKivCards.Removed = 0");
    // Cards on panel 1 or lower are dropped.
    if (ignorePanel1)
        query.sql += QStringLiteral(" and tblKivCards.Owning_Panel > 1");
    // Taken before the select list and ORDER BY are added, so the probe neither reads the columns
    // nor sorts.
    built.anyRow = {QStringLiteral("SELECT 1") + query.sql + QStringLiteral(" LIMIT 1"), query.values};
    // By panel and card: the rows as found, sorted, rather than in the order
    // of the panel index, which for many cards means a lookup of the row at
    // a random place in the file for each card (a whole project's export
    // takes twice as long that way). Nulls sort first on either database.
    QStringList order;
    // A CSV choice sorts by panel, then Kiv_Ref, whatever columns are selected. Otherwise every
    // selected column is a sort key, in select order.
    if (choice.csv()) {
        order << SqlDialect::orderKey(dialect.withoutIndex(QStringLiteral("tblKivCards.Owning_Panel")))
              << dialect.withoutIndex(QStringLiteral("tblKivCards.Kiv_Ref"));
    } else {
        for (const QString &column : selectList)
            order << SqlDialect::orderKey(column);
    }
    query.sql = QStringLiteral("SELECT ") + selectList.join(QStringLiteral(", ")) + query.sql + QStringLiteral(" ORDER BY ")
                + order.join(QStringLiteral(", "));

    // Output is CSV when the user asked for it or the choice only fits CSV (memo, all fields, or 8
    // or more fields). Otherwise 6 or 7 fields give landscape, and fewer give portrait.
    built.fieldCount = choice.effectiveCount();
    if (options.csvFile || choice.onlyCsv())
        built.output = BuilderOutput::Csv;
    else if (built.fieldCount >= 6)
        built.output = BuilderOutput::Landscape;
    else
        built.output = BuilderOutput::Portrait;
    // Grouping is never used for CSV. A CSV choice always contains "*" or the memo, so the group
    // column is a real column name, such as Display_name from tblPanel.Display_name.
    built.grouped = options.group && !choice.csv() && built.output != BuilderOutput::Csv;
    if (built.grouped)
        built.groupColumn = items.first().section(QLatin1Char('.'), 1);
    return built;
}

QString ReportBuilder::title(const QString &boardTitle, const BuilderOptions &options)
{
    QString text = boardTitle;
    // An out-of-range criterion gives an empty text after " - ". For example, criterion 1 with
    // removed cards gives "Board - Week of Date with Removed".
    text += options.useDate ? QStringLiteral(" - ") + BuilderFields::criteria().value(options.criterion)
                            : QStringLiteral(" No Date Criteria");
    if (options.includeRemoved)
        text += QStringLiteral(" with Removed");
    return text;
}

Report ReportBuilder::makeReport(const BuilderQuery &query, const ReportChoice &choice, const BuilderOptions &options,
                                 ReportData data, const QString &title)
{
    Report report;
    // Every output other than Landscape, Csv included, gets the portrait design.
    report.design = query.output == BuilderOutput::Landscape ? ReportDesigns::userLandscape(query.grouped)
                                                             : ReportDesigns::userPortrait(query.grouped);
    ReportDesign &design = report.design;
    // At least 1, so a zero count still fills one column and the lastField index below stays at 0
    // or more.
    const int count = std::max(1, query.fieldCount);

    // Page header control 2 takes the title only if it is a label.
    if (ReportItem *item = design.pageHeader.control(2); item && item->kind == ItemKind::Label)
        item->caption = title;
    int heading = 0;
    // Labels from control 3 onward take the headings in order until control returns null. Labels
    // past the count get empty captions. Non-label controls are skipped without using up a
    // heading.
    for (int position = 3; ReportItem *item = design.pageHeader.control(position); ++position) {
        if (item->kind != ItemKind::Label)
            continue;
        item->caption = heading < count ? choice.headings().value(heading) : QString();
        ++heading;
    }

    // The group field is the name of the first result column, as the query record spells it, and
    // it is also bound to the group header's first text box.
    if (query.grouped && !data.columns.isEmpty()) {
        design.groupField = data.columns.first();
        if (ReportItem *box = design.groupHeader.nth(ItemKind::TextBox, 0))
            box->dataField = design.groupField;
    }
    // For a count of 3 and 5 columns this is columns[2]. With no columns, value(-1) gives an empty
    // name.
    const QString lastField = data.columns.value(std::min(count, int(data.columns.size())) - 1);
    // The first count text boxes take the columns in order. Every further box is bound to the last
    // used column and hidden.
    for (int n = 0; ReportItem *box = design.detail.nth(ItemKind::TextBox, n); ++n) {
        if (n < count) {
            box->dataField = data.columns.value(n);
        } else {
            box->dataField = lastField;
            box->visible = false;
        }
    }
    // When grouped and supress is set, detail control 1 is hidden.
    if (query.grouped && options.supress)
        if (ReportItem *first = design.detail.control(1))
            first->visible = false;

    // Moved only after its column names have been read above.
    report.data = std::move(data);
    return report;
}

bool ReportBuilder::hasRows(ProjectDatabase &db, const BuilderQuery &query)
{
    QSqlQuery rows = db.exec(query.anyRow.sql, query.anyRow.values);
    // True as soon as the probe returns one row.
    return rows.next();
}

// --- the saved query ---------------------------------------------------------

namespace SavedReportQueries {

std::optional<SavedReportQuery> load(ProjectDatabase &db, const QString &userId)
{
    // When several rows carry the user's view name, the one with the lowest Org_Id is read.
    const auto row = db.first(QStringLiteral("SELECT Use_CustomQry, Slots_Num, CustomQry, UserVerofQry FROM tblOrg"
                                             " WHERE System_name = ? ORDER BY Org_Id LIMIT 1"),
                              {UserView::ViewRowPrefix + userId});
    // No row, or a false Use_CustomQry flag, means no saved query. The fields map to Slots_Num,
    // CustomQry and UserVerofQry.
    if (!row || !SqlValue::flag(row->value(0)))
        return std::nullopt;
    return SavedReportQuery{row->value(1).toInt(), SqlValue::text(row->value(2)), SqlValue::text(row->value(3))};
}

void store(ProjectDatabase &db, const QString &userId, const std::optional<SavedReportQuery> &query)
{
    Transaction transaction(db);
    // The row is created if needed inside the same transaction, so creating it and updating it
    // commit together.
    const qint64 id = UserView::ensureViewRow(db, userId);
    // Clearing stores flag 0 and count 0, and passes empty texts through textOrNull. System_name
    // and Owner are rewritten each time.
    db.exec(QStringLiteral("UPDATE tblOrg SET System_name = ?, Owner = ?, Use_CustomQry = ?, Slots_Num = ?,"
                           " CustomQry = ?, UserVerofQry = ? WHERE Org_Id = ?"),
            {UserView::ViewRowPrefix + userId, userId, query ? 1 : 0, query ? query->count : 0,
             SqlValue::textOrNull(query ? query->sysView : QString()),
             SqlValue::textOrNull(query ? query->usrView : QString()), id});
    transaction.commit();
}

}  // namespace SavedReportQueries

// --- the colour table --------------------------------------------------------

namespace ColourTable {

void ensure(ProjectDatabase &db, const QString &iconPath)
{
    // An existing table is kept as it is, colours and all.
    if (db.tableExists(QStringLiteral("tblColours")))
        return;
    const QString side = QDir(iconPath).filePath(QStringLiteral("Colours.vlx"));
    // The side file is used only when iconPath is given and the file exists; otherwise the
    // built-in names are inserted.
    const bool copy = !iconPath.isEmpty() && QFileInfo::exists(side);
    // A database is attached outside a transaction.
    if (copy)
        db.exec(QStringLiteral("ATTACH DATABASE ? AS colourside"), {side});
    try {
        Transaction transaction(db);
        db.exec(QStringLiteral("CREATE TABLE tblColours (ColNum INTEGER PRIMARY KEY, ColDesc TEXT)"));
        if (copy) {
            db.exec(QStringLiteral("INSERT INTO tblColours (ColNum, ColDesc) SELECT ColNum, ColDesc FROM colourside.tblColours"));
        } else {
            for (const NamedColour &colour : namedColours())
                db.exec(QStringLiteral("INSERT INTO tblColours (ColNum, ColDesc) VALUES (?, ?)"),
                        {qint64(colour.colNum), colour.colDesc});
        }
        transaction.commit();
    } catch (...) {
        // The side database is detached on failure too, before the error is rethrown, so a failed
        // copy does not leave it attached.
        if (copy)
            db.exec(QStringLiteral("DETACH DATABASE colourside"));
        throw;
    }
    if (copy)
        db.exec(QStringLiteral("DETACH DATABASE colourside"));
}

}  // namespace ColourTable
