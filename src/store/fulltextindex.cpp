#include "store/fulltextindex.h"

#include "common/kiverror.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "store/servertextindex.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSqlRecord>

#include <algorithm>
#include <chrono>
#include <thread>

namespace FullTextIndex {

namespace {

const QString FinditView = QStringLiteral("qryFindit");
const QString BuiltUptoColumn = QStringLiteral("Built_Upto");
// Set (1) only inside the write transaction of a writer that keeps the index
// in step itself, set-wise; Null otherwise, so no other connection sees it.
const QString KeptByWriterColumn = QStringLiteral("Kept_By_Writer");

// How the triggers keep the index in step: which columns they watch and how
// an entry is added and removed.
struct TriggerPlan {
    QStringList watched;
    QString addNew;
    QString removeOld;
};

// A card that comes back under a reference whose old text still waits to be
// taken out (a deleted card brought back) has that text taken out first: an
// entry added before the old one is taken out would go with it.
QString takeOutWaiting(const QString &row)
{
    return QStringLiteral("INSERT INTO %1 (%1, rowid, Alltext) SELECT 'delete', Kiv_Ref, Alltext FROM %2"
                          " WHERE Kiv_Ref = %3.Kiv_Ref; DELETE FROM %2 WHERE Kiv_Ref = %3.Kiv_Ref;")
        .arg(TableName, RemovalsTable, row);
}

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
        plan.watched = QStringList{QStringLiteral("Kiv_Ref")} + Schema::finditTextColumns();
        plan.addNew = QStringLiteral("INSERT INTO ftsFindText (rowid, Alltext) VALUES (NEW.Kiv_Ref, %1);")
                          .arg(Schema::finditAllTextSql(QStringLiteral("NEW")));
        plan.removeOld = QStringLiteral("INSERT INTO ftsFindText (ftsFindText, rowid, Alltext)"
                                        " VALUES ('delete', OLD.Kiv_Ref, %1);")
                             .arg(Schema::finditAllTextSql(QStringLiteral("OLD")));
        return plan;
    }
    for (const QString &column : Schema::cardColumns())
        if (column != QStringLiteral("X_Coord") && column != QStringLiteral("Y_Coord"))
            plan.watched << column;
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

// The condition that a card (the NEW or OLD row of a trigger) is one the
// index holds: every card once the build is complete, else those up to where
// it has got. The cards above are left to the build.
QString indexedCondition(const QString &row)
{
    return QStringLiteral("%1.Kiv_Ref <= (SELECT coalesce(%2, %1.Kiv_Ref) FROM %3 WHERE Source_Id = 1)")
        .arg(row, BuiltUptoColumn, SourceTable);
}

// When a trigger keeps the index in step for a card: the card is one the
// index holds and no writer keeps the index itself just now (one look at the
// build record either way).
QString triggerCondition(const QString &row)
{
    return QStringLiteral("(SELECT %2 IS NULL AND %1.Kiv_Ref <= coalesce(%3, %1.Kiv_Ref) FROM %4 WHERE Source_Id = 1)")
        .arg(row, KeptByWriterColumn, BuiltUptoColumn, SourceTable);
}

// The statements that make the triggers named by triggerNames(), in order.
QStringList triggerStatements(const TriggerPlan &plan)
{
    const QStringList &names = triggerNames();
    const QString whenNew = triggerCondition(QStringLiteral("NEW"));
    const QString whenOld = triggerCondition(QStringLiteral("OLD"));
    const QString watched = plan.watched.join(QStringLiteral(", "));
    return {
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON tblKivCards WHEN %2 BEGIN %3 %4 END")
            .arg(names.at(0), whenNew, takeOutWaiting(QStringLiteral("NEW")), plan.addNew),
        QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON tblKivCards WHEN %3 BEGIN %4 END")
            .arg(names.at(1), watched, whenOld, plan.removeOld),
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON tblKivCards WHEN %3 BEGIN %4 END")
            .arg(names.at(2), watched, whenNew, plan.addNew),
        QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON tblKivCards WHEN %2 BEGIN %3 END")
            .arg(names.at(3), whenOld, plan.removeOld),
    };
}

QString triggerDefinition(ProjectDatabase &db, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ? COLLATE NOCASE"),
                     {name})
        .toString();
}

