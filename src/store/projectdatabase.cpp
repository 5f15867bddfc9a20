#include "store/projectdatabase.h"

#include "store/outputtarget.h"
#include "store/projectlocation.h"
#include "store/serverconnection.h"
#include "store/sqldialect.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QAtomicInt connectionCounter;

QString newConnectionName()
{
    return QStringLiteral("kivcards-project-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
}

// Whether this process (its effective user) may access path as asked.
bool accessible(const QString &path, bool write)
{
#ifdef Q_OS_UNIX
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), write ? W_OK : R_OK, AT_EACCESS) == 0;
#else
    const QFileInfo info(path);
    return write ? info.isWritable() : info.isReadable();
#endif
}

}  // namespace

KivError translateSqlError(const QSqlError &error, const QString &source)
{
    return SqlDialect::file().translate(error, source);
}

ProjectDatabase::ProjectDatabase(QString path)
    : m_path(std::move(path)), m_connectionName(newConnectionName()), m_dialect(&SqlDialect::of(m_path))
{
}

ProjectDatabase::~ProjectDatabase()
{
    close();
}

void ProjectDatabase::setPath(const QString &path)
{
    if (path == m_path)
        return;
    close();
    m_path = path;
    m_dialect = &SqlDialect::of(m_path);
    m_password.clear();
    m_everConnected = false;
    m_connectionLost = false;
}

bool ProjectDatabase::canWrite(const QString &path)
{
    if (ProjectLocation::isServerUri(path))
        return true;  // the server says so once connected
    const QFileInfo info(path);
    return accessible(info.absoluteFilePath(), true) && accessible(info.absolutePath(), true);
}

bool ProjectDatabase::isSettledWalFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes 18 and 19 of the header, the write and read versions: 2 for WAL.
    const QByteArray header = file.read(20);
    if (header.size() < 20 || header.at(18) != 2 || header.at(19) != 2)
        return false;
    return !QFile::exists(path + QStringLiteral("-wal")) && !QFile::exists(path + QStringLiteral("-shm"));
}

bool ProjectDatabase::isReadOnly() const
{
    if (isOpen())
        return m_openedReadOnly;
    return m_readOnlyRequested || !canWrite(m_path);
}

QString ProjectDatabase::sqliteName(const QString &path, const QString &mode)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=") + mode);
    return url.toString(QUrl::FullyEncoded);
}

KivError ProjectDatabase::readOnlyError() const
{
    const QString reason =
        m_readOnlyReason.isEmpty() ? QStringLiteral("its file or its folder cannot be written") : m_readOnlyReason;
    return KivError(ErrorNumber::ProjectReadOnly,
                    QStringLiteral("The project %1 is open read-only: %2. Nothing was changed.")
                        .arg(displayName(), reason),
                    QStringLiteral("KivCards"));
}

bool ProjectDatabase::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

void ProjectDatabase::close()
{
    OutputTarget::projectClosed(m_connectionName);
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void ProjectDatabase::replace()
{
    close();
    m_connectionName = newConnectionName();
    ++m_generation;
}

void ProjectDatabase::ensureOpen()
{
    if (isOpen())
        return;
    // A server connection that closed inside a write transaction (the driver
    // lets go of a connection the server ended) is never opened again
    // half-way: the rest would be written outside the transaction.
    if (m_openWrites > 0)
        throw noted(KivError(ErrorNumber::ConnectionLost, ConnectionLostText, QStringLiteral("KivCards Database")));
    openConnection();
}

QSqlDatabase ProjectDatabase::handle()
{
    ensureOpen();
    return QSqlDatabase::database(m_connectionName, false);
}

QString ProjectDatabase::displayName() const
{
    return isServer() ? ProjectLocation::display(m_path) : QDir::toNativeSeparators(m_path);
}

void ProjectDatabase::openConnection()
{
    if (isServer()) {
        openServerConnection();
        return;
    }
    const QFileInfo info(m_path);
    if (m_path.isEmpty() || !info.exists())
        throw KivError(ErrorNumber::FileNotFound, QStringLiteral("File not found: %1").arg(m_path),
                       QStringLiteral("KivCards"));
    if (!accessible(info.absoluteFilePath(), false))
        throw KivError(ErrorNumber::PermissionDenied, QStringLiteral("Permission denied: %1").arg(m_path),
                       QStringLiteral("KivCards"));
    // A file this user cannot change (or whose folder cannot take the
    // journal) is opened read-only rather than refused.
    const bool readOnly = m_readOnlyRequested || !canWrite(m_path);
    const FileIdentity opening = FileIdentity::of(m_path);

    close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // mode=rw never creates a file that is not there; mode=ro never writes.
    QString name = sqliteName(m_path, readOnly ? QStringLiteral("ro") : QStringLiteral("rw"));
    if (m_readOnlyRequested && isSettledWalFile(m_path))
        name += QStringLiteral("&immutable=1");
    db.setDatabaseName(name);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open()) {
        const KivError error = translateSqlError(db.lastError());  // a lock stays error 541
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw error;
    }

    // Touch the schema first: a file that is not a database fails here,
    // before anything could be written to it.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const KivError error = translateSqlError(probe.lastError());
        probe = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        // Another user's lock is met here as anywhere; anything else means
        // the file is no database.
        if (error.number() == ErrorNumber::RecordLocked)
            throw error;
        throw KivError(ErrorNumber::Unspecified, error.description(), error.source());
    }
    probe.finish();
    m_openedReadOnly = readOnly;
    m_openedFile = opening;
    OutputTarget::projectOpened(m_connectionName, m_path, opening);
    if (readOnly)
        return;  // the file keeps its journal mode and every byte
    for (const char *pragma : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=OFF"}) {
        QSqlQuery setup(db);
        setup.exec(QString::fromLatin1(pragma));  // best effort: a read-only share keeps its mode
    }
}

