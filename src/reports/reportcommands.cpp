/*
 * Runs the Reports menu commands and the card editor's print through CommandRunner, each under its
 * operation name. A day report is built from DayReports with the board's displayed date and title.
 * Any report that is built goes to PrintDialogs::preview inside a shared const Report, because the
 * modeless preview keeps it. The builder and panel printing are passed on to RptBuilderDialog and
 * BoardPrint.
 */
#include "reports/reportcommands.h"

#include "board/boardcanvas.h"
#include "board/boardcommands.h"
#include "board/boardlayout.h"
#include "board/boardview.h"
#include "board/commandrunner.h"
#include "board/periods.h"
#include "common/errorreport.h"
#include "reports/printpanels.h"
#include "reports/dayreports.h"
#include "reports/printdialogs.h"
#include "reports/rptbuilderdialog.h"
#include "store/appcontext.h"

#include <QAction>

ReportCommands::ReportCommands(AppContext &context, BoardCommands &board, PrintDialogs &printDialogs,
                               std::function<BoardView *()> boardView, QObject *parent)
    : QObject(parent), m_context(context), m_board(board), m_printDialogs(printDialogs),
      m_boardView(std::move(boardView))
{
}

QString ReportCommands::boardTitle() const
{
    // The open board window's canvas title is preferred. With no view function, or no board, the
    // title is composed from the settings and the document's period text for the displayed date.
    if (BoardView *view = m_boardView ? m_boardView() : nullptr)
        return view->canvas()->title();
    const ProjectSettings &settings = m_context.session.settings;
    const BoardDocument &document = m_context.document;
    return BoardLayout::titleFor(settings.systemName, settings.useDate,
                                 Periods::viewText(document.periodView(), m_board.displayedDate()));
}

void ReportCommands::dayReport(const QString &operation, bool listing)
{
    CommandRunner(m_context, m_board).runDeciding(operation, [&] {
        DayReports reports(m_context.db, m_context.session, m_context.document);
        BoundSql query;
        // The board query runs as its own step under DayReports::QueryOperation. If that step does
        // not succeed, the command resumes the refresh without a report.
        if (!CommandRunner(m_context, m_board).step(DayReports::QueryOperation,
                                          [&] { query = reports.boardQuery(m_board.displayedDate()); }))
            return AfterCommand::Resume;
        const std::optional<Report> report = listing ? reports.listingForTheDay(query, boardTitle())
                                                     : reports.cardsForTheDay(query, boardTitle());
        // No cards leads to a message, and AfterCommand::Nothing leaves the refresh suspended.
        if (!report) {
            m_context.dialogs.message(QString(), DayReports::NoCardsText);
            return AfterCommand::Nothing;
        }
        m_printDialogs.preview(std::make_shared<const Report>(*report));
        return AfterCommand::Resume;
    });
}

void ReportCommands::cardsForTheDay() { dayReport(CardsOperation, false); }

void ReportCommands::listingForTheDay() { dayReport(ListingOperation, true); }

void ReportCommands::printCardReport(qint64 ref)
{
    // The refresh is left alone afterwards whether or not the card's report was found.
    CommandRunner(m_context, m_board).run(
        CardOperation,
        [&] {
            const std::optional<Report> report =
                DayReports(m_context.db, m_context.session, m_context.document).cardReport(ref, boardTitle());
            if (!report) {
                m_context.dialogs.message(QString(), DayReports::NoCardsText);
                return;
            }
            m_printDialogs.preview(std::make_shared<const Report>(*report));
        },
        AfterCommand::Nothing);
}

void ReportCommands::openReportBuilder()
{
    RptBuilderDialog::open(m_context, m_board, m_printDialogs, m_board.dialogParent());
}

void ReportCommands::printPanels()
{
    CommandRunner(m_context, m_board).run(
        PrintOperation,
        [&] {
            BoardView *view = m_boardView ? m_boardView() : nullptr;
            // With no board loaded there is nothing to print, so the command just ends.
            if (!view)
                return;
            CommandRunner(m_context, m_board).step(BoardPrint::Operation,
                                         [&] { BoardPrint::print(*view, m_printDialogs, m_context.dialogs); });
        },
        AfterCommand::Resume);
}

void ReportCommands::connectMenus(QObject &actionRoot)
{
    // Each action name is paired with the member it triggers. A name not found under actionRoot is
    // skipped and stays as it was.
    const struct {
        const char *name;
        void (ReportCommands::*command)();
    } items[] = {{"mnuReportsT", &ReportCommands::cardsForTheDay},
                 {"mnuReportsZ", &ReportCommands::listingForTheDay},
                 {"mnuRptBuilder", &ReportCommands::openReportBuilder},
                 {"mnuPrint", &ReportCommands::printPanels}};
    for (const auto &item : items) {
        auto *action = actionRoot.findChild<QAction *>(QString::fromLatin1(item.name));
        if (!action)
            continue;
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, item.command);
    }
}
