/*
 * Parses the report command and opens the project read-only. It builds the board snapshot the
 * program would show for the request, then renders either the board print or one of the DayReports
 * reports into the --pdf file and prints the page count. Usage errors throw before the project is
 * opened; no cards or a KivError exit 1.
 */
#include "cli/reportcommand.h"

#include "board/boardpainter.h"
#include "board/boardsnapshot.h"
#include "cli/boardcommand.h"
#include "cli/cliarguments.h"
#include "cli/cliproject.h"
#include "cli/outputfile.h"
#include "common/collectingdialogs.h"
#include "common/kiverror.h"
#include "reports/boardprint.h"
#include "reports/dayreports.h"
#include "reports/pdffile.h"
#include "store/appcontext.h"

#include <QPdfWriter>

#include <cmath>
#include <limits>

namespace {

enum class Kind { Cards, Listing, Card, Board };

// An absent --kind arrives as empty text and gets its own message; any other unknown word is
// quoted back.
Kind kindOption(const CliArguments &args)
{
    const QString kind = args.text(QStringLiteral("kind"));
    if (kind == QLatin1String("cards"))
        return Kind::Cards;
    if (kind == QLatin1String("listing"))
        return Kind::Listing;
    if (kind == QLatin1String("card"))
        return Kind::Card;
    if (kind == QLatin1String("board"))
        return Kind::Board;
    throw UsageError(kind.isEmpty() ? QStringLiteral("--kind missing")
                                    : QStringLiteral("--kind must be cards, listing, card or board, not %1").arg(kind));
}

// The board window's size the board print takes, in pixels.
constexpr int BoardWidth = 1280;
constexpr int BoardHeight = 800;

// The board as a board window of that size shows it when it opens, at the
// screen's 96 pixels per inch.
void printBoard(const BoardSnapshot &snapshot, const QString &path)
{
    BoardPainter board;
    board.setLayout(snapshot.layout);
    board.setContents(snapshot.outcome.contents);
    const TwipScale scale = board.scale();
    // The window size is converted to twips with the painter's own scale, and each side is rounded
    // to a whole twip before the cards are arranged. The board is therefore laid out as a window
    // of that size would lay it out.
    board.arrange(int(std::lround(scale.toTwipsX(BoardWidth))), int(std::lround(scale.toTwipsY(BoardHeight))));

    writePdfFile(path, 600, QString(), [&board](QPdfWriter &writer) {
        // Only the area topLeftArea picks is painted, which is why the caller reports a single
        // page.
        BoardPrint::paint(board, BoardPrint::topLeftArea(board), writer);
    });
}

}  // namespace

int ReportCommand::run(const QStringList &arguments, CliStreams &streams)
{
    const CliArguments args(arguments, {QStringLiteral("kind"), QStringLiteral("date"), QStringLiteral("ref"),
                                        QStringLiteral("user"), QStringLiteral("period"), QStringLiteral("dateview"),
                                        QStringLiteral("pdf")});
    const QString path = args.single(QStringLiteral("PATH"));
    const Kind kind = kindOption(args);
    BoardRequest request;
    request.date = args.date(QStringLiteral("date"), QDate::currentDate());
    request.user = args.text(QStringLiteral("user"));
    request.periodView = periodOption(args);
    request.dateView = dateViewOption(args);
    // --ref is optional and 0 when absent, except for the card kind, which is checked next.
    const qint64 ref = args.integer(QStringLiteral("ref"), 0, 1, std::numeric_limits<qint64>::max());
    if (kind == Kind::Card && ref == 0)
        throw UsageError(QStringLiteral("--kind card needs --ref N"));
    const QString pdf = args.text(QStringLiteral("pdf"));
    if (pdf.isEmpty())
        throw UsageError(QStringLiteral("--pdf OUT.pdf missing"));

    if (projectFileMissing(path, streams))
        return 1;
    // Checked before the project is opened, so a bad --pdf leaves nothing written.
    checkOutputFile(QStringLiteral("pdf"), pdf, path);

    CollectingDialogs dialogs;
    CliProject project(path, dialogs);
    AppContext &context = project.context();
    // A report only reads: the project's folder stays as it was.
    context.db.setReadOnly(true);
    try {
        prepareProject(context.db, streams, CliAccess::Reads);
        // The board the program would show: its view, its title and its cards.
        const BoardSnapshot snapshot = BoardSnapshotMaker(context).make(request);
        // The board print uses the snapshot directly and always reports one page.
        if (kind == Kind::Board) {
            printBoard(snapshot, pdf);
            streams.out << pdf << ": 1 page\n";
            return 0;
        }
        DayReports reports(context.db, context.session, context.document);
        const QString title = snapshot.layout.title;
        std::optional<Report> report;
        // The card kind takes the final else; its ref was checked to be non-zero above.
        if (kind == Kind::Cards)
            report = reports.cardsForTheDay(request.date, title);
        else if (kind == Kind::Listing)
            report = reports.listingForTheDay(request.date, title);
        else
            report = reports.cardReport(ref, title);
        // No report means there were no cards to print; the program's own no-cards text is shown.
        if (!report) {
            streams.err << DayReports::NoCardsText << "\n";
            return 1;
        }
        const int pages = saveReportAsPdf(*report, pdf);
        // For example, 1 prints "out.pdf: 1 page" and 3 prints "out.pdf: 3 pages".
        streams.out << pdf << ": " << pages << (pages == 1 ? " page\n" : " pages\n");
    } catch (const KivError &error) {
        streams.err << "kivcards-cli: cannot report on " << path << ": " << error.description() << "\n";
        return 1;
    }
    return 0;
}
