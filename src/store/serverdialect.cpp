/*
 * Supplies PostgreSQL forms of what store code asks of a dialect: case-blind comparisons through
 * lower(), UTC timestamps as text, ON CONFLICT upserts and sequence high-water marks. It also
 * answers catalog lookups in the current schema, builds the write-transaction opening and the
 * change counter with its notify triggers, and maps SQLSTATE codes to KivError. Methods without a
 * ProjectDatabase only build SQL text; the others run bound queries through it. Names are lowered
 * before catalog lookups because unquoted identifiers are stored in lower case.
 */
#include "store/serverdialect.h"

#include "store/projectdatabase.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

QString ServerDialect::equalsNoCase(const QString &left, const QString &right) const
{
    return QStringLiteral("lower(%1) = lower(%2)").arg(left, right);
}

QString ServerDialect::differsNoCase(const QString &left, const QString &right) const
{
    return QStringLiteral("lower(%1) <> lower(%2)").arg(left, right);
}

// Sorting by lower() orders case-blind, in step with equalsNoCase and differsNoCase.
QString ServerDialect::orderNoCase(const QString &expression) const
{
    return QStringLiteral("lower(%1)").arg(expression);
}

// clock_timestamp() is the moment the statement runs, not the transaction's start. The quoted T is
// copied literally by to_char, giving ISO 8601 text. For example, shiftSeconds 30 adds interval
// '30 seconds' before formatting.
QString ServerDialect::nowUtc(bool milliseconds, int shiftSeconds) const
{
    const QString format = milliseconds ? QStringLiteral("YYYY-MM-DD\"T\"HH24:MI:SS.MS")
                                        : QStringLiteral("YYYY-MM-DD\"T\"HH24:MI:SS");
    QString moment = QStringLiteral("(clock_timestamp() AT TIME ZONE 'UTC')");
    if (shiftSeconds != 0)
        moment = QStringLiteral("(%1 + interval '%2 seconds')").arg(moment, QString::number(shiftSeconds));
    return QStringLiteral("to_char(%1, '%2')").arg(moment, format);
}

// Each column gets a placeholder, and each non-key column gets an EXCLUDED assignment. For
// example, table t, columns a and b, key a gives INSERT INTO t (a, b) VALUES (?, ?) ON CONFLICT
// (a) DO UPDATE SET b = EXCLUDED.b. All-key columns give DO NOTHING. The key columns must carry a
// unique index or primary key, as ON CONFLICT requires.
QString ServerDialect::upsert(const QString &table, const QStringList &columns, const QStringList &keyColumns) const
{
    QStringList marks;
    QStringList updates;
    for (const QString &column : columns) {
        marks << QStringLiteral("?");
        if (!keyColumns.contains(column))
            updates << QStringLiteral("%1 = EXCLUDED.%1").arg(column);
    }
    const QString action =
        updates.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + updates.join(QStringLiteral(", "));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO %5")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
             keyColumns.join(QStringLiteral(", ")), action);
}

// The larger of the column's maximum (0 when empty) and the owning sequence's last value, so keys
// handed out but since deleted still count. Without a sequence row or a handed-out key, the
// maximum alone is returned.
qint64 ServerDialect::keyHighWater(ProjectDatabase &db, const QString &table, const QString &column) const
{
    const qint64 highest = db.scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(column, table)).toLongLong();
    // last_value is null until the sequence has handed out a key.
    const auto sequence = db.first(QStringLiteral("SELECT last_value FROM pg_sequences"
                                                  " WHERE schemaname || '.' || sequencename"
                                                  " = pg_get_serial_sequence(lower(?), lower(?))"),
                                   {table, column});
    if (!sequence || sequence->value(0).isNull())
        return highest;
    return std::max(highest, sequence->value(0).toLongLong());
}

// A value of 0 or less is ignored. With is_called true, the next key is value + 1; for example, 40
// makes the next insert get 41.
void ServerDialect::setKeyHighWater(ProjectDatabase &db, const QString &table, const QString &column, qint64 value) const
{
    if (value <= 0)
        return;
    db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(lower(?), lower(?)), ?, true)"), {table, column, value});
}

// relkind r, v and p accept ordinary tables, views and partitioned tables, looked up only in the
// current schema.
bool ServerDialect::tableExists(ProjectDatabase &db, const QString &table) const
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_class c"
                                    " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                                    " WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v', 'p')"
                                    " AND c.relname = lower(?)"),
                     {table})
               .toInt()
           > 0;
}

bool ServerDialect::triggerExists(ProjectDatabase &db, const QString &trigger) const
{
    // tgisinternal excludes triggers the server makes for constraints, so only triggers created by
    // name are found.
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_trigger t"
                                    " JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid"
                                    " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                                    " WHERE n.nspname = current_schema() AND NOT t.tgisinternal AND t.tgname = lower(?)"),
                     {trigger})
               .toInt()
           > 0;
}

