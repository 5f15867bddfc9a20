/*
 * Reads query rows through SQLite's C interface on the project's native connection or, for a
 * server project, through a QSqlQuery, behind one set of accessors. The constructor prepares and
 * binds, next() moves to a row, and type(), text(), integer() and variant() read columns of that
 * row, so they need a call of next() that returned true. m_query being set is what selects the
 * server path in every member. On the SQLite path a failed prepare, bind or step becomes a
 * KivError built by NativeConnection::error.
 */
#include "store/rawrows.h"

#include "store/nativeconnection.h"
#include "store/projectdatabase.h"
#include "store/schema.h"

#include <QSqlRecord>

#include <sqlite3.h>

RawRows::RawRows(ProjectDatabase &db, const QString &sql, const QVariantList &values) : m_db(db)
{
    // A server project runs the statement at once through db.exec. m_statement stays null, and
    // every later member tests m_query to choose its path.
    if (db.isServer()) {
        m_query = std::make_unique<QSqlQuery>(db.exec(sql, values));
        return;
    }
    sqlite3 *connection = NativeConnection::of(db);
    const QByteArray text = sql.toUtf8();
    // Giving the byte length saves SQLite a scan for the terminator. If the prepare fails,
    // m_statement is left null, so fail() takes the project's connection for its error.
    const int prepared = sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &m_statement, nullptr);
    if (prepared != SQLITE_OK)
        fail(prepared);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        // SQLite numbers parameters from 1, so values[0] binds the first "?".
        const int position = i + 1;
        int bound = SQLITE_OK;
        // Nullness is tested before the type, so a null Int binds NULL and not 0.
        if (value.isNull()) {
            bound = sqlite3_bind_null(m_statement, position);
        } else {
            switch (value.typeId()) {
            // Booleans and integer kinds bind as 64-bit integers, so true binds 1.
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
                bound = sqlite3_bind_int64(m_statement, position, value.toLongLong());
                break;
            case QMetaType::Double:
                bound = sqlite3_bind_double(m_statement, position, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes now, because bytes is destroyed at
                // the end of this case, before the statement runs.
                bound = sqlite3_bind_blob64(m_statement, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                                            SQLITE_TRANSIENT);
                break;
            }
            // Every other type binds as its toString() text, encoded as UTF-8.
            default: {
                const QByteArray utf8 = value.toString().toUtf8();
                bound = sqlite3_bind_text64(m_statement, position, utf8.constData(), sqlite3_uint64(utf8.size()),
                                            SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (bound != SQLITE_OK) {
            // The error is built before the finalize, while the connection still holds the bind's
            // message.
            const KivError error = NativeConnection::error(connection, bound);
            sqlite3_finalize(m_statement);  // no destructor runs for a constructor that throws
            throw error;
        }
    }
}

RawRows::~RawRows()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

void RawRows::fail(int code) const
{
    // The connection is the statement's own when there is one; after a failed prepare it is the
    // project's native connection.
    throw NativeConnection::error(m_statement ? sqlite3_db_handle(m_statement) : NativeConnection::of(m_db), code);
}

bool RawRows::next()
{
    // The per-row UTF-8 buffers are reset to one empty entry per column, so text() can index them
    // by column. Views handed out for the previous row no longer hold their bytes.
    if (m_query) {
        m_texts.assign(size_t(columnCount()), QByteArray());
        return m_query->next();
    }
    // Only SQLITE_ROW and SQLITE_DONE count as success. Anything else, a busy lock included,
    // throws through fail(), which never returns.
    const int stepped = sqlite3_step(m_statement);
    if (stepped == SQLITE_ROW)
        return true;
    if (stepped == SQLITE_DONE)
        return false;
    fail(stepped);
}

int RawRows::columnCount() const
{
    return m_query ? m_query->record().count() : sqlite3_column_count(m_statement);
}

QString RawRows::columnName(int column) const
{
    if (m_query) {  // the server keeps names in lower case: given as the project's own
        const QString name = m_query->record().fieldName(column);
        const QString own = Schema::cardColumn(name);
        return own.isEmpty() ? name : own;
    }
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

RawRows::Type RawRows::type(int column) const
{
    // SQLite's storage-class numbers equal Type's values, so the cast needs no table.
    if (!m_query)
        return Type(sqlite3_column_type(m_statement, column));
    // On the server the class comes from the QVariant's type. For example a Double gives Float,
    // and a date falls through to Text.
    const QVariant value = m_query->value(column);
    if (value.isNull())
        return Type::Null;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool: return Type::Integer;
    case QMetaType::Double: return Type::Float;
    case QMetaType::QByteArray: return Type::Blob;
    default: return Type::Text;
    }
}

QByteArrayView RawRows::text(int column) const
{
    if (m_query) {
        // This column's buffer keeps the UTF-8 bytes alive for the returned view. It is sized by
        // next(), so a current row is needed.
        QByteArray &utf8 = m_texts.at(size_t(column));
        utf8 = m_query->value(column).toString().toUtf8();
        return utf8;
    }
    // sqlite3_column_text is called before sqlite3_column_bytes, the order SQLite needs for the
    // count to match that text form.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}

qint64 RawRows::integer(int column) const
{
    return m_query ? m_query->value(column).toLongLong() : sqlite3_column_int64(m_statement, column);
}

QVariant RawRows::variant(int column) const
{
    // A server NULL becomes a null QString-typed variant, the same shape the SQLite path gives for
    // Type::Null.
    if (m_query) {
        const QVariant value = m_query->value(column);
        return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : value;
    }
    // As the Qt driver reads a value (with its default precision policy).
    switch (type(column)) {
    // Integers come back as qlonglong and floats as double.
    case Type::Integer: return QVariant(qlonglong(integer(column)));
    case Type::Float: return QVariant(sqlite3_column_double(m_statement, column));
    case Type::Blob:
        // The blob bytes are copied into a QByteArray, so the value outlives the row.
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                          sqlite3_column_bytes(m_statement, column));
    case Type::Null: return QVariant(QMetaType::fromType<QString>());
    case Type::Text: break;
    }
    // SQLite's own reading of the bytes as UTF-16, as the driver asks for
    // it: bytes that are not UTF-8 come out as SQLite decodes them.
    const auto *utf16 = static_cast<const QChar *>(sqlite3_column_text16(m_statement, column));
    // sqlite3_column_bytes16 counts bytes, so dividing by sizeof(QChar), which is 2, gives UTF-16
    // units: 10 bytes make 5 characters.
    return QString(utf16, sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(QChar)));
}
