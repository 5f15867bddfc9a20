/*
 * Records every insert, update and delete of a tblKivCards row as one history row by database
 * triggers, and reads that history back for display, undo and restore. In a file database each
 * trigger is plain SQL that changesSql and entryInsert build per column. On the server a single
 * plpgsql function compares the old and new rows as jsonb. Both read login and command kind from
 * writer row 1 when it exists and fall back to the plain kind otherwise. Reading goes through
 * entries(), which turns the stored JSON into Entry lists via changesOf and fromJson; stateBefore
 * and bringBack rebuild cards from the before values. create() must have run before anything is
 * recorded, and pause/resume bracket bulk copies.
 */
#include "store/cardhistory.h"

#include "common/kiverror.h"
#include "store/cardwriter.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "store/sqlvalue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace CardHistory {

namespace {

// Column of tblOrg holding how many days of history to keep: create() adds it and
// removeOlderEntries() reads it.
const QString KeepDaysColumn = QStringLiteral("History_Days");

// The columns whose changes are recorded: every card column (the change
// marker is the trigger's own bookkeeping, not a change of the card).
const QStringList &recordedColumns()
{
    return Schema::cardColumns();
}

// A JSON object {column: [before, after]} of the columns for which keep
// holds, built in SQL from the trigger's OLD and NEW rows (either may be
// missing: an insert has no OLD, a delete no NEW).
QString changesSql(const QString &before, const QString &after, const QString &keep)
{
    // Each column becomes one SELECT yielding a (Col, Val) row only when keep holds, and the UNION
    // ALL of them is folded into one JSON object. In keep, %was and %is stand for the column's old
    // and new expressions, so for Kiv_Start "%was IS NOT %is" becomes "OLD.Kiv_Start IS NOT
    // NEW.Kiv_Start". An empty row name makes that side NULL.
    QStringList pieces;
    // JSON holds no BLOB (another program may write one): it is kept as its
    // hex digits.
    const auto jsonable = [](const QString &value) {
        // A blob thus reads back as a string of 'x' followed by its hex digits, not as bytes.
        return QStringLiteral("CASE typeof(%1) WHEN 'blob' THEN 'x' || hex(%1) ELSE %1 END").arg(value);
    };
    for (const QString &column : recordedColumns()) {
        const QString was = before.isEmpty() ? QStringLiteral("NULL") : before + QLatin1Char('.') + column;
        const QString is = after.isEmpty() ? QStringLiteral("NULL") : after + QLatin1Char('.') + column;
        pieces << QStringLiteral("SELECT '%1' AS Col, json_array(%2, %3) AS Val WHERE %4")
                      .arg(column, jsonable(was), jsonable(is),
                           QString(keep).replace(QStringLiteral("%was"), was).replace(QStringLiteral("%is"), is));
    }
    // json(Val) embeds the array as JSON; without it json_group_object would store the array as a
    // quoted string.
    return QStringLiteral("(SELECT json_group_object(Col, json(Val)) FROM (%1))").arg(pieces.join(QStringLiteral(" UNION ALL ")));
}

// One INSERT … SELECT. The one-row subquery c carries the changes and is left-joined to writer row
// 1, so a missing writer row still yields a row, with a NULL login and plainKind. condition
// decides whether any entry is written at all.
QString entryInsert(const QString &ref, const QString &plainKind, const QString &changes, const QString &condition)
{
    const QString Now = SqlDialect::file().nowUtc(true);
    return QStringLiteral("INSERT INTO %1 (Kiv_Ref, Changed_At, Changed_By, Change_Kind, Changes)"
                          " SELECT %2, %3, w.Login, coalesce(w.Kind, '%4'), c.Changes"
                          " FROM (SELECT %5 AS Changes) AS c LEFT JOIN %6 AS w ON w.Writer_Id = 1"
                          " WHERE %7;")
        .arg(TableName, ref, Now, plainKind, changes, WriterTable, condition);
}

// Declared ahead so objectStatements can use it before its definition.
QStringList fileTriggerStatements();

const QStringList &triggerNames()
{
    // Shared by both dialects' create, drop, pause and resume; the names must match those in the
    // CREATE TRIGGER statements.
    static const QStringList names{QStringLiteral("trgCardHistoryInsert"), QStringLiteral("trgCardHistoryUpdate"),
                                   QStringLiteral("trgCardHistoryDelete")};
    return names;
}


// On the server one trigger function records every change: the rows as
// JSON, the columns that differ compared as JSON values.
QStringList serverTriggerStatements()
{
    // Each pair is the key to_jsonb produces (PostgreSQL folds unquoted names to lower case) and
    // the table's spelling for the entry: Kiv_Ref gives ['kiv_ref','Kiv_Ref'].
    QStringList pairs;
    for (const QString &column : recordedColumns())
        pairs << QStringLiteral("['%1','%2']").arg(column.toLower(), column);
    // A side that is missing reads as JSON null, so an insert records [null, value] for each
    // column that has a value, and a delete records [value, null]. An update whose columns are all
    // unchanged writes no entry. The writer row's kind, when set, replaces the plain kind.
    return {
        QStringLiteral(
            "CREATE FUNCTION kivcards_card_history() RETURNS trigger LANGUAGE plpgsql AS $$"
            " DECLARE v_was jsonb := '{}'; v_is jsonb := '{}'; v_changes jsonb := '{}'; v_pair text[];"
            " v_a jsonb; v_b jsonb; v_ref integer; v_login text; v_kind text; v_written_as text;"
            " BEGIN"
            " IF TG_OP <> 'INSERT' THEN v_was := to_jsonb(OLD); v_ref := OLD.Kiv_Ref; END IF;"
            " IF TG_OP <> 'DELETE' THEN v_is := to_jsonb(NEW); v_ref := NEW.Kiv_Ref; END IF;"
            " FOREACH v_pair SLICE 1 IN ARRAY ARRAY[%1] LOOP"
            "  v_a := coalesce(v_was -> v_pair[1], 'null'); v_b := coalesce(v_is -> v_pair[1], 'null');"
            "  IF v_a IS DISTINCT FROM v_b THEN"
            "   v_changes := v_changes || jsonb_build_object(v_pair[2], jsonb_build_array(v_a, v_b));"
            "  END IF;"
            " END LOOP;"
            // A BEFORE DELETE trigger that returns no row would stop the delete.
            " IF v_changes = '{}' THEN RETURN coalesce(NEW, OLD); END IF;"
            " v_kind := CASE TG_OP WHEN 'INSERT' THEN '%2' WHEN 'DELETE' THEN '%3' ELSE '%4' END;"
            " SELECT w.Login, w.Kind INTO v_login, v_written_as FROM %5 AS w WHERE w.Writer_Id = 1;"
            " v_kind := coalesce(v_written_as, v_kind);"
            " INSERT INTO %6 (Kiv_Ref, Changed_At, Changed_By, Change_Kind, Changes)"
            " VALUES (v_ref, %7, v_login, v_kind, v_changes::text);"
            " RETURN coalesce(NEW, OLD); END $$")
            .arg(pairs.join(QLatin1Char(',')), Kind::Insert, Kind::Delete, Kind::Update, WriterTable, TableName,
                 SqlDialect::server().nowUtc(true)),
        QStringLiteral("CREATE TRIGGER trgCardHistoryInsert AFTER INSERT ON tblKivCards"
                       " FOR EACH ROW EXECUTE FUNCTION kivcards_card_history()"),
        QStringLiteral("CREATE TRIGGER trgCardHistoryUpdate AFTER UPDATE ON tblKivCards"
                       " FOR EACH ROW EXECUTE FUNCTION kivcards_card_history()"),
        QStringLiteral("CREATE TRIGGER trgCardHistoryDelete BEFORE DELETE ON tblKivCards"
                       " FOR EACH ROW EXECUTE FUNCTION kivcards_card_history()"),
    };
}

// The (Kiv_Ref, History_Id) index matches forCard's per-card ordering by id, and the Changed_At
// index matches since() and removeOlderEntries().
QStringList tableStatements(const SqlDialect &dialect)
{
    return {
        QStringLiteral("CREATE TABLE %1 (History_Id %2, Kiv_Ref INTEGER NOT NULL,"
                       " Changed_At TEXT NOT NULL, Changed_By TEXT, Change_Kind TEXT NOT NULL, Changes TEXT NOT NULL)")
            .arg(TableName, dialect.autoKey()),
        QStringLiteral("CREATE INDEX idxCardHistoryRef ON %1 (Kiv_Ref, History_Id)").arg(TableName),
        QStringLiteral("CREATE INDEX idxCardHistoryTime ON %1 (Changed_At)").arg(TableName),
        QStringLiteral("CREATE TABLE %1 (Writer_Id INTEGER PRIMARY KEY, Login TEXT, Kind TEXT)").arg(WriterTable),
    };
}

// Same tables for both dialects; only the triggers differ.
QStringList objectStatements(const SqlDialect &dialect)
{
    if (dialect.isServer())
        return tableStatements(dialect) + serverTriggerStatements();
    return tableStatements(dialect) + fileTriggerStatements();
}

QStringList fileTriggerStatements()
{
    // IS NOT treats two NULLs as equal, so a column that stays empty is not recorded as a change.
    const QString updateChanges = changesSql(QStringLiteral("OLD"), QStringLiteral("NEW"), QStringLiteral("%was IS NOT %is"));
    // Insert keeps only columns with a value and delete only columns that had one; their condition
    // "1" always writes an entry. The update's condition skips updates that changed no recorded
    // column.
    return {
        QStringLiteral("CREATE TRIGGER trgCardHistoryInsert AFTER INSERT ON tblKivCards BEGIN %1 END")
            .arg(entryInsert(QStringLiteral("NEW.Kiv_Ref"), Kind::Insert,
                             changesSql({}, QStringLiteral("NEW"), QStringLiteral("%is IS NOT NULL")),
                             QStringLiteral("1"))),
        // The change marker's own update changes no recorded column: no entry.
        QStringLiteral("CREATE TRIGGER trgCardHistoryUpdate AFTER UPDATE ON tblKivCards BEGIN %1 END")
            .arg(entryInsert(QStringLiteral("NEW.Kiv_Ref"), Kind::Update, updateChanges,
                             QStringLiteral("c.Changes IS NOT NULL AND c.Changes <> '{}'"))),
        QStringLiteral("CREATE TRIGGER trgCardHistoryDelete BEFORE DELETE ON tblKivCards BEGIN %1 END")
            .arg(entryInsert(QStringLiteral("OLD.Kiv_Ref"), Kind::Delete,
                             changesSql(QStringLiteral("OLD"), {}, QStringLiteral("%was IS NOT NULL")),
                             QStringLiteral("1"))),
    };
}

QVariant fromJson(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return {};
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        const qint64 whole = qint64(number);
        return double(whole) == number ? QVariant(whole) : QVariant(number);
    }
    if (value.isBool())
        return qint64(value.toBool() ? 1 : 0);
    return value.toVariant();
}

