/*
 * Runs compact. It checks the arguments, refuses server projects and missing files, and signs the
 * user on with full rights. It then prepares the project as a changing command, which upgrades an
 * older file, and compacts it, reporting the outcome on the right stream. Only a completed
 * compaction returns 0; every other path returns 1.
 */
#include "cli/compactcommand.h"
#include "cli/cliproject.h"

#include "cli/cliarguments.h"
#include "cli/clisignon.h"
#include "common/kiverror.h"
#include "store/dailybackup.h"
#include "store/projectdatabase.h"
#include "store/projectlocation.h"
#include "store/projectfiles.h"
#include "store/projectsession.h"
#include "store/projectopener.h"
#include "store/scratchsettings.h"

#include <QFileInfo>

int CompactCommand::run(const QStringList &arguments, CliStreams &streams)
{
    const CliArguments args(arguments, {QStringLiteral("user")});
    const QString path = args.single(QStringLiteral("PATH"));
    // The login is demanded before the path is looked at, so a missing --user is a usage error
    // even for a path that does not exist.
    const QString login = CliSignOn::requiredLogin(args, QStringLiteral("compact a project"));
    if (ProjectLocation::isServerUri(path)) {
        streams.err << "kivcards-cli: " << ProjectLocation::display(path)
                    << ": a server project is not compacted by KivCards; the server's autovacuum reclaims space\n";
        return 1;
    }
    if (!QFileInfo(path).isFile()) {
        streams.err << "kivcards-cli: " << path << ": no such project file\n";
        return 1;
    }
    ScratchSettings settings(SettingsStore().fileName());
    ProjectSession session;
    // Sign-on comes before the database is opened, so a refused user never opens the file.
    if (!CliSignOn::signOnToChange(login, settings.store(), session, streams, QStringLiteral("compact a project")))
        return 1;
    ProjectDatabase db(path);
    try {
        // Only a project is compacted.
        prepareProject(db, streams, CliAccess::Changes);
        // The wait for a busy file is bounded by DailyBackup::CompactBusyTimeoutMs. The returned
        // status says whether the file was compacted, held by another user, or failed.
        const CompactOutcome outcome = ProjectFiles(db).compact(DailyBackup::CompactBusyTimeoutMs);
        switch (outcome.status) {
        case CompactOutcome::Status::Compacted:
            streams.out << "Compacted " << path << "\n"
                        << "size before: " << outcome.sizeBefore << " bytes\n"
                        << "size after: " << outcome.sizeAfter << " bytes\n";
            return 0;
        case CompactOutcome::Status::InUse:
            streams.err << "kivcards-cli: " << path
                        << " is in use by another user; it was not compacted (size " << outcome.sizeBefore
                        << " bytes)\n";
            return 1;
        case CompactOutcome::Status::Failed:
            streams.err << "kivcards-cli: " << path << " could not be compacted and is unchanged: " << outcome.problem
                        << "\n";
            return 1;
        }
    } catch (const KivError &error) {
        // An error thrown by the checks or by the compaction is reported here. It then falls
        // through to the final return 1, as does any status the switch does not list.
        streams.err << "kivcards-cli: cannot compact " << path << ": " << error.description() << "\n";
    }
    return 1;
}
