/*
 * Reaches the raw sqlite3 handle behind the Qt SQL driver and turns SQLite result codes into the
 * program's KivError.
 */
#include "store/nativeconnection.h"

#include "store/projectdatabase.h"

#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

namespace NativeConnection {

sqlite3 *of(ProjectDatabase &db)
{
    const QVariant handle = db.handle().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw KivError(ErrorNumber::Unspecified, QStringLiteral("The project's connection is not an SQLite one."),
                       QStringLiteral("KivCards Database"));
    return *static_cast<sqlite3 *const *>(handle.constData());
}

KivError error(sqlite3 *connection, int code)
{
    // The low byte of an extended code is its primary code, so the connection's last error is used
    // only when it is of the same kind as code: code 5 with a last extended code of 517 matches,
    // and the extended code and message then come from the connection.
    const bool current = connection && (sqlite3_errcode(connection) & 0xFF) == (code & 0xFF);
    const int extended = current ? sqlite3_extended_errcode(connection) : code;
    const QString text = QString::fromUtf8(current ? sqlite3_errmsg(connection) : sqlite3_errstr(code));
    return translateSqlError(QSqlError(text, text, QSqlError::StatementError, QString::number(extended)));
}

}  // namespace NativeConnection