// Text that does not parse as a JSON object yields an empty list. Keys that are not card columns
// are skipped. A missing array element reads as undefined and comes back null.
QList<ColumnChange> changesOf(const QString &json)
{
    QList<ColumnChange> changes;
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    // In the table's order, whatever order the JSON keeps.
    for (const QString &column : recordedColumns()) {
        const auto found = object.constFind(column);
        if (found == object.constEnd())
            continue;
        const QJsonArray pair = found->toArray();
        changes.append({column, fromJson(pair.at(0)), fromJson(pair.at(1))});
    }
    return changes;
}

enum class Order { NewestFirst, OldestFirst };

// where and tail are spliced into the SQL text, and values bind the ? placeholders in where.
// Ordering is by History_Id, that is in the order recorded, not by Changed_At.
QList<Entry> entries(ProjectDatabase &db, const QString &where, const QVariantList &values, const QString &tail = {},
                     Order order = Order::NewestFirst)
{
    QList<Entry> list;
    QSqlQuery query = db.exec(QStringLiteral("SELECT History_Id, Kiv_Ref, Changed_At, Changed_By, Change_Kind, Changes"
                                             " FROM %1 WHERE %2 ORDER BY History_Id %3 %4")
                                  .arg(TableName, where,
                                       order == Order::NewestFirst ? QStringLiteral("DESC") : QStringLiteral("ASC"),
                                       tail),
                              values);
    while (query.next()) {
        Entry entry;
        entry.id = query.value(0).toLongLong();
        entry.ref = query.value(1).toLongLong();
        entry.at = QDateTime::fromString(query.value(2).toString(), Qt::ISODateWithMs);
        // The stored text is the database's UTC clock, so the parsed time is marked UTC rather
        // than local.
        entry.at.setTimeSpec(Qt::UTC);
        entry.login = SqlValue::text(query.value(3));
        entry.kind = query.value(4).toString();
        entry.changes = changesOf(query.value(5).toString());
        list << entry;
    }
    return list;
}

