#pragma once

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL server of a test's own (scripts/pg-test-server.sh), for what
// the test run's shared server must not go through: being stopped at once,
// as a crash or a restart would, and started again. Stopped and removed when
// this goes.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    bool isRunning() const { return m_running; }
    // What the script said when it failed.
    const QString &error() const { return m_error; }

    // Makes an empty database; its URI, or empty on failure.
    QString newDatabase(const QString &name);

    // pg_ctl stop -m immediate, keeping the cluster; and the start again.
    bool halt();
    bool resume();

    // A login that must give its password (the server's other logins need
    // none): a superuser role of that name and password.
    bool addPasswordLogin(const QString &role, const QString &password);

private:
    bool script(const QString &command);
    // The URI of the server's "postgres" database.
    QString adminUri();
    // Runs statements as the superuser on "postgres"; the first failure
    // stops (error() says why). The last statement's first value goes to
    // value when asked.
    bool admin(const QStringList &statements, QString *value = nullptr);

    QTemporaryDir m_dir;
    bool m_running = false;
    QString m_error;
};
