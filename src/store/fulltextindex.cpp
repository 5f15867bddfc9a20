#include "store/fulltextindex.h"

#include "common/kiverror.h"
#include "store/projectdatabase.h"
#include "store/schema.h"

#include <QSet>
#include <QSqlRecord>

namespace FullTextIndex {

namespace {

const QString SourceTable = QStringLiteral("ftsFindTextSource");
const QString FinditView = QStringLiteral("qryFindit");

// How the triggers keep the index in step: which columns they watch and how
// an entry is added and removed.
struct TriggerPlan {
    QString watched;
    QString addNew;
    QString removeOld;
};

// The index reads the card texts through qryFindit (its external content), so
// it always holds exactly what the search's LIKE tests. An entry is removed
// before its card changes, with the text it was added with, and added again
// afterwards.
//
// The program's own qryFindit is made of the text fields only: the triggers
// then watch just those (a move to another panel, a removal or a completion
// leaves the index alone) and build the text from the row itself, which
// spares a lookup through the view for every card. A query defined otherwise
// may read any column but the position on the board, which drag and drop
// rewrites often; its text is read through the view.
TriggerPlan triggerPlan(ProjectDatabase &db)
{
    TriggerPlan plan;
    if (Schema::hasOwnFinditView(db)) {
        const QStringList columns = QStringList{QStringLiteral("Kiv_Ref")} + Schema::finditTextColumns();
        plan.watched = columns.join(QStringLiteral(", "));
        plan.addNew = QStringLiteral("INSERT INTO ftsFindText (rowid, Alltext) VALUES (NEW.Kiv_Ref, %1);")
                          .arg(Schema::finditAllTextSql(QStringLiteral("NEW")));
        plan.removeOld = QStringLiteral("INSERT INTO ftsFindText (ftsFindText, rowid, Alltext)"
                                        " VALUES ('delete', OLD.Kiv_Ref, %1);")
                             .arg(Schema::finditAllTextSql(QStringLiteral("OLD")));
        return plan;
    }
    QStringList columns;
    for (const QString &column : Schema::cardColumns())
        if (column != QStringLiteral("X_Coord") && column != QStringLiteral("Y_Coord"))
            columns << column;
    plan.watched = columns.join(QStringLiteral(", "));
    plan.addNew = QStringLiteral("INSERT INTO ftsFindText (rowid, Alltext)"
                                 " SELECT Kiv_Ref, Alltext FROM qryFindit WHERE Kiv_Ref = NEW.Kiv_Ref;");
    plan.removeOld = QStringLiteral("DELETE FROM ftsFindText WHERE rowid = OLD.Kiv_Ref;");
    return plan;
}

const QStringList &triggerNames()
{
    static const QStringList names{QStringLiteral("trgFindTextInsert"), QStringLiteral("trgFindTextBeforeUpdate"),
                                   QStringLiteral("trgFindTextAfterUpdate"), QStringLiteral("trgFindTextDelete")};
    return names;
}

// The statements that make the triggers named by triggerNames(), in order.
QStringList triggerStatements(const TriggerPlan &plan)
{
    const QStringList &names = triggerNames();
    return {
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON tblKivCards BEGIN %2 END").arg(names.at(0), plan.addNew),
        QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON tblKivCards BEGIN %3 END")
            .arg(names.at(1), plan.watched, plan.removeOld),
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON tblKivCards BEGIN %3 END")
            .arg(names.at(2), plan.watched, plan.addNew),
        QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON tblKivCards BEGIN %2 END").arg(names.at(3), plan.removeOld),
    };
}

QString finditDefinition(ProjectDatabase &db)
{
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ? COLLATE NOCASE"),
                     {FinditView})
        .toString();
}

qint64 fileBytes(ProjectDatabase &db)
{
    return db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong()
           * db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
}

void dropObjects(ProjectDatabase &db)
{
    for (const QString &name : triggerNames())
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(TableName));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(SourceTable));
}

struct Chunk {
    qint64 lastRef = 0;
    qint64 cards = 0;
};

// The next ProgressStep cards after a reference.
Chunk nextChunk(ProjectDatabase &db, qint64 after)
{
    const auto row = db.first(QStringLiteral("SELECT max(Kiv_Ref), count(*) FROM (SELECT Kiv_Ref FROM tblKivCards"
                                             " WHERE Kiv_Ref > ? ORDER BY Kiv_Ref LIMIT ?)"),
                              {after, ProgressStep});
    return row ? Chunk{row->value(0).toLongLong(), row->value(1).toLongLong()} : Chunk{};
}