QString shown(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("(empty)") : value.toString();
}

}  // namespace

// Linear search. The pointer points into this entry's changes and is valid only while the entry
// and its list stay unchanged.
const ColumnChange *Entry::change(const QString &column) const
{
    for (const ColumnChange &each : changes)
        if (each.column == column)
            return &each;
    return nullptr;
}

bool isPresent(ProjectDatabase &db)
{
    // Both the table and the update trigger must exist. In a file database pauseRecording drops
    // the triggers, so this reads false while recording is paused.
    return db.tableExists(TableName) && db.triggerExists(QStringLiteral("trgCardHistoryUpdate"));
}

void drop(ProjectDatabase &db)
{
    for (const QString &name : triggerNames())
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1%2")
                    .arg(name, db.isServer() ? QStringLiteral(" ON tblKivCards") : QString()));
    if (db.isServer())
        db.exec(QStringLiteral("DROP FUNCTION IF EXISTS kivcards_card_history()"));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(WriterTable));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(TableName));
}

bool create(ProjectDatabase &db)
{
    // Anything left over, such as a table without its triggers, is dropped first and then made
    // again empty, losing its entries.
    if (isPresent(db))
        return false;
    drop(db);
    for (const QString &statement : objectStatements(db.dialect()))
        db.exec(statement);
    // Added only when missing, with DefaultKeepDays as the value for existing rows.
    if (!db.columns(QStringLiteral("tblOrg")).contains(KeepDaysColumn, Qt::CaseInsensitive))
        db.exec(QStringLiteral("ALTER TABLE tblOrg ADD COLUMN %1 INTEGER NOT NULL DEFAULT %2")
                    .arg(KeepDaysColumn)
                    .arg(DefaultKeepDays));
    return true;
}

