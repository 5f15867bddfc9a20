/*
 * Turns the board command's words into a board request, opens the project and writes the board as
 * JSON: the plain snapshot, or with --flip the board re-analysed by a card column. periodOption
 * and dateViewOption check the view options and are shared with report. Sign-on is asked for only
 * with --flip. Without --flip the database is set read-only before prepareProject runs. Messages
 * the refresh raises go to CollectingDialogs and are written into the JSON rather than shown.
 */
#include "cli/boardcommand.h"

#include "cli/boardjson.h"
#include "board/boardsnapshot.h"
#include "cli/cliarguments.h"
#include "cli/cliproject.h"
#include "cli/clisignon.h"
#include "cli/reanalysedboard.h"
#include "common/collectingdialogs.h"
#include "common/kiverror.h"
#include "store/appcontext.h"
#include "store/boarddocument.h"


std::optional<QString> periodOption(const CliArguments &args)
{
    if (!args.has(QStringLiteral("period")))
        return std::nullopt;
    const QString value = args.text(QStringLiteral("period"));
    // "none" is its own word, mapped to PeriodView::None; the other periods are matched against
    // their constants.
    if (value == QStringLiteral("none"))
        return PeriodView::None;
    for (const QString &period : {PeriodView::Week, PeriodView::Month, PeriodView::Quarter, PeriodView::Year})
        if (value == period)
            return period;
    throw UsageError(QStringLiteral("--period must be none, w, m, q or y, not %1").arg(value));
}

std::optional<QString> dateViewOption(const CliArguments &args)
{
    if (!args.has(QStringLiteral("dateview")))
        return std::nullopt;
    const QString value = args.text(QStringLiteral("dateview"));
    // The constants are compared trimmed, but the constant itself is returned as it stands,
    // whatever spacing it holds.
    for (const QString &view : {DateView::Equal, DateView::AndPrior, DateView::AndFuture, DateView::PriorOnly,
                                DateView::FutureOnly})
        if (value == view.trimmed())
            return view;
    throw UsageError(QStringLiteral("--dateview must be one of = <= >= < >, not %1").arg(value));
}

int BoardCommand::run(const QStringList &arguments, CliStreams &streams)
{
    const CliArguments args(arguments, {QStringLiteral("date"), QStringLiteral("user"), QStringLiteral("period"),
                                        QStringLiteral("dateview"), QStringLiteral("flip")});
    const QString path = args.single(QStringLiteral("PATH"));
    BoardRequest request;
    // With no --date the board is shown for today.
    request.date = args.date(QStringLiteral("date"), QDate::currentDate());
    request.user = args.text(QStringLiteral("user"));
    request.periodView = periodOption(args);
    request.dateView = dateViewOption(args);

    // A missing project file ends with exit 1 before any project is opened.
    if (projectFileMissing(path, streams))
        return 1;

    // The user's options are read from a copy of their settings, so that the
    // board code's writes stay out of the user's own file.
    CollectingDialogs dialogs;
    CliProject project(path, dialogs);
    AppContext &context = project.context();
    // Re-analysis writes into the project: only a signed-on user with full
    // rights may do it.
    if (args.has(QStringLiteral("flip"))
        && !CliSignOn::signOnToChange(CliSignOn::requiredLogin(args, QStringLiteral("re-analyse the board")),
                                      project.settings(), context.session, streams,
                                      QStringLiteral("re-analyse the board")))
        return 1;
    // Showing the board only reads: the file stays as it is, byte for byte.
    // (Re-analysis rewrites tblFlip, so it needs the file writable.)
    context.db.setReadOnly(!args.has(QStringLiteral("flip")));
    try {
        // The access level asked for matches the read-only setting made just above.
        prepareProject(context.db, streams, args.has(QStringLiteral("flip")) ? CliAccess::Changes : CliAccess::Reads);
        if (args.has(QStringLiteral("flip"))) {
            const ReanalysedBoard board = makeReanalysedBoard(context, request, args.text(QStringLiteral("flip")));
            streams.writeOut(boardJson(board.snapshot, dialogs.messages()));
            // The JSON is written even when the re-analysis did not regroup the board; only the
            // exit code tells the two apart.
            return board.regrouped ? 0 : 1;
        }
        const BoardSnapshot snapshot = BoardSnapshotMaker(context).make(request);
        streams.writeOut(boardJson(snapshot, dialogs.messages()));
    } catch (const KivError &error) {
        // Only KivError is caught here; a UsageError, such as one from the option parsing above,
        // goes on to runCli, which prints the usage.
        streams.err << "kivcards-cli: cannot show the board of " << path << ": " << error.description() << "\n";
        return 1;
    }
    return 0;
}
