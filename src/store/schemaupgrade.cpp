/*
 * Brings a project's schema up to the program's version and decides how a file of another version
 * is opened. prepare reads the file's version and asks access() which case applies, then upgrades,
 * reopens read-only with a notice, or refuses. run() takes a write transaction and reads the
 * version again. On a SQLite file it snapshots the file as it was through a second, read-only
 * connection, then applies each numbered step above the file's version, stamping the version after
 * each one. After the commit it syncs the snapshot, renames it into place and removes older
 * copies.
 */
#include "store/schemaupgrade.h"

#include "common/kiverror.h"
#include "store/cardhistory.h"
#include "store/cardlock.h"
#include "store/fulltextindex.h"
#include "store/partialfiles.h"
#include "store/projectdatabase.h"
#include "store/projectfiles.h"
#include "store/schema.h"
#include "store/schemaversion.h"
#include "store/sqlitesnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The project's file name less ".mdb".
QString baseName(const QString &projectPath)
{
    // The extension test ignores case, so "Plan.MDB" gives "Plan", and a name without the
    // extension comes back whole.
    const QString name = QFileInfo(projectPath).fileName();
    return name.endsWith(ProjectFiles::Extension, Qt::CaseInsensitive) ? name.chopped(ProjectFiles::Extension.size())
                                                                       : name;
}

}  // namespace

const QList<SchemaStep> &SchemaUpgrade::steps()
{
    // The steps must stay in rising version order, because applySteps stamps each version as it
    // passes it.
    static const QList<SchemaStep> list{
        {2, QStringLiteral("the change marker of card rows"), &Schema::addRowVersion},
        {3, QStringLiteral("the word index"), &FullTextIndex::create},
        {4, QStringLiteral("word-index triggers that read the card row"), &FullTextIndex::renew},
        {5, QStringLiteral("the card lock's sign of life"), &CardLock::addStampColumn},
        // The triggers and build record of today's index: what step 4 makes
        // now already, so for most files this step finds nothing to do.
        {6, QStringLiteral("the word index built in steps"), &FullTextIndex::renew},
        {7, QStringLiteral("the card history"), &CardHistory::create},
        {8, QStringLiteral("the word index kept set-wise by writers of many cards"), &FullTextIndex::renew},
    };
    return list;
}

SchemaAccess SchemaUpgrade::access(int fileVersion, bool writable)
{
    // A newer file is never upgraded and an equal one is used as it is. An older file is upgraded
    // only when writable; otherwise it opens read-only if it is at least OldestReadable, else it
    // is refused.
    if (fileVersion > SchemaVersion::Program)
        return SchemaAccess::ReadOnlyNewer;
    if (fileVersion == SchemaVersion::Program)
        return SchemaAccess::AsItIs;
    if (writable)
        return SchemaAccess::Upgrade;
    return fileVersion >= SchemaVersion::OldestReadable ? SchemaAccess::ReadOnlyOlder
                                                        : SchemaAccess::NeedsUpgradeFirst;
}

QString SchemaUpgrade::copyPathFor(const QString &projectPath, int version)
{
    // The copy sits in the project's folder; for a project Plan.mdb and version 7 it is
    // Plan.before-v7.mdb.
    return QFileInfo(projectPath).dir().filePath(
        QStringLiteral("%1.before-v%2%3").arg(baseName(projectPath)).arg(version).arg(ProjectFiles::Extension));
}

UpgradeResult SchemaUpgrade::run()
{
    UpgradeResult result;
    m_db.ensureOpen();
    // The first check takes no lock. An up-to-date file returns at once with both versions equal
    // and no copy.
    result.fromVersion = result.toVersion = SchemaVersion::of(m_db);
    if (result.fromVersion >= SchemaVersion::Program)
        return result;

    // The write transaction is taken before the version is read again, so that version cannot
    // change until the commit.
    Transaction transaction(m_db);
    // Another user may have upgraded it while this one waited for the lock.
    result.fromVersion = result.toVersion = SchemaVersion::of(m_db);
    if (result.fromVersion >= SchemaVersion::Program) {
        // Nothing was changed, so the transaction is committed empty.
        transaction.commit();
        return result;
    }
    if (m_db.isServer()) {
        // A server keeps its own backups (and DDL is transactional there): no copy.
        applySteps(result.fromVersion);
        transaction.commit();
        result.toVersion = SchemaVersion::Program;
        return result;
    }
    // The file as it was, while this transaction's lock keeps every other
    // user from changing it before the steps do. Read on a connection of its
    // own: SQLite copies nothing from a connection in a write transaction.
    const QString copyPath = copyPathFor(m_db.path(), SchemaVersion::Program);
    // The copy reaches the disk, and its name, after the commit: other
    // users wait only for the pages to be read.
    ProjectDatabase reader(m_db.path());
    // The second connection is marked read-only before use. The snapshot is written as a partial
    // file beside copyPath, and its sync is left to placeCopy.
    reader.setReadOnly(true);
    const QString partial = ProjectFiles(reader).writeSnapshotBeside(copyPath, ProjectFiles::Sync::Later);
    reader.close();
    // If a step fails, the partial snapshot is removed and the error passes on.
    try {
        applySteps(result.fromVersion);
        transaction.commit();
    } catch (const KivError &) {
        PartialFiles::remove(partial);
        throw;
    }
    // The upgrade is committed before the copy is placed, so a failure in placeCopy throws after
    // the file is already up to date, as its message says.
    result.toVersion = SchemaVersion::Program;
    placeCopy(partial, copyPath);
    result.copyPath = copyPath;
    return result;
}