void makeTriggers(ProjectDatabase &db)
{
    for (const QString &name : triggerNames())
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
    for (const QString &statement : triggerStatements(triggerPlan(db)))
        db.exec(statement);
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

struct Chunk {
    qint64 lastRef = 0;
    qint64 cards = 0;
};

// The next cards (at most limit) after a reference.
Chunk nextChunk(ProjectDatabase &db, qint64 after, int limit)
{
    const auto row = db.first(QStringLiteral("SELECT max(Kiv_Ref), count(*) FROM (SELECT Kiv_Ref FROM tblKivCards"
                                             " WHERE Kiv_Ref > ? ORDER BY Kiv_Ref LIMIT ?)"),
                              {after, limit});
    return row ? Chunk{row->value(0).toLongLong(), row->value(1).toLongLong()} : Chunk{};
}

bool hasBuildRecordColumn(ProjectDatabase &db)
{
    return db.columns(SourceTable).contains(BuiltUptoColumn, Qt::CaseInsensitive);
}

bool hasWriterColumn(ProjectDatabase &db)
{
    return db.columns(SourceTable).contains(KeptByWriterColumn, Qt::CaseInsensitive);
}

void createRemovalsTable(ProjectDatabase &db)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Kiv_Ref INTEGER PRIMARY KEY, Alltext TEXT NOT NULL)")
                .arg(RemovalsTable));
}

// Takes the texts of up to maxCards waiting cards out of the index; returns
// how many went.
qint64 takeOutWaitingCards(ProjectDatabase &db, int maxCards)
{
    const auto row = db.first(QStringLiteral("SELECT max(Kiv_Ref), count(*) FROM (SELECT Kiv_Ref FROM %1"
                                             " ORDER BY Kiv_Ref LIMIT ?)")
                                  .arg(RemovalsTable),
                              {maxCards});
    if (!row || row->value(1).toLongLong() == 0)
        return 0;
    const qint64 last = row->value(0).toLongLong();
    db.exec(QStringLiteral("INSERT INTO %1 (%1, rowid, Alltext) SELECT 'delete', Kiv_Ref, Alltext FROM %2"
                           " WHERE Kiv_Ref <= ?")
                .arg(TableName, RemovalsTable),
            {last});
    db.exec(QStringLiteral("DELETE FROM %1 WHERE Kiv_Ref <= ?").arg(RemovalsTable), {last});
    return row->value(1).toLongLong();
}

// Where the build has got: every card up to the reference is indexed;
// nothing when the build is complete.
std::optional<qint64> builtUpto(ProjectDatabase &db)
{
    if (!hasBuildRecordColumn(db))
        return std::nullopt;  // made complete by an earlier version
    const QVariant upto =
        db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Source_Id = 1").arg(BuiltUptoColumn, SourceTable));
    if (upto.isNull())
        return std::nullopt;
    return upto.toLongLong();
}

void recordBuiltUpto(ProjectDatabase &db, const QVariant &upto)
{
    db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Source_Id = 1").arg(SourceTable, BuiltUptoColumn), {upto});
}

bool canBeIndexed(ProjectDatabase &db)
{
    return db.tableExists(QStringLiteral("tblKivCards")) && !finditDefinition(db).isEmpty();
}

// Cards indexed so far, for progress.
qint64 cardsIndexed(ProjectDatabase &db)
{
    switch (state(db)) {
    case State::Ready:
        return db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toLongLong();
    case State::Building:
        return db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards WHERE Kiv_Ref <= ?"), {*builtUpto(db)})
            .toLongLong();
    default:
        return 0;
    }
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

State state(ProjectDatabase &db)
{
    if (db.isServer())
        return ServerTextIndex::isPresent(db) ? State::Ready : State::Absent;
    if (!db.tableExists(TableName) || !db.tableExists(SourceTable))
        return State::Absent;
    const QVariant recorded =
        db.scalar(QStringLiteral("SELECT View_Sql FROM %1 WHERE Source_Id = 1").arg(SourceTable));
    if (!recorded.isValid() || recorded.toString() != finditDefinition(db))
        return State::Outdated;
    // Without its triggers the index may have missed changes.
    for (const QString &trigger : triggerNames())
        if (!db.triggerExists(trigger))
            return State::Outdated;
    return builtUpto(db) ? State::Building : State::Ready;
}

bool isPresent(ProjectDatabase &db)
{
    return state(db) == State::Ready;
}

bool hasWaitingRemovals(ProjectDatabase &db)
{
    return db.tableExists(RemovalsTable)
           && db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(RemovalsTable)).toBool();
}

bool isComplete(ProjectDatabase &db)
{
    return isPresent(db) && !hasWaitingRemovals(db);
}

bool hasStepBuildTriggers(ProjectDatabase &db)
{
    if (!db.tableExists(SourceTable) || !hasBuildRecordColumn(db))
        return false;
    for (const QString &name : triggerNames())
        if (!triggerDefinition(db, name).contains(BuiltUptoColumn))
            return false;
    return true;
}

bool isKeptByWriters(ProjectDatabase &db)
{
    return db.tableExists(RemovalsTable) && hasWriterColumn(db) && hasCurrentTriggers(db);
}