void build(ProjectDatabase &db, IndexProgress *progress, IndexBuild &result)
{
    dropObjects(db);
    // detail=none keeps only which cards hold each trigram: a term is looked
    // up as the AND of its trigrams, and the exact test does the rest.
    db.exec(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(Alltext, content='%2', content_rowid='Kiv_Ref',"
                           " tokenize='trigram', detail='none')")
                .arg(TableName, FinditView));
    db.exec(QStringLiteral("CREATE TABLE %1 (Source_Id INTEGER PRIMARY KEY, View_Sql TEXT)").arg(SourceTable));
    db.exec(QStringLiteral("INSERT INTO %1 (Source_Id, View_Sql) VALUES (1, ?)").arg(SourceTable),
            {finditDefinition(db)});

    const qint64 total = db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toLongLong();
    if (progress)
        progress->started(total);
    qint64 done = 0;
    qint64 after = 0;
    while (done < total) {
        const Chunk chunk = nextChunk(db, after);
        if (chunk.cards == 0)
            break;
        db.exec(QStringLiteral("INSERT INTO %1 (rowid, Alltext) SELECT Kiv_Ref, Alltext FROM qryFindit"
                               " WHERE Kiv_Ref > ? AND Kiv_Ref <= ?")
                    .arg(TableName),
                {after, chunk.lastRef});
        done += chunk.cards;
        after = chunk.lastRef;
        if (progress)
            progress->advanced(done);
    }
    // One merged index answers lookups fastest.
    db.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('optimize')").arg(TableName));
    for (const QString &statement : triggerStatements(triggerPlan(db)))
        db.exec(statement);
    result.cards = done;
}

// The distinct three-character pieces of a term, each as an FTS5 string.
QStringList trigramStrings(const QString &term)
{
    const QList<uint> characters = term.toUcs4();
    QStringList pieces;
    QSet<QString> seen;
    for (qsizetype i = 0; i + MinimumTermLength <= characters.size(); ++i) {
        QString piece = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData() + i),
                                          MinimumTermLength);
        const QString folded = piece.toLower();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        pieces << QLatin1Char('"') + piece.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
    return pieces;
}

}  // namespace

bool isPresent(ProjectDatabase &db)
{
    if (!db.tableExists(TableName) || !db.tableExists(SourceTable))
        return false;
    for (const QString &trigger : triggerNames())
        if (!db.triggerExists(trigger))
            return false;
    const QVariant recorded =
        db.scalar(QStringLiteral("SELECT View_Sql FROM %1 WHERE Source_Id = 1").arg(SourceTable));
    return recorded.isValid() && recorded.toString() == finditDefinition(db);
}

IndexBuild ensure(ProjectDatabase &db, IndexProgress *progress)
{
    IndexBuild result;
    db.ensureOpen();
    if (isPresent(db)) {
        result.outcome = IndexBuild::Outcome::Present;
        return result;
    }
    if (!db.tableExists(QStringLiteral("tblKivCards")) || finditDefinition(db).isEmpty()) {
        result.reason = QStringLiteral("The project has no tblKivCards or qryFindit to index.");
        return result;
    }
    const qint64 sizeBefore = fileBytes(db);
    try {
        Transaction transaction(db);
        // Another user may have built it while this one waited for the lock.
        if (isPresent(db)) {
            result.outcome = IndexBuild::Outcome::Present;
            return result;
        }
        build(db, progress, result);
        transaction.commit();
    } catch (const KivError &error) {
        if (progress)
            progress->finished();
        result.cards = 0;
        result.reason = error.description();
        return result;
    }
    if (progress)
        progress->finished();
    result.outcome = IndexBuild::Outcome::Built;
    result.fileGrowth = fileBytes(db) - sizeBefore;
    return result;
}

void drop(ProjectDatabase &db)
{
    Transaction transaction(db);
    dropObjects(db);
    transaction.commit();
}

qint64 sizeBytes(ProjectDatabase &db)
{
    try {
        return db.scalar(QStringLiteral("SELECT coalesce(sum(pgsize), 0) FROM dbstat"
                                        " WHERE name = ? OR name GLOB ?"),
                         {TableName, TableName + QStringLiteral("_*")})
            .toLongLong();
    } catch (const KivError &) {
        return 0;  // SQLite built without the dbstat table
    }
}

bool canNarrow(const QString &term)
{
    return term.toUcs4().size() >= MinimumTermLength;
}

std::optional<IndexCondition> candidates(ProjectDatabase &db, const QString &refColumn,
                                         const QList<QStringList> &groups)
{
    if (groups.isEmpty())
        return std::nullopt;
    QStringList alternatives;
    for (const QStringList &group : groups) {
        QStringList pieces;
        for (const QString &term : group)
            if (canNarrow(term))
                pieces << trigramStrings(term);
        if (pieces.isEmpty())
            return std::nullopt;
        alternatives << QLatin1Char('(') + pieces.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    if (!isPresent(db))
        return std::nullopt;
    return IndexCondition{
        QStringLiteral("%1 IN (SELECT rowid FROM %2 WHERE %2 MATCH ?)").arg(refColumn, TableName),
        alternatives.join(QStringLiteral(" OR "))};
}

}  // namespace FullTextIndex
