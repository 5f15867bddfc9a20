#pragma once

#include <QByteArray>
#include <QJsonObject>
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

    CliRun run(const QStringList &arguments, const QString &workingDirectory = {}) const;

    // A file in the runner's own temporary folder.
    QString file(const QString &name) const { return m_home.filePath(name); }
    QString configFolder() const;
    // The settings file the program keeps for the user running it.
    QString userSettingsFile() const;

private:
    QTemporaryDir m_home;
};