void pauseRecording(ProjectDatabase &db)
{
    // The server disables its triggers and keeps the function. The file database has no disable,
    // so its triggers are dropped here and rebuilt by resumeRecording.
    if (db.isServer()) {
        for (const QString &name : triggerNames())
            db.exec(QStringLiteral("ALTER TABLE tblKivCards DISABLE TRIGGER %1").arg(name));
        return;
    }
    for (const QString &name : triggerNames())
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
}

void resumeRecording(ProjectDatabase &db)
{
    if (db.isServer()) {
        for (const QString &name : triggerNames())
            db.exec(QStringLiteral("ALTER TABLE tblKivCards ENABLE TRIGGER %1").arg(name));
        return;
    }
    for (const QString &statement : fileTriggerStatements())
        db.exec(statement);
}

bool recordWriter(ProjectDatabase &db, const QString &login, const QString &kind)
{
    // Nothing is written to a project without the writer table.
    if (!db.tableExists(WriterTable))
        return false;  // a project of an earlier version read as it is
    // Always row 1, the row the triggers join on. An empty login or kind is stored as NULL, so the
    // triggers' coalesce falls back to the plain kind.
    db.exec(db.dialect().upsert(WriterTable, {QStringLiteral("Writer_Id"), QStringLiteral("Login"), QStringLiteral("Kind")},
                                {QStringLiteral("Writer_Id")}),
            {1, login.isEmpty() ? QVariant() : QVariant(login), kind.isEmpty() ? QVariant() : QVariant(kind)});
    return true;
}

void forgetWriter(ProjectDatabase &db)
{
    // Clears every row; changes after this are recorded without a login, under the plain kind.
    db.exec(QStringLiteral("DELETE FROM %1").arg(WriterTable));
}

