#include "store/servertextindex.h"

#include "store/projectdatabase.h"
#include "store/schema.h"

namespace ServerTextIndex {

bool isPresent(ProjectDatabase &db)
{
    // A concurrent build that failed leaves an index marked invalid.
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_index i"
                                    " ON i.indexrelid = c.oid WHERE c.relname = ? AND i.indisvalid"),
                     {QString::fromLatin1(IndexName)})
               .toInt()
           > 0;
}

bool create(ProjectDatabase &db, Build build)
{
    if (isPresent(db))
        return false;
    db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
    // The expression is qryFindit's Alltext, character for character, so the
    // planner matches the search's condition on the view to this index.
    if (build == Build::Concurrently)
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QString::fromLatin1(IndexName)));  // a failed earlier build
    db.exec(QStringLiteral("CREATE INDEX %1%2 ON tblKivCards USING gin ((%3) gin_trgm_ops)")
                .arg(build == Build::Concurrently ? QStringLiteral("CONCURRENTLY ") : QString(),
                     QString::fromLatin1(IndexName), Schema::finditAllTextSql()));
    return true;
}

void drop(ProjectDatabase &db)
{
    db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QString::fromLatin1(IndexName)));
}

qint64 sizeBytes(ProjectDatabase &db)
{
    if (!isPresent(db))
        return 0;
    return db.scalar(QStringLiteral("SELECT pg_relation_size(?::regclass)"), {QString::fromLatin1(IndexName)})
        .toLongLong();
}

}  // namespace ServerTextIndex