bool hasCurrentTriggers(ProjectDatabase &db)
{
    if (db.isServer())
        return true;  // the server keeps its index in step itself
    const QStringList expected = triggerStatements(triggerPlan(db));
    const QStringList &names = triggerNames();
    for (int i = 0; i < names.size(); ++i)
        if (triggerDefinition(db, names.at(i)) != expected.at(i))
            return false;
    return true;
}

bool create(ProjectDatabase &db)
{
    if (db.isServer())
        return ServerTextIndex::create(db);
    if (db.tableExists(TableName) || !canBeIndexed(db))
        return false;
    dropObjects(db);
    // detail=none keeps only which cards hold each trigram: a term is looked
    // up as the AND of its trigrams, and the exact test does the rest.
    db.exec(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(Alltext, content='%2', content_rowid='Kiv_Ref',"
                           " tokenize='trigram', detail='none')")
                .arg(TableName, FinditView));
    db.exec(QStringLiteral("CREATE TABLE %1 (Source_Id INTEGER PRIMARY KEY, View_Sql TEXT, %2 INTEGER, %3 INTEGER)")
                .arg(SourceTable, BuiltUptoColumn, KeptByWriterColumn));
    createRemovalsTable(db);
    // A project without cards has nothing to build: its index is complete.
    const bool noCards = !db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblKivCards)")).toBool();
    db.exec(QStringLiteral("INSERT INTO %1 (Source_Id, View_Sql, %2) VALUES (1, ?, ?)").arg(SourceTable, BuiltUptoColumn),
            {finditDefinition(db), noCards ? QVariant() : QVariant(0)});
    makeTriggers(db);
    return true;
}

bool renew(ProjectDatabase &db)
{
    if (db.isServer())
        return false;
    if (!db.tableExists(TableName) || !db.tableExists(SourceTable))
        return false;
    bool changed = false;
    if (!hasBuildRecordColumn(db)) {
        // Null: the earlier version's index holds every card.
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER").arg(SourceTable, BuiltUptoColumn));
        changed = true;
    }
    if (!hasWriterColumn(db)) {
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER").arg(SourceTable, KeptByWriterColumn));
        changed = true;
    }
    if (!db.tableExists(RemovalsTable)) {
        createRemovalsTable(db);
        changed = true;
    }
    if (!hasCurrentTriggers(db)) {
        makeTriggers(db);
        changed = true;
    }
    return changed;
}

Step buildStep(ProjectDatabase &db, int maxCards)
{
    if (db.isServer()) {
        Transaction transaction(db);
        ServerTextIndex::create(db);
        transaction.commit();
        return Step{0, true};
    }
    Step step;
    Transaction transaction(db);
    switch (state(db)) {
    case State::Ready:
        // Built: only the texts of removed cards may be left to take out.
        step.removed = takeOutWaitingCards(db, maxCards);
        step.complete = step.removed < maxCards;
        transaction.commit();
        return step;
    case State::Outdated:
        // Built from another query: started again from nothing.
        dropObjects(db);
        [[fallthrough]];
    case State::Absent:
        if (!create(db))
            throw KivError(ErrorNumber::TableMissing,
                           QStringLiteral("The project has no tblKivCards or qryFindit to index."),
                           QStringLiteral("KivCards Database"));
        break;
    case State::Building:
        renew(db);
        break;
    }
    const qint64 after = builtUpto(db).value_or(0);
    const Chunk chunk = nextChunk(db, after, maxCards);
    if (chunk.cards > 0)
        db.exec(QStringLiteral("INSERT INTO %1 (rowid, Alltext) SELECT Kiv_Ref, Alltext FROM qryFindit"
                               " WHERE Kiv_Ref > ? AND Kiv_Ref <= ?")
                    .arg(TableName),
                {after, chunk.lastRef});
    step.cards = chunk.cards;
    // Fewer cards than asked for: none is left after these.
    const bool built = chunk.cards < maxCards;
    recordBuiltUpto(db, built ? QVariant() : QVariant(chunk.lastRef));
    // Cards removed while the build went on wait for the steps after it.
    step.complete = built && !hasWaitingRemovals(db);
    transaction.commit();
    return step;
}

namespace {

// The server builds a missing index in one statement that lets other users
// go on saving while it runs (CREATE INDEX CONCURRENTLY, which runs outside
// any transaction).
IndexBuild ensureOnServer(ProjectDatabase &db)
{
    IndexBuild result;
    if (db.isReadOnly()) {
        result.reason = db.readOnlyError().description();
        return result;
    }
    try {
        ServerTextIndex::create(db, ServerTextIndex::Build::Concurrently);
        result.outcome = IndexBuild::Outcome::Built;
    } catch (const KivError &error) {
        result.reason = error.description();
    }
    return result;
}

}  // namespace