QList<Entry> forCard(ProjectDatabase &db, qint64 ref, int limit)
{
    if (!db.tableExists(TableName))
        return {};
    // A limit of 0 or less adds no LIMIT and returns every entry.
    return entries(db, QStringLiteral("Kiv_Ref = ?"), {ref},
                   limit > 0 ? QStringLiteral("LIMIT %1").arg(limit) : QString());
}

QList<Entry> after(ProjectDatabase &db, qint64 afterId)
{
    if (!db.tableExists(TableName))
        return {};
    // Oldest first, so a caller holding lastId() can follow new entries in the order they were
    // made.
    return entries(db, QStringLiteral("History_Id > ?"), {afterId}, {}, Order::OldestFirst);
}

qint64 lastId(ProjectDatabase &db)
{
    if (!db.tableExists(TableName))
        return 0;
    // coalesce gives 0 for an empty table, and after(0) then returns every entry.
    return db.scalar(QStringLiteral("SELECT coalesce(max(History_Id), 0) FROM %1").arg(TableName)).toLongLong();
}

QList<Entry> since(ProjectDatabase &db, const QDate &day, const QString &login)
{
    if (!db.tableExists(TableName))
        return {};
    // The local day's start, in the UTC the entries are stamped with.
    const QString from = QDateTime(day, QTime(0, 0)).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (login.isEmpty())
        return entries(db, QStringLiteral("Changed_At >= ?"), {from});
    return entries(db,
                   QStringLiteral("Changed_At >= ? AND ")
                       + db.dialect().equalsNoCase(QStringLiteral("Changed_By"), QStringLiteral("?")),
                   {from, login});
}

QList<Entry> deletedCards(ProjectDatabase &db)
{
    if (!db.tableExists(TableName))
        return {};
    // The last entry of each card that is no longer there, when it is a delete.
    const bool server = db.isServer();
    // Element 0 and element 1 of the Kiv_Ref pair as SQL values; a JSON null gives SQL NULL, and
    // so does an entry that did not change Kiv_Ref.
    const QString refBefore = server ? QStringLiteral("(Changes::jsonb -> 'Kiv_Ref' ->> 0)")
                                     : QStringLiteral("json_extract(Changes, '$.Kiv_Ref[0]')");
    const QString refAfter = server ? QStringLiteral("(Changes::jsonb -> 'Kiv_Ref' ->> 1)")
                                    : QStringLiteral("json_extract(Changes, '$.Kiv_Ref[1]')");
    // Keeps, for each reference with no row in tblKivCards, the newest entry, and only when it
    // took Kiv_Ref from a value to nothing and its kind is not a transfer. QString::arg fills the
    // lowest placeholder first: %1 the table, %2 Transfer, %3 and %4 the two extracts.
    return entries(db,
                   QStringLiteral("History_Id IN (SELECT max(History_Id) FROM %1 h WHERE NOT EXISTS"
                                  " (SELECT 1 FROM tblKivCards k WHERE k.Kiv_Ref = h.Kiv_Ref) GROUP BY Kiv_Ref)"
                                  " AND %3 IS NOT NULL AND %4 IS NULL AND Change_Kind <> '%2'")
                       .arg(TableName, Kind::Transfer, refBefore, refAfter),
                   {});
}

QString whoText(const Entry &entry)
{
    // An empty login means the trigger found no writer row.
    return entry.login.isEmpty() ? QStringLiteral("another program") : entry.login;
}

