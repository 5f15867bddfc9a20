#pragma once

#include "common/kiverror.h"
#include "store/fileidentity.h"
#include "store/sqldialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The one shared connection to the open project: an SQLite file or, when the
// path is a postgresql:// URI, a database on a PostgreSQL server (what
// differs between the two is the dialect's). It opens lazily on
// first use, and the error report replaces it with a fresh unopened one after
// an unexpected error. All SQL goes through exec()/first() with bound values;
// errors come out as KivError with the program's numbers.
//
// Several users share one project file, so the connection uses SQLite's
// rollback journal (which works on shared network folders, unlike WAL), a
// busy timeout, and BEGIN IMMEDIATE for writes (see Transaction). On the
// server every write transaction takes one advisory lock first, so writers
// follow each other there too.
class ProjectDatabase {
public:
    explicit ProjectDatabase(QString path = {});
    ~ProjectDatabase();
    ProjectDatabase(const ProjectDatabase &) = delete;
    ProjectDatabase &operator=(const ProjectDatabase &) = delete;

    void setPath(const QString &path);
    // The project's location: a file path or a server URI (which may hold a
    // password: show displayName() instead).
    const QString &path() const { return m_path; }
    // The location as it may be shown and remembered: the native file path,
    // or the server URI without any password.
    QString displayName() const;
    const SqlDialect &dialect() const { return *m_dialect; }
    bool isServer() const { return m_dialect->isServer(); }

    // Read-only opening. A project whose file or folder this user cannot
    // write opens read-only by itself; commands that only read ask for it so
    // that the file stays exactly as it was (its journal mode included).
    // Takes effect at the next opening. A WAL-mode file (left so by another
    // tool) that no one has open, with no -wal or -shm file beside it, is then
    // opened immutable: a reader of a WAL file would otherwise leave those
    // two files behind.
    // A reason, when given, is what the error of a refused write says
    // instead of the file or folder that cannot be written.
    void setReadOnly(bool readOnly, const QString &reason = {})
    {
        m_readOnlyRequested = readOnly;
        m_readOnlyReason = readOnly ? reason : QString();
    }
    // A WAL-mode file with neither side file: every committed change is in
    // the file itself.
    static bool isSettledWalFile(const QString &path);
    // Whether the connection is (or, when closed, will be) read-only.
    bool isReadOnly() const;
    // Whether this process may change the file at path: the file and its
    // folder (where the rollback journal is made) can both be written.
    static bool canWrite(const QString &path);
    // The SQLite name that opens path as a plain file name, whatever its
    // characters (a name such as "file:x.mdb" is never read as a URI): the
    // file URI of its absolute path with the given open mode ("ro", "rw",
    // "rwc"). Connections opened with it need QSQLITE_OPEN_URI.
    static QString sqliteName(const QString &path, const QString &mode);
    // The error every write to a read-only project gives.
    KivError readOnlyError() const;

    bool isOpen() const;
    // Opens the project when it is closed; throws KivError when the file is
    // missing, unusable or not an SQLite database.
    void ensureOpen();
    // Releases the connection (before a file copy, a VACUUM ...).
    void close();
    // Throws the connection away and puts a new, unopened one in its place.
    void replace();
    // The KivCards login of the user working through this connection: the
    // card history names it beside every change written.
    void setUserLogin(const QString &login) { m_userLogin = login; }
    const QString &userLogin() const { return m_userLogin; }

    // Counts replacements, so callers and tests can tell a new connection.
    int generation() const { return m_generation; }

    // A server project whose connection went (the server restarted, the
    // network failed): a statement met error ConnectionLost, or opening
    // again could not reach the server. Cleared by the next opening that
    // succeeds. The listener hears each change from connected to lost.
    bool connectionLost() const { return m_connectionLost; }
    void setConnectionLossListener(std::function<void()> listener) { m_lossListener = std::move(listener); }
    // A test of whether the server takes a connection to the project now,
    // made on a connection of its own with what this one used (the shared
    // connection is left as it is) and never asking for a password. It holds
    // copies only, so it may run on any thread. A file project always answers.
    std::function<bool()> serverProbe() const;

    // Runs one statement with positional (?) bound values; opens lazily.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    // A statement prepared once, for bulk writes that run it many times with
    // run().
    QSqlQuery prepare(const QString &sql);
    void run(QSqlQuery &query, const QVariantList &values);
    // The key an INSERT ending in dialect().returningKey() gave its row.
    qint64 insertedKey(QSqlQuery &insert) const;
    // The first row of a query, or nothing.
    std::optional<QSqlRecord> first(const QString &sql, const QVariantList &values = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    bool tableExists(const QString &table);
    bool triggerExists(const QString &trigger);
    QStringList columns(const QString &table);
    // The names of required that table lacks (compared without regard to case).
    QStringList missingColumns(const QString &table, const QStringList &required);

    // The project's change counter (PRAGMA data_version): it changes whenever
    // another connection commits to the file. Checks first that the file at
    // the path is still the one the connection holds (see ensureSameFile).
    qint64 dataVersion();

    // Another file renamed over the open project (a backup copy restored, a
    // synchronising tool) leaves the connection writing into the old,
    // unlinked file. When the file at the path is no longer the one the
    // connection opened, the connection is replaced (the next statement
    // opens the file now at the path) and error 3043 is thrown. Every write
    // transaction checks this at its start and after its commit.
    void ensureSameFile();
    static inline const QString ReplacedText =
        QStringLiteral("The project file has been replaced by another file; KivCards will open it again.");

    QSqlDatabase handle();

    // True while a Transaction of this connection is open: no message may be
    // shown then (another user's save waits on the lock).
    bool inWriteTransaction() const { return m_openWrites > 0; }

    // How long a statement waits for another user's lock before giving up.
    static constexpr int BusyTimeoutMs = 5000;

private:
    void openConnection();
    void openServerConnection();
    KivError translated(const QSqlError &error);
    // Records a lost server connection; returns the error.
    const KivError &noted(const KivError &error);
    // A value as the server takes it where the file takes it as it is
    // (yes/no as 1/0, dates and times as the text the file stores).
    static QVariant serverValue(const QVariant &value);
    bool fileWasReplaced() const;
    KivError replacedError();

    friend class Transaction;

    QString m_path;
    QString m_connectionName;
    const SqlDialect *m_dialect;
    QString m_password;  // a server password the user typed; memory only
    int m_generation = 0;
    bool m_readOnlyRequested = false;
    QString m_readOnlyReason;
    QString m_userLogin;
    bool m_openedReadOnly = false;
    int m_openWrites = 0;
    FileIdentity m_openedFile;  // the file the open connection holds
    bool m_everConnected = false;
    bool m_connectionLost = false;
    std::function<void()> m_lossListener;
};

// Turns an error of the SQL layer into the program's error numbers. A lock
// held by another user is error 541 with ProjectLockedText; SQLite's own words go to
// the error's detail.
KivError translateSqlError(const QSqlError &error, const QString &source = QStringLiteral("KivCards Database"));

inline const QString ProjectLockedText = QStringLiteral("The project is locked by another user; try again in a moment.");

// One write transaction on the shared connection (BEGIN IMMEDIATE, so a lock
// held by another user is met at the start, not half-way through). Rolled back
// unless commit() was called.
class Transaction {
public:
    explicit Transaction(ProjectDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    // A file renamed over the project: the transaction is given up (error 3043).
    void abandonIfReplaced();

    ProjectDatabase &m_db;
    bool m_open = true;
};
