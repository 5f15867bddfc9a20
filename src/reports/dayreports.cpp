/*
 * Builds the three day reports. A report query is run through the project database: an empty
 * result gives nothing, and otherwise a stock design (the T card or the day listing) is bound to
 * the project's report headings and the result's column names. boardQuery makes the query from the
 * session settings, the board document and a date. boardReport and cardReport load the headings,
 * read the rows, then bind. The static binders fill label captions and text box data fields by
 * their position in the design.
 */
#include "reports/dayreports.h"

#include "board/cardselection.h"
#include "reports/reportdesigns.h"
#include "reports/reportquery.h"
#include "store/projectsession.h"
#include "store/projectdatabase.h"

namespace {

// A position with no control, or with a control that is not a label, is passed over silently, so
// the design's own caption stays.
void setCaption(ReportBand &band, int position, const QString &caption)
{
    if (ReportItem *item = band.control(position); item && item->kind == ItemKind::Label)
        item->caption = caption;
}

}  // namespace

ReportDesign DayReports::bindKivCard(const QStringList &headings, const QStringList &columns, const QString &title)
{
    ReportDesign design = ReportDesigns::kivCard();
    setCaption(design.pageHeader, 2, title);
    const QList<int> &labelHeadings = ReportDesigns::kivCardLabelHeadings();
    // Label KivCardHeadingLabelsFrom + i shows heading number labelHeadings[i]; QStringList::value
    // gives an empty caption when fewer headings were loaded.
    for (int i = 0; i < labelHeadings.size(); ++i)
        setCaption(design.detail, ReportDesigns::KivCardHeadingLabelsFrom + i, headings.value(labelHeadings.at(i)));
    // The n-th text box met shows the n-th column.
    for (int n = 0; ReportItem *box = design.detail.nth(ItemKind::TextBox, n); ++n)
        box->dataField = columns.value(n);
    return design;
}

ReportDesign DayReports::bindAllByDay(const QStringList &headings, const QStringList &columns, const QString &title,
                                      bool timeBanding)
{
    ReportDesign design = ReportDesigns::allByDay();
    setCaption(design.pageHeader, 3, title);
    // (heading, report column) of the five columns.
    static const int plain[5][2] = {{4, 9}, {7, 2}, {8, 3}, {9, 4}, {10, 5}};
    static const int banded[5][2] = {{4, 9}, {2, 7}, {3, 8}, {7, 2}, {8, 3}};
    // Both layouts show heading 4 and column 9 first. With time banding the second box shows
    // column 7 under heading 2, where the plain layout shows column 2 under heading 7.
    const auto &layout = timeBanding ? banded : plain;
    for (int column = 0; column < 5; ++column) {
        // The five column captions sit at page header positions 4 to 8, after the title at 3.
        setCaption(design.pageHeader, 4 + column, headings.value(layout[column][0]));
        // A design with fewer than five text boxes leaves the remaining columns unbound; a missing
        // column gives an empty data field.
        if (ReportItem *box = design.detail.nth(ItemKind::TextBox, column))
            box->dataField = columns.value(layout[column][1]);
    }
    return design;
}

ReportData DayReports::rows(const BoundSql &query)
{
    QSqlQuery result = m_db.exec(query.sql, query.values);
    return ReportData::fromQuery(result);
}

BoundSql DayReports::boardQuery(const QDate &displayed) const
{
    const CardSelection selection(SelectionView::forBoard(m_session.settings, m_document, displayed));
    return ReportQuery::dayReport(selection, m_document.options.ignorePanel1);
}

std::optional<Report> DayReports::boardReport(const BoundSql &query, const DesignBinder &bind)
{
    // The headings are loaded before the query runs, so they are read even when the result turns
    // out empty.
    const QStringList headings = ReportHeadings::load(m_db);
    Report report;
    report.data = rows(query);
    // With no rows the binder is never called.
    if (report.data.isEmpty())
        return std::nullopt;
    report.design = bind(headings, report.data.columns);
    return report;
}

std::optional<Report> DayReports::cardsForTheDay(const BoundSql &query, const QString &boardTitle)
{
    return boardReport(query, [&boardTitle](const QStringList &headings, const QStringList &columns) {
        return bindKivCard(headings, columns, boardTitle);
    });
}

std::optional<Report> DayReports::listingForTheDay(const BoundSql &query, const QString &boardTitle)
{
    return boardReport(query, [&](const QStringList &headings, const QStringList &columns) {
        // timeBanding is read from the session when the binder runs, not when the lambda is made.
        return bindAllByDay(headings, columns, boardTitle, m_session.settings.timeBanding);
    });
}

std::optional<Report> DayReports::cardReport(qint64 kivRef, const QString &boardTitle)
{
    const QStringList headings = ReportHeadings::load(m_db);
    Report report;
    report.data = rows(ReportQuery::cardReport(kivRef));
    if (report.data.isEmpty())
        return std::nullopt;
    // For a board titled "North" and kivRef 42 the title is "North - #42".
    report.design = bindKivCard(headings, report.data.columns,
                                boardTitle + QStringLiteral(" - #") + QString::number(kivRef));
    return report;
}
