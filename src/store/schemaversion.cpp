#include "store/schemaversion.h"

#include "store/cardhistory.h"
#include "store/cardlock.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "store/schema.h"

namespace SchemaVersion {

namespace {

// The word-index triggers of version 3 read a card's text back through
// qryFindit; from version 4 on, those of the program's own qryFindit read the
// row itself.
bool triggersReadTheRow(ProjectDatabase &db)
{
    if (!Schema::hasOwnFinditView(db))
        return true;  // a query of its own: its triggers read through it in every version
    const QString insertTrigger =
        db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = 'trgFindTextInsert'"))
            .toString();
    return !insertTrigger.contains(QStringLiteral("FROM qryFindit"));
}

}  // namespace

namespace {

// A server database has no header to stamp: the number is kept in a table.
const QString VersionTable = QStringLiteral("tblSchemaVersion");

}  // namespace

int stamped(ProjectDatabase &db)
{
    if (db.isServer())
        return db.tableExists(VersionTable)
                   ? db.scalar(QStringLiteral("SELECT Version FROM %1 WHERE Version_Id = 1").arg(VersionTable)).toInt()
                   : 0;
    return db.scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

void stamp(ProjectDatabase &db, int version)
{
    if (db.isServer()) {
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Version_Id INTEGER PRIMARY KEY, Version INTEGER NOT NULL)")
                    .arg(VersionTable));
        db.exec(db.dialect().upsert(VersionTable, {QStringLiteral("Version_Id"), QStringLiteral("Version")},
                                    {QStringLiteral("Version_Id")}),
                {1, version});
        return;
    }
    // A pragma takes no bound value; version is a number of this program's.
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

int fromShape(ProjectDatabase &db)
{
    if (!db.columns(QStringLiteral("tblKivCards")).contains(Schema::RowVersionColumn, Qt::CaseInsensitive)
        || !db.triggerExists(QStringLiteral("trgKivCardsRowVersion")))
        return 1;
    if (!db.tableExists(FullTextIndex::TableName) || !db.tableExists(FullTextIndex::SourceTable))
        return 2;
    if (!triggersReadTheRow(db))
        return 3;
    if (!db.columns(QStringLiteral("tblUsers")).contains(CardLock::StampColumn, Qt::CaseInsensitive))
        return 4;
    if (!FullTextIndex::hasStepBuildTriggers(db))
        return 5;
    if (!CardHistory::isPresent(db))
        return 6;
    if (!FullTextIndex::isKeptByWriters(db))
        return 7;
    return Program;
}

int of(ProjectDatabase &db)
{
    const int stamp = stamped(db);
    return stamp > First ? stamp : fromShape(db);
}

}  // namespace SchemaVersion
