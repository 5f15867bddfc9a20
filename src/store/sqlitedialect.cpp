#include "store/sqlitedialect.h"

#include "store/projectdatabase.h"
#include "store/serverdialect.h"
#include "store/projectlocation.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// SQLite's primary result codes that matter here.
enum SqliteCode {
    SqlitePerm = 3,
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteCorrupt = 11,
    SqliteCantOpen = 14,
    SqliteConstraint = 19,
    SqliteNotADb = 26,
};

// Masking keeps the primary code: an extended code of 1555 becomes 1555 & 0xFF = 19, which is
// SqliteConstraint.
int primaryCode(const QSqlError &error)
{
    // The driver reports extended result codes; the low byte is the primary one.
    return error.nativeErrorCode().toInt() & 0xFF;
}

}  // namespace

const SqlDialect &SqlDialect::file()
{
    // Built on the first call; C++ initialises a function-local static once, even when several
    // threads make that first call together.
    static const SqliteDialect dialect;
    return dialect;
}

const SqlDialect &SqlDialect::server()
{
    static const ServerDialect dialect;
    return dialect;
}

const SqlDialect &SqlDialect::of(const QString &location)
{
    return ProjectLocation::isServerUri(location) ? server() : file();
}

QString SqliteDialect::equalsNoCase(const QString &left, const QString &right) const
{
    return QStringLiteral("%1 = %2 COLLATE NOCASE").arg(left, right);
}

QString SqliteDialect::differsNoCase(const QString &left, const QString &right) const
{
    return QStringLiteral("%1 <> %2 COLLATE NOCASE").arg(left, right);
}

QString SqliteDialect::orderNoCase(const QString &expression) const
{
    return expression + QStringLiteral(" COLLATE NOCASE");
}

QString SqliteDialect::nowUtc(bool milliseconds, int shiftSeconds) const
{
    const QString format = milliseconds ? QStringLiteral("%Y-%m-%dT%H:%M:%f") : QStringLiteral("%Y-%m-%dT%H:%M:%S");
    // %f is seconds with three decimals, which gives the .zzz form. A shift of -30 yields
    // strftime('...', 'now', '-30 seconds'); a shift of zero adds no modifier.
    if (shiftSeconds == 0)
        return QStringLiteral("strftime('%1', 'now')").arg(format);
    return QStringLiteral("strftime('%1', 'now', '%2 seconds')").arg(format, QString::number(shiftSeconds));
}

// keyColumns are not needed here: INSERT OR REPLACE deletes whichever row clashes on the table's
// primary key or a unique constraint, then inserts the new one. Three columns give VALUES (?, ?,
// ?).
QString SqliteDialect::upsert(const QString &table, const QStringList &columns, const QStringList &) const
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

qint64 SqliteDialect::keyHighWater(ProjectDatabase &db, const QString &table, const QString &column) const
{
    // Takes the larger of the table's maximum and its sqlite_sequence record, which still counts
    // deleted rows. With a maximum of 7 and a seq of 10 the answer is 10; an empty table without a
    // record gives 0.
    qint64 highest = db.scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(column, table)).toLongLong();
    // SQLite makes sqlite_sequence only once an AUTOINCREMENT table exists, so its presence is
    // checked first.
    if (db.tableExists(QStringLiteral("sqlite_sequence")))
        highest = std::max(highest, db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"),
                                              {table})
                                        .toLongLong());
    return highest;
}

void SqliteDialect::setKeyHighWater(ProjectDatabase &db, const QString &table, const QString &, qint64 value) const
{
    // Only a table with AUTOINCREMENT has a row there once it has had one.
    db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"), {value, table});
    // max(seq, ?) never lowers the counter. When the update found no row, one is inserted, so a
    // table's first high-water mark is still recorded.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name = ?"), {table}).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, value});
}

// Views count too, and names match regardless of case.
bool SqliteDialect::tableExists(ProjectDatabase &db, const QString &table) const
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view')"
                                    " AND name = ? COLLATE NOCASE"),
                     {table})
               .toInt()
           > 0;
}

bool SqliteDialect::triggerExists(ProjectDatabase &db, const QString &trigger) const
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name = ? COLLATE NOCASE"),
                     {trigger})
               .toInt()
           > 0;
}

QStringList SqliteDialect::columns(ProjectDatabase &db, const QString &table) const
{
    QStringList names;
    QSqlQuery query = db.exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (query.next())
        names << query.value(0).toString();
    return names;
}

qint64 SqliteDialect::changeCounter(ProjectDatabase &db) const
{
    // data_version changes when another connection commits to the file; this connection's own
    // commits leave it unchanged.
    return db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
}

bool SqliteDialect::isReadOnlyRefusal(const QSqlError &error) const
{
    return primaryCode(error) == SqliteReadOnly;
}

KivError SqliteDialect::translate(const QSqlError &error, const QString &source) const
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const int code = primaryCode(error);

    static const QRegularExpression noTable(QStringLiteral("no such table: (\\S+)"));
    static const QRegularExpression noColumn(QStringLiteral("no such column: (\\S+)"));
    // SQLite tells missing tables and columns apart only by its message text, not by its code, so
    // these checks come before the switch. \S+ captures the name up to the first space.
    if (const auto m = noTable.match(text); m.hasMatch())
        return KivError(ErrorNumber::TableMissing,
                        QStringLiteral("The project has no table or query '%1'; it may not be a KivCards project.")
                            .arg(m.captured(1)),
                        source);
    if (const auto m = noColumn.match(text); m.hasMatch())
        return KivError(ErrorNumber::ColumnMissing,
                        QStringLiteral("The project has no column '%1'.").arg(m.captured(1)), source);

    // Busy and locked both become RecordLocked, with the fixed ProjectLockedText as the message
    // and SQLite's own text kept as detail.
    switch (code) {
    case SqliteBusy:
    case SqliteLocked:
        return KivError(ErrorNumber::RecordLocked, ProjectLockedText, source).withDetail(text);
    case SqliteConstraint:
        return KivError(ErrorNumber::ValueRejected,
                        QStringLiteral("The database refused the value: %1.").arg(text), source);
    case SqlitePerm:
    case SqliteReadOnly:
        return KivError(ErrorNumber::PermissionDenied,
                        QStringLiteral("Permission denied: %1.").arg(text), source);
    case SqliteCorrupt:
    case SqliteCantOpen:
    case SqliteNotADb:
        return KivError(ErrorNumber::Unspecified,
                        QStringLiteral("The file cannot be used as a project: %1.").arg(text), source);
    default:
        break;
    }
    // A syntax error likewise shows only in the message text.
    if (text.contains(QStringLiteral("syntax error")))
        return KivError(ErrorNumber::SyntaxError, QStringLiteral("Syntax error: %1.").arg(text), source);
    return KivError(ErrorNumber::Unspecified, text.isEmpty() ? QStringLiteral("Unspecified database error.") : text,
                    source);
}