void SchemaUpgrade::applySteps(int fromVersion)
{
    // Every step above fromVersion runs and then stamps its own version. A file at 4 runs steps 5,
    // 6, 7 and 8 in turn.
    for (const SchemaStep &step : steps()) {
        if (step.version <= fromVersion)
            continue;
        step.apply(m_db);
        SchemaVersion::stamp(m_db, step.version);
    }
}

void SchemaUpgrade::placeCopy(const QString &partial, const QString &copyPath)
{
    try {
        // This is the sync deferred from run(); if it fails, the partial file is removed before
        // the error passes on.
        SqlitePageCopy::sync(partial);
    } catch (const KivError &) {
        PartialFiles::remove(partial);
        throw;
    }
    if (!ProjectFiles::replaceWith(partial, copyPath)) {
        PartialFiles::remove(partial);
        throw KivError(ErrorNumber::PathAccessError,
                       QStringLiteral("The project was brought up to date, but the copy of it as it was, %1, could "
                                      "not be written.")
                           .arg(QDir::toNativeSeparators(copyPath)),
                       QStringLiteral("KivCards"));
    }
    // Earlier copies are removed only once the new copy is in place, so a failure before this
    // point leaves them all.
    keepOnlyCopy(copyPath);
}

void SchemaUpgrade::keepOnlyCopy(const QString &copyPath)
{
    const QFileInfo kept(copyPath);
    // The pattern matches this project's copies, such as "Plan.before-v3.mdb". The base name and
    // the extension are escaped, so their dots match only dots.
    const QRegularExpression earlier(QStringLiteral("^%1\\.before-v\\d+%2$")
                                         .arg(QRegularExpression::escape(baseName(m_db.path())),
                                              QRegularExpression::escape(ProjectFiles::Extension)));
    const QDir folder = kept.dir();
    for (const QString &name : folder.entryList(QDir::Files)) {
        // Every matching copy is removed except the one just placed.
        if (name != kept.fileName() && earlier.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

namespace ProjectSchema {

QString newerNotice(int version)
{
    return QStringLiteral("This project was made by a newer version of KivCards (version %1); it is opened read-only.")
        .arg(version);
}

QString olderReadOnlyNotice()
{
    return QStringLiteral("This project was made by an earlier version of KivCards and cannot be brought up to date "
                          "here, so it is opened read-only as it is. A user who can write the file must open it "
                          "once to bring it up to date.");
}

QString needsUpgradeText()
{
    return QStringLiteral("This project was made by an earlier version of KivCards that this version cannot read as "
                          "it is. A user who can write the file must open it once to bring it up to date.");
}

Opening prepare(ProjectDatabase &db, bool mayUpgrade)
{
    Opening opening;
    db.ensureOpen();
    opening.fileVersion = SchemaVersion::of(db);
    // An upgrade is allowed only when the caller permits it and the connection is writable.
    opening.access = SchemaUpgrade::access(opening.fileVersion, mayUpgrade && !db.isReadOnly());
    switch (opening.access) {
    case SchemaAccess::AsItIs:
        break;
    case SchemaAccess::Upgrade:
        opening.upgrade = SchemaUpgrade(db).run();
        break;
    case SchemaAccess::ReadOnlyNewer:
        opening.notice = newerNotice(opening.fileVersion);
        // The connection is closed before it is marked read-only.
        db.close();
        db.setReadOnly(true, QStringLiteral("it was made by a newer version of KivCards"));
        break;
    case SchemaAccess::ReadOnlyOlder:
        opening.notice = olderReadOnlyNotice();
        // A connection that is already read-only is left open as it is.
        if (!db.isReadOnly()) {
            db.close();
            db.setReadOnly(true, QStringLiteral("it was made by an earlier version of KivCards"));
        }
        break;
    case SchemaAccess::NeedsUpgradeFirst:
        // A file older than OldestReadable that cannot be upgraded here is refused outright.
        throw KivError(ErrorNumber::PermissionDenied, needsUpgradeText(), QStringLiteral("KivCards"));
    }
    return opening;
}

}  // namespace ProjectSchema
