#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What one run of kivcards-cli gave back.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QJsonObject json() const;
};

// Runs the real kivcards-cli (from KIVCARDS_BIN_DIR) with a home and
// configuration folder of its own, so the tester's own settings play no part.
class CliRunner {
public:
    CliRunner();

    // A run that takes longer than timeoutMs ends the test program.
    CliRun run(const QStringList &arguments, const QString &workingDirectory = {}, int timeoutMs = 120'000) const;

    // An environment variable of every later run; a null value removes it.
    void setEnvironment(const QString &name, const QString &value) { m_environment.insert(name, value); }
    // Makes login a user of the runner's workstation through "kivcards-cli
    // user add" (the first as the first-time set-up, later ones added by the
    // first), and has later runs sign on with its password. Returns the
    // arguments "--user", login.
    QStringList addUser(const QString &login, const QString &password, const QString &rights = QStringLiteral("full"));

    // A file in the runner's own temporary folder.
    QString file(const QString &name) const { return m_home.filePath(name); }
    QString configFolder() const;
    // The settings file the program keeps for the user running it.
    QString userSettingsFile() const;

private:
    QTemporaryDir m_home;
    QMap<QString, QString> m_environment;
    QString m_firstUser;
    QString m_firstPassword;
};