IndexBuild ensure(ProjectDatabase &db, IndexProgress *progress)
{
    IndexBuild result;
    db.ensureOpen();
    const bool present = isPresent(db);
    if (present && (!hasWaitingRemovals(db) || db.isReadOnly())) {
        result.outcome = IndexBuild::Outcome::Present;
        return result;
    }
    if (db.isServer())
        return ensureOnServer(db);
    if (!canBeIndexed(db)) {
        result.reason = QStringLiteral("The project has no tblKivCards or qryFindit to index.");
        return result;
    }
    if (db.isReadOnly()) {
        result.reason = db.readOnlyError().description();
        return result;
    }
    const qint64 sizeBefore = fileBytes(db);
    // Taking the texts of removed cards out of a built index is not shown:
    // the index serves searches meanwhile. It stops when cancelled all the same.
    IndexProgress *shown = present ? nullptr : progress;
    const qint64 total = db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toLongLong();
    qint64 done = cardsIndexed(db);
    if (shown)
        shown->started(total);
    // Steps sized to hold the lock about StepTargetMs, whatever the machine.
    int stepCards = 2000;
    qint64 reported = done;
    try {
        for (;;) {
            if (progress && progress->cancelled()) {
                result.outcome = IndexBuild::Outcome::Stopped;
                break;
            }
            QElapsedTimer timer;
            timer.start();
            const Step step = buildStep(db, stepCards);
            const qint64 elapsed = std::max<qint64>(1, timer.elapsed());
            stepCards = int(std::clamp<qint64>(stepCards * StepTargetMs / elapsed, 200, 50000));
            done += step.cards;
            result.cards += step.cards;
            if (shown && (step.complete || done / ProgressStep > reported / ProgressStep)) {
                shown->advanced(done);
                reported = done;
            }
            if (step.complete) {
                result.outcome = present ? IndexBuild::Outcome::Present : IndexBuild::Outcome::Built;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(PauseBetweenStepsMs));
        }
    } catch (const KivError &error) {
        // Every finished step stays: the next build goes on from there.
        result.outcome = IndexBuild::Outcome::Unavailable;
        result.reason = error.description();
    }
    if (shown)
        shown->finished();
    result.fileGrowth = fileBytes(db) - sizeBefore;
    return result;
}

void dropObjects(ProjectDatabase &db)
{
    if (db.isServer()) {
        ServerTextIndex::drop(db);
        return;
    }
    for (const QString &name : triggerNames())
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(TableName));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(SourceTable));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(RemovalsTable));
}

void drop(ProjectDatabase &db)
{
    Transaction transaction(db);
    dropObjects(db);
    transaction.commit();
}

qint64 sizeBytes(ProjectDatabase &db)
{
    if (db.isServer())
        return ServerTextIndex::sizeBytes(db);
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
    if (db.isServer())
        return std::nullopt;  // the server's planner narrows through its index itself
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

namespace SetWise {

namespace {

// The indexed cards of refsTable as qryFindit shows them: the text the
// triggers would take out or put in for each.
QString indexedRows(const QString &refsTable)
{
    return QStringLiteral("FROM %1 WHERE Kiv_Ref IN (SELECT Kiv_Ref FROM %2) AND %3")
        .arg(FinditView, refsTable, indexedCondition(FinditView));
}

}  // namespace

bool applies(ProjectDatabase &db)
{
    const State now = state(db);
    return (now == State::Ready || now == State::Building) && isKeptByWriters(db);
}

void standAside(ProjectDatabase &db, bool aside)
{
    db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Source_Id = 1").arg(SourceTable, KeptByWriterColumn),
            {aside ? QVariant(1) : QVariant()});
}

bool watches(ProjectDatabase &db, const QStringList &columns)
{
    const QStringList watched = triggerPlan(db).watched;
    return std::any_of(columns.cbegin(), columns.cend(),
                       [&](const QString &column) { return watched.contains(column, Qt::CaseInsensitive); });
}

void takeOut(ProjectDatabase &db, const QString &refsTable)
{
    db.exec(QStringLiteral("INSERT INTO %1 (%1, rowid, Alltext) SELECT 'delete', Kiv_Ref, Alltext %2")
                .arg(TableName, indexedRows(refsTable)));
}

void putIn(ProjectDatabase &db, const QString &refsTable)
{
    db.exec(QStringLiteral("INSERT INTO %1 (rowid, Alltext) SELECT Kiv_Ref, Alltext %2")
                .arg(TableName, indexedRows(refsTable)));
}

void takeOutLater(ProjectDatabase &db, const QString &refsTable)
{
    db.exec(QStringLiteral("INSERT INTO %1 (Kiv_Ref, Alltext) SELECT Kiv_Ref, Alltext %2")
                .arg(RemovalsTable, indexedRows(refsTable)));
}

}  // namespace SetWise

}  // namespace FullTextIndex
