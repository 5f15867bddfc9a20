/*
 * Holds the info and upgrade commands. Both verify the file and read its schema version before
 * doing anything else. info opens the database read-only and prints versions, access, counts,
 * word-index state and journal mode as JSON. upgrade refuses read-only and newer files, runs the
 * schema upgrade, then ensures the word index and prints the result. Both turn a KivError into one
 * line and exit 1 through fail.
 */
#include "cli/infocommand.h"

#include "cli/cliarguments.h"
#include "cli/cliproject.h"
#include "cli/orderedjson.h"
#include "common/kiverror.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "store/projectlocation.h"
#include "store/projectopener.h"
#include "store/schemaupgrade.h"
#include "store/schemaversion.h"

#include <QDir>

namespace {

// The word index as the command line names it: "ready" only when it is
// complete and kept in step by the current triggers.
QString wordIndexName(ProjectDatabase &db)
{
    // Only a Ready index with the current triggers is "ready"; Ready with old triggers, Building
    // and Outdated all give "outdated".
    switch (FullTextIndex::state(db)) {
    case FullTextIndex::State::Absent:
        return QStringLiteral("absent");
    case FullTextIndex::State::Ready:
        if (FullTextIndex::hasCurrentTriggers(db))
            return QStringLiteral("ready");
        break;
    case FullTextIndex::State::Building:
    case FullTextIndex::State::Outdated:
        break;
    }
    return QStringLiteral("outdated");
}

// Names the action and the display form of the path in one line, then returns exit 1.
int fail(CliStreams &streams, const QString &path, const QString &what, const KivError &error)
{
    streams.err << "kivcards-cli: cannot " << what << " " << ProjectLocation::display(path) << ": " << error.description() << "\n";
    return 1;
}

}  // namespace

int InfoCommand::run(const QStringList &arguments, CliStreams &streams)
{
    // No options are accepted; exactly one PATH is.
    const QString path = CliArguments(arguments, {}).single(QStringLiteral("PATH"));
    if (projectFileMissing(path, streams))
        return 1;
    ProjectDatabase db(path);
    // Reading only: the file stays byte for byte as it is.
    db.setReadOnly(true);
    try {
        ProjectFile::verify(db);
        const int version = SchemaVersion::of(db);
        const bool writable = ProjectDatabase::canWrite(path);
        // readOnly is true for every access other than AsItIs and Upgrade; needsUpgrade is false
        // for a file newer than the program.
        const SchemaAccess access = SchemaUpgrade::access(version, writable);
        OrderedJsonObject info;
        info.add(QStringLiteral("schemaVersion"), version)
            .add(QStringLiteral("programSchemaVersion"), SchemaVersion::Program)
            .add(QStringLiteral("needsUpgrade"), version < SchemaVersion::Program)
            .add(QStringLiteral("readOnly"), access != SchemaAccess::AsItIs && access != SchemaAccess::Upgrade)
            .add(QStringLiteral("cards"), db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toLongLong())
            .add(QStringLiteral("panels"), db.scalar(QStringLiteral("SELECT count(*) FROM tblPanel")).toLongLong())
            .add(QStringLiteral("wordIndex"), wordIndexName(db))
            .add(QStringLiteral("journalMode"), db.isServer() ? QStringLiteral("server")
                                                               : db.scalar(QStringLiteral("PRAGMA journal_mode")).toString());
        streams.writeOut(info.toJson() + '\n');
    } catch (const KivError &error) {
        return fail(streams, path, QStringLiteral("read"), error);
    }
    return 0;
}

int UpgradeCommand::run(const QStringList &arguments, CliStreams &streams)
{
    const QString path = CliArguments(arguments, {}).single(QStringLiteral("PATH"));
    if (projectFileMissing(path, streams))
        return 1;
    ProjectDatabase db(path);
    try {
        ProjectFile::verify(db);
        // A read-only file is refused before any upgrade step.
        if (db.isReadOnly())
            throw db.readOnlyError();
        const int version = SchemaVersion::of(db);
        // A file from a newer program is refused with the newer-file notice.
        if (version > SchemaVersion::Program)
            throw KivError(ErrorNumber::ProjectReadOnly, ProjectSchema::newerNotice(version), QStringLiteral("KivCards"));
        const UpgradeResult upgrade = SchemaUpgrade(db).run();
        const IndexBuild index = FullTextIndex::ensure(db);
        // The upgrade is already done by now; only a failed index build turns this into exit 1,
        // and the message says so.
        if (index.outcome == IndexBuild::Outcome::Unavailable)
            throw KivError(ErrorNumber::Unspecified,
                           QStringLiteral("the word index could not be finished (%1); the upgrade itself is done")
                               .arg(index.reason),
                           QStringLiteral("KivCards"));
        OrderedJsonObject result;
        result.add(QStringLiteral("fromVersion"), upgrade.fromVersion)
            .add(QStringLiteral("toVersion"), upgrade.toVersion)
            .add(QStringLiteral("copy"), upgrade.copyPath.isEmpty() ? QJsonValue() : QJsonValue(QDir::toNativeSeparators(upgrade.copyPath)))
            .add(QStringLiteral("indexedCards"), index.cards)
            .add(QStringLiteral("wordIndex"), wordIndexName(db));
        streams.writeOut(result.toJson() + '\n');
    } catch (const KivError &error) {
        return fail(streams, path, QStringLiteral("upgrade"), error);
    }
    return 0;
}
