/*
 * Runs kivcards-cli as a child process against a temporary home folder of the runner's own and
 * hands back its exit code and captured output. Every run() starts from the test program's
 * environment, points HOME and XDG_CONFIG_HOME into that folder, and then applies m_environment,
 * so a value set through setEnvironment outranks even those two. addUser() drives "user add" and
 * remembers the first user added, because every later user is added while signed on as that first
 * user. CliRun::json() reads the captured standard output as one JSON object.
 */
#include "support/clirunner.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

// Output that is not a JSON object gives an empty object rather than an error.
QJsonObject CliRun::json() const { return QJsonDocument::fromJson(out).object(); }

CliRunner::CliRunner()
{
    // Made before any run, so the XDG_CONFIG_HOME handed to the program already exists.
    QDir(m_home.path()).mkpath(QStringLiteral(".config"));
    // The tester's own passwords play no part either.
    setEnvironment(QStringLiteral("KIVCARDS_PASSWORD"), QString());
    setEnvironment(QStringLiteral("KIVCARDS_NEW_PASSWORD"), QString());
}

CliRun CliRunner::run(const QStringList &arguments, const QString &workingDirectory, int timeoutMs) const
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // The order matters: the overrides come last, and a null value removes a variable even if the
    // system environment or the lines above set it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
    for (auto each = m_environment.cbegin(); each != m_environment.cend(); ++each) {
        // Only a null QString removes the variable; QString("") is not null and sets it to an
        // empty value.
        if (each.value().isNull())
            environment.remove(each.key());
        else
            environment.insert(each.key(), each.value());
    }
    process.setProcessEnvironment(environment);
    // The program's folder is read from the test program's own environment, not from the overrides
    // given to the child.
    process.start(QDir(qEnvironmentVariable("KIVCARDS_BIN_DIR")).filePath(QStringLiteral("kivcards-cli")), arguments);
    // qFatal ends the whole test program, printing the arguments of the run that hung.
    if (!process.waitForFinished(timeoutMs))
        qFatal("kivcards-cli did not finish: %s", qPrintable(arguments.join(QLatin1Char(' '))));
    CliRun result;
    // A crash gives -1, so an exit code of 0 always means a normal exit that reported success.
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

QStringList CliRunner::addUser(const QString &login, const QString &password, const QString &rights)
{
    QStringList arguments{QStringLiteral("user"), QStringLiteral("add"), login, QStringLiteral("--rights"), rights};
    // With no user yet, the first-time set-up takes the new user's own password from
    // KIVCARDS_PASSWORD. Later users are added while signed on as the first user, with the new
    // password in KIVCARDS_NEW_PASSWORD. Example: after addUser("ann", "a1"), addUser("bob", "b2")
    // runs "user add bob --rights full --user ann" with KIVCARDS_PASSWORD=a1 and
    // KIVCARDS_NEW_PASSWORD=b2.
    if (m_firstUser.isEmpty()) {
        setEnvironment(QStringLiteral("KIVCARDS_PASSWORD"), password);
    } else {
        arguments << QStringLiteral("--user") << m_firstUser;
        setEnvironment(QStringLiteral("KIVCARDS_PASSWORD"), m_firstPassword);
        setEnvironment(QStringLiteral("KIVCARDS_NEW_PASSWORD"), password);
    }
    const CliRun added = run(arguments);
    if (added.exitCode != 0)
        qFatal("kivcards-cli user add %s failed: %s", qPrintable(login), added.err.constData());
    // Only the first successful addition is remembered; it signs on for every later one.
    if (m_firstUser.isEmpty()) {
        m_firstUser = login;
        m_firstPassword = password;
    }
    // The new password is removed again and the added user's own password is set, so later runs
    // that pass the returned "--user login" sign on as that user.
    setEnvironment(QStringLiteral("KIVCARDS_NEW_PASSWORD"), QString());
    setEnvironment(QStringLiteral("KIVCARDS_PASSWORD"), password);
    return {QStringLiteral("--user"), login};
}