void ProjectDatabase::openServerConnection()
{
    close();
    ServerConnection::Opened opened;
    try {
        opened = ServerConnection::open(m_connectionName, m_path, m_readOnlyRequested, m_password);
    } catch (const KivError &error) {
        // A project that was open and cannot be reached now has lost its
        // server; one that never opened is simply unavailable.
        if (m_everConnected)
            throw noted(error);
        throw;
    }
    m_everConnected = true;
    m_connectionLost = false;
    m_openedReadOnly = opened.readOnly;
    if (opened.readOnly && m_readOnlyReason.isEmpty())
        m_readOnlyReason = opened.readOnlyReason;
    m_openedFile = {};
}

QVariant ProjectDatabase::serverValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(value.toBool() ? 1 : 0);
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.toString());
    default:
        return value;
    }
}

QSqlQuery ProjectDatabase::exec(const QString &sql, const QVariantList &values)
{
    if (values.isEmpty() && isServer()) {
        // The server prepares only queries and data changes; everything else
        // (a transaction's BEGIN, DDL) is sent as it is.
        QSqlQuery query(handle());
        query.setForwardOnly(true);
        if (!query.exec(sql))
            throw translated(query.lastError());
        return query;
    }
    QSqlQuery query = prepare(sql);
    run(query, values);
    return query;
}

QSqlQuery ProjectDatabase::prepare(const QString &sql)
{
    QSqlQuery query(handle());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw translated(query.lastError());
    return query;
}

void ProjectDatabase::run(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, isServer() ? serverValue(values.at(i)) : values.at(i));
    if (!query.exec()) {
        if (m_openedReadOnly && m_dialect->isReadOnlyRefusal(query.lastError()))
            throw readOnlyError();
        throw translated(query.lastError());
    }
}

qint64 ProjectDatabase::insertedKey(QSqlQuery &insert) const
{
    if (isServer())
        return insert.next() ? insert.value(0).toLongLong() : 0;
    return insert.lastInsertId().toLongLong();
}

std::optional<QSqlRecord> ProjectDatabase::first(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    if (!query.next())
        return std::nullopt;
    return query.record();
}

QVariant ProjectDatabase::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    if (!query.next())
        return {};
    return query.value(0);
}

bool ProjectDatabase::tableExists(const QString &table)
{
    return m_dialect->tableExists(*this, table);
}

QStringList ProjectDatabase::missingColumns(const QString &table, const QStringList &required)
{
    const QStringList present = columns(table);
    QStringList missing;
    for (const QString &column : required)
        if (!present.contains(column, Qt::CaseInsensitive))
            missing << column;
    return missing;
}

bool ProjectDatabase::triggerExists(const QString &trigger)
{
    return m_dialect->triggerExists(*this, trigger);
}

QStringList ProjectDatabase::columns(const QString &table)
{
    return m_dialect->columns(*this, table);
}

KivError ProjectDatabase::translated(const QSqlError &error)
{
    return noted(m_dialect->translate(error, QStringLiteral("KivCards Database")));
}

const KivError &ProjectDatabase::noted(const KivError &error)
{
    if (error.number() == ErrorNumber::ConnectionLost && !m_connectionLost) {
        m_connectionLost = true;
        if (m_lossListener)
            m_lossListener();
    }
    return error;
}

std::function<bool()> ProjectDatabase::serverProbe() const
{
    if (!isServer())
        return [] { return true; };
    return [uri = m_path, password = m_password] { return ServerConnection::answers(uri, password); };
}

bool ProjectDatabase::fileWasReplaced() const
{
    return !isServer() && isOpen() && FileIdentity::of(m_path) != m_openedFile;
}

KivError ProjectDatabase::replacedError()
{
    replace();
    return KivError(ErrorNumber::ProjectReplaced, ReplacedText, QStringLiteral("KivCards"));
}

void ProjectDatabase::ensureSameFile()
{
    if (fileWasReplaced())
        throw replacedError();
}

qint64 ProjectDatabase::dataVersion()
{
    ensureSameFile();
    return m_dialect->changeCounter(*this);
}

Transaction::Transaction(ProjectDatabase &db) : m_db(db)
{
    if (m_db.isReadOnly())
        throw m_db.readOnlyError();
    const QStringList begin = m_db.dialect().beginWrite();
    m_db.exec(begin.first());
    ++m_db.m_openWrites;
    try {
        for (qsizetype i = 1; i < begin.size(); ++i)
            m_db.exec(begin.at(i));
    } catch (...) {
        m_open = false;
        --m_db.m_openWrites;
        try {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (const KivError &) {
        }
        throw;
    }
    // Replaced before or while the lock was awaited.
    abandonIfReplaced();
}

void Transaction::abandonIfReplaced()
{
    if (!m_db.fileWasReplaced())
        return;
    // The connection goes, and with it the transaction's work.
    m_open = false;
    --m_db.m_openWrites;
    throw m_db.replacedError();
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_db.exec(QStringLiteral("ROLLBACK"));
    } catch (const KivError &) {
        // The connection is gone; SQLite rolls the journal back on next open.
    }
    --m_db.m_openWrites;
}

void Transaction::commit()
{
    abandonIfReplaced();
    m_db.exec(QStringLiteral("COMMIT"));
    m_open = false;
    --m_db.m_openWrites;
    // A file renamed over the project during the commit did not get the
    // change: the write is not reported as done.
    if (m_db.fileWasReplaced())
        throw m_db.replacedError();
}