// attnum > 0 skips system columns and attisdropped skips dropped ones; names come in the table's
// column order.
QStringList ServerDialect::columns(ProjectDatabase &db, const QString &table) const
{
    QStringList names;
    // The catalog itself: information_schema's view of it takes milliseconds,
    // and a save asks for the columns of two tables.
    QSqlQuery query = db.exec(QStringLiteral("SELECT a.attname FROM pg_catalog.pg_attribute a"
                                             " JOIN pg_catalog.pg_class c ON c.oid = a.attrelid"
                                             " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                                             " WHERE n.nspname = current_schema() AND c.relname = lower(?)"
                                             " AND c.relkind IN ('r', 'v', 'p') AND a.attnum > 0 AND NOT a.attisdropped"
                                             " ORDER BY a.attnum"),
                              {table});
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// The order matters: SET LOCAL and the transaction-level advisory lock last only inside the
// transaction BEGIN opens. The server releases the lock at commit or rollback, so no unlock
// statement is needed.
QStringList ServerDialect::beginWrite() const
{
    // One writer at a time, as on a file: a command's checks and its writes
    // see every commit before it, and another user's waiting save is met
    // at the start (error 541 after the lock timeout), not half-way through.
    // The commit is on the server's disk before it is reported done, whatever
    // the server does for others (synchronous_commit may be off there): a
    // server that stops at once afterwards still has it.
    return {QStringLiteral("BEGIN"), QStringLiteral("SET LOCAL synchronous_commit TO on"),
            QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(WriteLockKey)};
}

// Reads the single counter row; a higher value than at an earlier read shows statements on the
// watched tables since then.
qint64 ServerDialect::changeCounter(ProjectDatabase &db) const
{
    return db.scalar(QStringLiteral("SELECT Changes FROM %1 WHERE Counter_Id = 1").arg(ChangeTable)).toLongLong();
}

// Statement-level triggers fire once per statement even when no row changes, so the counter can
// grow without a changed row. Only the seven listed tables count and notify. The CREATE statements
// have no IF NOT EXISTS and fail where these objects already exist.
QStringList ServerDialect::changeCounterStatements()
{
    QStringList statements{
        QStringLiteral("CREATE TABLE %1 (Counter_Id INTEGER PRIMARY KEY, Changes BIGINT NOT NULL)").arg(ChangeTable),
        QStringLiteral("INSERT INTO %1 (Counter_Id, Changes) VALUES (1, 0)").arg(ChangeTable),
        // Counted once per statement; announced to every listening board when
        // the transaction commits (the server sends one notice per
        // transaction for equal payloads).
        QStringLiteral("CREATE FUNCTION kivcards_count_change() RETURNS trigger LANGUAGE plpgsql AS $$"
                       " BEGIN UPDATE %1 SET Changes = Changes + 1 WHERE Counter_Id = 1;"
                       " PERFORM pg_notify('%2', ''); RETURN NULL; END $$")
            .arg(ChangeTable, ChangeChannel),
    };
    for (const QString &table : {QStringLiteral("tblKivCards"), QStringLiteral("tblPanel"), QStringLiteral("tblOrg"),
                                 QStringLiteral("tblTCA"), QStringLiteral("tblFlip"), QStringLiteral("tblColours"),
                                 QStringLiteral("tblUsers")})
        statements << QStringLiteral("CREATE TRIGGER trg%1Changes AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %1"
                                     " FOR EACH STATEMENT EXECUTE FUNCTION kivcards_count_change()")
                          .arg(table);
    return statements;
}

// SQLSTATE 25006 is a write in a read-only transaction, and 42501 is a missing privilege; both
// mean this session may not write.
bool ServerDialect::isReadOnlyRefusal(const QSqlError &error) const
{
    const QString state = error.nativeErrorCode();
    return state == QStringLiteral("25006") || state == QStringLiteral("42501");
}

// Prefers the server's own message; the first double-quoted name in it, if any, fills the
// missing-table and missing-column texts.
KivError ServerDialect::translate(const QSqlError &error, const QString &source) const
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString state = error.nativeErrorCode();
    static const QRegularExpression quotedName(QStringLiteral("\"([^\"]+)\""));
    const QString name = quotedName.match(text).captured(1);
    if (state == QStringLiteral("42P01"))
        return KivError(ErrorNumber::TableMissing,
                        QStringLiteral("The project has no table or query '%1'; it may not be a KivCards project.")
                            .arg(name),
                        source);
    if (state == QStringLiteral("42703"))
        return KivError(ErrorNumber::ColumnMissing, QStringLiteral("The project has no column '%1'.").arg(name), source);
    // Lock not available (55P03), deadlock (40P01), serialization failure (40001) and query
    // cancelled (57014) are all reported as the project being locked, with the server text as
    // detail.
    if (state == QStringLiteral("55P03") || state == QStringLiteral("40P01") || state == QStringLiteral("40001")
        || state == QStringLiteral("57014"))
        return KivError(ErrorNumber::RecordLocked, ProjectLockedText, source).withDetail(text);
    // Classes 23 (integrity constraint violation) and 22 (data exception) cover any value the
    // server refuses.
    if (state.startsWith(QStringLiteral("23")) || state.startsWith(QStringLiteral("22")))
        return KivError(ErrorNumber::ValueRejected, QStringLiteral("The database refused the value: %1.").arg(text),
                        source);
    if (state == QStringLiteral("42501") || state == QStringLiteral("25006"))
        return KivError(ErrorNumber::PermissionDenied, QStringLiteral("Permission denied: %1.").arg(text), source);
    if (state == QStringLiteral("42601"))
        return KivError(ErrorNumber::SyntaxError, QStringLiteral("Syntax error: %1.").arg(text), source);
    // Class 08 (connection exception) and 57P (such as server shutdown) map to the connection-lost
    // text. So do a driver connection error and an uncoded message that speaks of the lost
    // connection.
    if (state.startsWith(QStringLiteral("08")) || state.startsWith(QStringLiteral("57P"))
        || error.type() == QSqlError::ConnectionError
        || (state.isEmpty() && (text.contains(QStringLiteral("server closed the connection"))
                                || text.contains(QStringLiteral("no connection to the server"))
                                || text.contains(QStringLiteral("connection to server")))))
        return KivError(ErrorNumber::Unspecified, ConnectionLostText, source).withDetail(text);
    // Anything else keeps the server's text, or a fixed text when there is none.
    return KivError(ErrorNumber::Unspecified, text.isEmpty() ? QStringLiteral("Unspecified database error.") : text,
                    source);
}
