#pragma once

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL server of a test's own, for the tests that stop and start a
// server: the run's shared server (TestServer) must stay up for the test
// programs running beside them. Made by scripts/pg-test-server.sh start in
// a temporary folder (a few seconds), stopped and removed at the end.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    bool isRunning() const { return m_error.isEmpty(); }
    // Why it is not running, or why the last newDatabase() failed.
    const QString &error() const { return m_error; }

    // The folder the script recorded the server in (kivcards-cli soak
    // --server-data takes it).
    QString recordFolder() const { return m_folder.path(); }
    // The URI of a database of this server.
    QString uri(const QString &database) const;
    // Makes an empty database; its URI, or empty (error() says why).
    QString newDatabase(const QString &name);
    // Runs one statement on the server's own "postgres" database; the first
    // value of its first row goes to value when asked.
    bool exec(const QString &sql, QString *value = nullptr);

    // pg_ctl stop -m immediate (as a crash or a restart does), keeping the
    // cluster; and the start again.
    bool halt();
    bool resume();

    // A login that must give its password (the server's other logins need
    // none): a superuser role of that name and password.
    bool addPasswordLogin(const QString &role, const QString &password);

private:
    bool script(const QString &command);

    QTemporaryDir m_folder;
    QString m_socketDir;
    QString m_port;
    QString m_user;
    QString m_error;
};
