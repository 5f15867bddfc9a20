#include "store/bulkwrite.h"

#include "common/kiverror.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "store/schema.h"

#include <QSqlQuery>
#include <QVariant>

namespace BulkWrite {

namespace {

// The temporary tables of the connection that list the cards of one bulk
// write, made afresh by each (one left by a write that failed goes first).
const QString RefsName = QStringLiteral("kivBulkRefs");
const QString ChangesName = QStringLiteral("kivBulkChanges");

// A write of many cards reads each of them several times (the check, the
// index, the change): the connection's page cache is made large enough to
// keep them while it goes on. Made smaller again, the cache keeps the pages
// the transaction changed until its commit.
class WiderCache {
public:
    explicit WiderCache(ProjectDatabase &db)
        : m_db(db), m_before(db.isServer() ? QVariant() : db.scalar(QStringLiteral("PRAGMA cache_size")))
    {
        // The server sizes its own cache.
        if (!m_db.isServer())
            m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(-CacheKiB));
    }
    ~WiderCache()
    {
        if (m_db.isServer())
            return;
        try {
            m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_before.toLongLong()));
        } catch (const KivError &) {
            // The connection keeps the larger cache: only memory.
        }
    }
    WiderCache(const WiderCache &) = delete;
    WiderCache &operator=(const WiderCache &) = delete;

private:
    static constexpr int CacheKiB = 64 * 1024;
    ProjectDatabase &m_db;
    QVariant m_before;
};

void makeTable(ProjectDatabase &db, const QString &table, const QString &columns)
{
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    db.exec(QStringLiteral("CREATE TABLE %1 (Kiv_Ref INTEGER PRIMARY KEY%2)").arg(table, columns));
}

void dropTable(ProjectDatabase &db, const QString &table)
{
    db.exec(QStringLiteral("DROP TABLE %1").arg(table));
}

// Runs change with the word index's triggers standing aside, the index kept
// by before (for the cards as they are) and after (as they have become);
// with the triggers alone when the index cannot be kept set-wise. An error
// leaves the triggers aside only inside the transaction it rolls back.
template <typename Before, typename Change, typename After>
auto withIndexKept(ProjectDatabase &db, bool touchesIndex, Before before, Change change, After after)
{
    if (!touchesIndex || !FullTextIndex::SetWise::applies(db))
        return change();
    FullTextIndex::SetWise::standAside(db, true);
    before();
    const auto result = change();
    after();
    FullTextIndex::SetWise::standAside(db, false);
    return result;
}

// The columns of the changes table for the card columns: what each was read
// as (B0, B1 ...) and is to become (A0, A1 ...).
QString before(int i) { return QStringLiteral("B%1").arg(i); }
QString after(int i) { return QStringLiteral("A%1").arg(i); }

void listChanges(ProjectDatabase &db, const QString &table, const QStringList &cardColumns,
                 const QList<GuardedChange> &changes)
{
    const int columnCount = int(cardColumns.size());
    QString columns = QStringLiteral(", Read_Version INTEGER");
    QString marks = QStringLiteral("?, ?");
    QString typedLike = QStringLiteral("Kiv_Ref, %1 AS Read_Version").arg(Schema::RowVersionColumn);
    for (int i = 0; i < columnCount; ++i) {
        // No declared type: each value is kept as bound, as a bound value
        // compares and is stored.
        columns += QStringLiteral(", %1, %2").arg(before(i), after(i));
        marks += QStringLiteral(", ?, ?");
        typedLike += QStringLiteral(", %1 AS %2, %1 AS %3").arg(cardColumns.at(i), before(i), after(i));
    }
    if (db.isServer()) {
        // The server compares only values of one type: each column takes the
        // type of the card column it stands for.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        db.exec(QStringLiteral("CREATE TABLE %1 AS SELECT %2 FROM tblKivCards WITH NO DATA").arg(table, typedLike));
    } else {
        makeTable(db, table, columns);
    }
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks));
    QVariantList values;
    for (const GuardedChange &change : changes) {
        values.clear();
        values << change.ref << change.readVersion;
        for (int i = 0; i < columnCount; ++i)
            values << change.before.value(i) << change.after.value(i);
        db.run(insert, values);
    }
}

}  // namespace

int remove(ProjectDatabase &db, const QString &where, const QVariantList &whereValues)
{
    const WiderCache cache(db);
    const QString RefsTable = db.dialect().connectionTable(RefsName);
    makeTable(db, RefsTable, {});
    db.exec(QStringLiteral("INSERT INTO %1 SELECT Kiv_Ref FROM tblKivCards WHERE %2").arg(RefsTable, where),
            whereValues);
    const int removed = withIndexKept(
        db, true, [&] { FullTextIndex::SetWise::takeOutLater(db, RefsTable); },
        [&] {
            return db.exec(QStringLiteral("DELETE FROM tblKivCards WHERE Kiv_Ref IN (SELECT Kiv_Ref FROM %1)")
                               .arg(RefsTable))
                .numRowsAffected();
        },
        [] {});
    dropTable(db, RefsTable);
    return removed;
}

std::optional<int> updateGuarded(ProjectDatabase &db, const QStringList &columns, const QList<GuardedChange> &changes)
{
    if (changes.isEmpty() || columns.isEmpty())
        return 0;
    const WiderCache cache(db);
    const int count = int(columns.size());
    const QString ChangesTable = db.dialect().connectionTable(ChangesName);
    listChanges(db, ChangesTable, columns, changes);

    // Each card as read: its change marker, and every column it was read with.
    QString asRead = QStringLiteral("k.%1 = c.Read_Version").arg(Schema::RowVersionColumn);
    QStringList assignments;
    for (int i = 0; i < count; ++i) {
        asRead += QStringLiteral(" AND ") + db.dialect().sameValue(QStringLiteral("k.") + columns.at(i),
                                                                  QStringLiteral("c.") + before(i));
        assignments << QStringLiteral("%1 = c.%2").arg(columns.at(i), after(i));
    }
    const qint64 unchanged = db.scalar(QStringLiteral("SELECT count(*) FROM %1 AS c JOIN tblKivCards AS k"
                                                      " ON k.Kiv_Ref = c.Kiv_Ref WHERE %2")
                                           .arg(ChangesTable, asRead))
                                 .toLongLong();
    if (unchanged != changes.size()) {
        dropTable(db, ChangesTable);
        return std::nullopt;
    }
    // Setting the change marker here spares its trigger a second update of
    // every card.
    assignments << QStringLiteral("%1 = c.Read_Version + 1").arg(Schema::RowVersionColumn);
    const int changed = withIndexKept(
        db, FullTextIndex::SetWise::watches(db, columns),
        [&] { FullTextIndex::SetWise::takeOut(db, ChangesTable); },
        [&] {
            return db.exec(QStringLiteral("UPDATE tblKivCards AS k SET %1 FROM %2 AS c WHERE c.Kiv_Ref = k.Kiv_Ref")
                               .arg(assignments.join(QStringLiteral(", ")), ChangesTable))
                .numRowsAffected();
        },
        [&] { FullTextIndex::SetWise::putIn(db, ChangesTable); });
    dropTable(db, ChangesTable);
    return changed;
}

}  // namespace BulkWrite