QString describe(const Entry &entry)
{
    // Only a Kiv_Ref change decides new or deleted: [null, 12] is a new card and [12, null] a
    // deleted one. Otherwise, a change of panel 3→5 plus a start change gives "moved from panel 3
    // to panel 5, a → b", followed by each other column as "col: before → after", joined by "; ".
    const ColumnChange *ref = entry.change(QStringLiteral("Kiv_Ref"));
    const bool created = ref && ref->before.isNull();
    const bool deleted = ref && ref->after.isNull() && !ref->before.isNull();
    if (created)
        return QStringLiteral("new card");
    if (deleted)
        return QStringLiteral("deleted");
    QStringList parts;
    const ColumnChange *panel = entry.change(QStringLiteral("Owning_Panel"));
    const ColumnChange *start = entry.change(QStringLiteral("Kiv_Start"));
    if (panel || start) {
        QString moved = QStringLiteral("moved");
        if (panel)
            moved += QStringLiteral(" from panel %1 to panel %2").arg(shown(panel->before), shown(panel->after));
        if (start)
            moved += (panel ? QStringLiteral(", ") : QStringLiteral(" ")) + shown(start->before)
                     + QStringLiteral(" → ") + shown(start->after);
        parts << moved;
    }
    for (const ColumnChange &change : entry.changes) {
        if (change.column == QStringLiteral("Owning_Panel") || change.column == QStringLiteral("Kiv_Start"))
            continue;
        parts << QStringLiteral("%1: %2 → %3").arg(change.column, shown(change.before), shown(change.after));
    }
    return parts.join(QStringLiteral("; "));
}

QList<ColumnChange> stateBefore(ProjectDatabase &db, qint64 ref, qint64 entryId)
{
    // The entries come newest first, and the walk starts from the card's row now. For entries 9, 7
    // and 4 with entryId 7, it applies entry 9's before values, then entry 7's, and stops. Columns
    // that none of these touched keep their current value. An id that is not one of this card's
    // entries gives an empty list.
    const QList<Entry> all = forCard(db, ref);
    bool found = false;
    for (const Entry &entry : all)
        found = found || entry.id == entryId;
    if (!found)
        return {};
    // The card now (nothing when it was deleted since).
    QMap<QString, QVariant> state;
    // When the card is gone, the state starts empty, so columns that no later change recorded come
    // out null.
    if (const auto row = db.first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}))
        for (const QString &column : recordedColumns())
            state.insert(column, row->value(column));
    // Back through every change down to entryId: each column as it was before.
    for (const Entry &entry : all) {
        for (const ColumnChange &change : entry.changes)
            state.insert(change.column, change.before);
        if (entry.id == entryId)
            break;
    }
    QList<ColumnChange> columns;
    for (const QString &column : recordedColumns())
        columns.append({column, state.value(column), {}});
    return columns;
}

void bringBack(ProjectDatabase &db, const Entry &deleted)
{
    // Kiv_Ref is left out because insertWithRef sets it from deleted.ref.
    CardColumns columns;
    for (const ColumnChange &change : deleted.changes)
        if (change.column != QStringLiteral("Kiv_Ref"))
            columns.append({change.column, change.before});
    CardWriter writer(db, Kind::Restore);
    if (db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards WHERE Kiv_Ref = ?"), {deleted.ref}).toInt() > 0)
        throw KivError(ErrorNumber::ValueRejected,
                       QStringLiteral("KivCard %1 is in the project again; it was not brought back.").arg(deleted.ref),
                       QStringLiteral("KivCards"));
    writer.insertWithRef(deleted.ref, columns);
    writer.commit();
}

int removeOlderEntries(ProjectDatabase &db)
{
    if (!db.tableExists(TableName))
        return 0;
    // The setting is read from the first tblOrg row by Org_Id. A missing column, a NULL, or a
    // value of 0 or less falls back to DefaultKeepDays.
    const QVariant keep = db.columns(QStringLiteral("tblOrg")).contains(KeepDaysColumn, Qt::CaseInsensitive)
                              ? db.scalar(QStringLiteral("SELECT %1 FROM tblOrg ORDER BY Org_Id LIMIT 1").arg(KeepDaysColumn))
                              : QVariant();
    const int days = keep.isValid() && keep.toInt() > 0 ? keep.toInt() : DefaultKeepDays;
    Transaction transaction(db);
    // The cutoff is the dialect's UTC clock moved back by days × 86400 seconds, for example
    // −2592000 for 30 days. Entries stamped before it are removed.
    const int removed = db.exec(QStringLiteral("DELETE FROM %1 WHERE Changed_At < %2")
                                    .arg(TableName, db.dialect().nowUtc(true, -days * 86400)))
                            .numRowsAffected();
    transaction.commit();
    return removed;
}

}  // namespace CardHistory
