/*
 * Runs the import command: it checks the arguments and files, signs the given login on, prepares
 * the project for changes (or for reading in a dry run), reads the board, plans the CSV rows
 * against it and, unless dry-running, writes the plan. Missing files exit 2. A failed sign-on, a
 * refused plan or a KivError exits 1. A plan with any problem writes nothing and lists every
 * problem line.
 */
#include "cli/importcommand.h"

#include "cli/cliarguments.h"
#include "cli/cliproject.h"
#include "cli/clisignon.h"
#include "common/collectingdialogs.h"
#include "common/kiverror.h"
#include "store/appcontext.h"
#include "tools/cardimport.h"
#include "tools/importrow.h"

#include <QFileInfo>

namespace {

const QString DryRunFlag = QStringLiteral("--dry-run");
const QString What = QStringLiteral("import cards");

}  // namespace

int ImportCommand::run(const QStringList &arguments, CliStreams &streams)
{
    QStringList rest = arguments;
    // The flag is removed before parsing, and any number of copies turns it on.
    const bool dryRun = rest.removeAll(DryRunFlag) > 0;
    const CliArguments args(rest, {QStringLiteral("csv"), QStringLiteral("user")});
    const QString path = args.single(QStringLiteral("PATH"));
    const QString csv = args.text(QStringLiteral("csv"));
    if (csv.isEmpty())
        throw UsageError(QStringLiteral("--csv IN.csv missing"));
    const QString login = CliSignOn::requiredLogin(args, What);
    // A missing project or CSV file exits 2 before the project is opened.
    if (projectFileMissing(path, streams))
        return 2;
    if (!QFileInfo(csv).isFile()) {
        streams.err << "kivcards-cli: " << csv << ": no such file\n";
        return 2;
    }

    CollectingDialogs dialogs;
    CliProject project(path, dialogs);
    AppContext &context = project.context();
    // The login must sign on before anything is read; a refusal exits 1.
    if (!CliSignOn::signOnToChange(login, project.settings(), context.session, streams, What))
        return 1;
    // Changes are recorded under the signed-on user's id.
    context.db.setUserLogin(context.session.userId);

    try {
        // A trial run reads the project as it is and leaves it so.
        prepareProject(context.db, streams, dryRun ? CliAccess::Reads : CliAccess::Changes);
        // The board is read for the signed-on user and today's date, which the plan is checked
        // against.
        const ImportBoard board = ImportBoard::read(context.db, context.session.userId, QDate::currentDate());
        const ImportPlan plan = CardImport::plan(csv, board);
        // A plan with problems prints each problem line, then "nothing was imported", and exits 1.
        if (!plan.ok()) {
            for (const QString &line : CardImport::problemLines(plan))
                streams.err << "kivcards-cli: " << csv << ": " << line << "\n";
            streams.err << "kivcards-cli: " << csv << ": nothing was imported\n";
            return 1;
        }
        // A dry run stops after planning and reports what would be added, e.g. "3 cards".
        if (dryRun) {
            const qsizetype count = plan.cards.size();
            streams.out << csv << ": " << count << (count == 1 ? " card" : " cards") << " would be added to " << path
                        << " (a dry run: nothing was written)\n";
            return 0;
        }
        const int added = CardImport::write(context.db, plan);
        streams.out << CardImport::addedText(csv, added, path) << "\n";
    } catch (const KivError &error) {
        streams.err << "kivcards-cli: cannot import into " << path << ": " << error.description() << "\n";
        return 1;
    }
    return 0;
}
