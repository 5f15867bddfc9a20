#pragma once

#include <QObject>
#include <QString>

#include <functional>

class BoardCommands;
class BoardView;
class PrintDialogs;
struct AppContext;

// The commands of the Reports menu, the card editor's print button and
// "Print Panels", each run through the command runner under its operation
// name. A day report with no card says so and leaves the refresh suspended
// (it comes back with the board's focus); one with cards is previewed and
// the refresh resumes.
class ReportCommands : public QObject {
    Q_OBJECT
public:
    static inline const QString CardsOperation = QStringLiteral("Reports T Card");
    static inline const QString ListingOperation = QStringLiteral("Reports All");
    static inline const QString CardOperation = QStringLiteral("Reports One T Card");
    // The menu handler of Print Panels; the printing itself reports as
    // BoardPrint::Operation.
    static inline const QString PrintOperation = QStringLiteral("Print Screen Click");

    // boardView gives the board window (nullptr while no board is loaded).
    ReportCommands(AppContext &context, BoardCommands &board, PrintDialogs &printDialogs,
                   std::function<BoardView *()> boardView, QObject *parent = nullptr);

    void cardsForTheDay();             // mnuReportsT
    void listingForTheDay();           // mnuReportsZ
    void printCardReport(qint64 ref);  // PrintCardReport, the card editor's btnPrint
    void openReportBuilder();          // mnuRptBuilder
    void printPanels();                // mnuPrint and toolbar button 4

    // Connects and enables mnuReportsT, mnuReportsZ, mnuRptBuilder and
    // mnuPrint, found under actionRoot by their names.
    void connectMenus(QObject &actionRoot);

    // The board's title (lblSystem) as the page titles use it.
    QString boardTitle() const;

private:
    void dayReport(const QString &operation, bool listing);

    AppContext &m_context;
    BoardCommands &m_board;
    PrintDialogs &m_printDialogs;
    std::function<BoardView *()> m_boardView;
};
