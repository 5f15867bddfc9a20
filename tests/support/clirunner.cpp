#include "support/clirunner.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

QJsonObject CliRun::json() const { return QJsonDocument::fromJson(out).object(); }

CliRunner::CliRunner() { QDir(m_home.path()).mkpath(QStringLiteral(".config")); }

CliRun CliRunner::run(const QStringList &arguments, const QString &workingDirectory) const
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
    process.setProcessEnvironment(environment);
    process.start(QDir(qEnvironmentVariable("KIVCARDS_BIN_DIR")).filePath(QStringLiteral("kivcards-cli")), arguments);
    if (!process.waitForFinished(120000))
        qFatal("kivcards-cli did not finish: %s", qPrintable(arguments.join(QLatin1Char(' '))));
    CliRun result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString CliRunner::configFolder() const { return QDir(m_home.path()).filePath(QStringLiteral(".config")); }

QString CliRunner::userSettingsFile() const
{
    return QDir(configFolder()).filePath(QStringLiteral("KivCards/KivCards.ini"));
}
