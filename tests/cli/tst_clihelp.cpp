// What the two programs say about themselves, run as the real programs: the
// help kivcards-cli prints lists exactly the commands it runs, with options
// each command accepts; both print the build's version; and kivcards names
// the manual the build put beside it.
#include "support/testmain.h"
#include "support/clirunner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

QStringList lines(const QByteArray &text) { return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// The usage lines at the top of a help or usage text, without "usage: ".
QStringList usageLines(const QByteArray &text)
{
    QStringList usages;
    static const QRegularExpression usage(QStringLiteral("^(?:usage: |       )(kivcards-cli .*)$"));
    for (const QString &line : lines(text))
        if (const auto match = usage.match(line); match.hasMatch())
            usages << match.captured(1);
    return usages;
}

// Each command's name with the options its help explains, from the help's
// command list ("  kivcards-cli NAME ..." then "    --option VALUE").
QList<QPair<QString, QStringList>> documentedOptions(const QByteArray &help)
{
    QList<QPair<QString, QStringList>> commands;
    static const QRegularExpression command(QStringLiteral("^  kivcards-cli (\\S+)"));
    static const QRegularExpression option(QStringLiteral("^    --([a-z-]+)"));
    for (const QString &line : lines(help)) {
        if (const auto match = command.match(line); match.hasMatch())
            commands.append({match.captured(1), {}});
        else if (const auto match = option.match(line); match.hasMatch() && !commands.isEmpty())
            commands.last().second << match.captured(1);
    }
    return commands;
}

QByteArray runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(QDir(qEnvironmentVariable("KIVCARDS_BIN_DIR")).filePath(program), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

}  // namespace

class TestCliHelp : public QObject {
    Q_OBJECT
private slots:
    void helpListsTheCommandsTheProgramRuns();
    void everyDocumentedOptionIsAccepted();
    void bothProgramsPrintTheBuildsVersion();
    void programHelpNamesTheManualBesideIt();

private:
    CliRunner m_cli;
};

void TestCliHelp::helpListsTheCommandsTheProgramRuns()
{
    const CliRun help = m_cli.run({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // Without a command the program prints the usage of every command it
    // runs: the same lines as the help's.
    const CliRun bare = m_cli.run({});
    QCOMPARE(bare.exitCode, 2);
    const QStringList usages = usageLines(help.out);
    QVERIFY(usages.size() >= 9);
    QCOMPARE(usageLines(bare.err), usages);
    // Each usage line belongs to a command the program knows: alone it
    // quotes its own usage, not "unknown command".
    for (const QString &usage : usages) {
        const QString name = usage.section(QLatin1Char(' '), 1, 1);
        const CliRun run = m_cli.run({name});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(!run.err.contains("unknown command"), run.err.constData());
        QVERIFY2(run.err.contains(usage.toUtf8()), run.err.constData());
    }
}

void TestCliHelp::everyDocumentedOptionIsAccepted()
{
    const CliRun help = m_cli.run({QStringLiteral("--help")});
    const auto commands = documentedOptions(help.out);
    QCOMPARE(commands.size(), usageLines(help.out).size());
    const QString missing = m_cli.file(QStringLiteral("missing.mdb"));
    int checked = 0;
    for (const auto &[name, options] : commands) {
        const QStringList lead = name == QStringLiteral("user") ? QStringList{name, QStringLiteral("add"), QStringLiteral("someone")}
                                                                : QStringList{name, missing};
        // The command reads its options before anything else: one it does
        // not know is refused by name ...
        const CliRun unknown = m_cli.run(lead + QStringList{QStringLiteral("--no-such-option"), QStringLiteral("x")});
        QVERIFY2(unknown.err.contains("unknown option --no-such-option"), qPrintable(name + QLatin1Char(' ') + QString::fromUtf8(unknown.err)));
        // ... and none its help explains is.
        for (const QString &option : options) {
            const CliRun run = m_cli.run(lead + QStringList{QStringLiteral("--") + option, QStringLiteral("x")});
            QVERIFY2(!run.err.contains("unknown option"),
                     qPrintable(name + QStringLiteral(" --") + option + QStringLiteral(": ") + QString::fromUtf8(run.err)));
            ++checked;
        }
    }
    QVERIFY(checked >= 30);
    QVERIFY(!QFile::exists(missing));
}

void TestCliHelp::bothProgramsPrintTheBuildsVersion()
{
    const CliRun cli = m_cli.run({QStringLiteral("--version")});
    QCOMPARE(cli.exitCode, 0);
    QCOMPARE(cli.out, QByteArray("kivcards-cli " KIVCARDS_VERSION "\n"));
    // The program answers before it needs a display or a window.
    QCOMPARE(runProgram(QStringLiteral("kivcards"), {QStringLiteral("--version")}),
             QByteArray("kivcards " KIVCARDS_VERSION "\n"));
}

void TestCliHelp::programHelpNamesTheManualBesideIt()
{
    const QByteArray help = runProgram(QStringLiteral("kivcards"), {QStringLiteral("--help")});
    QVERIFY(help.startsWith("usage: kivcards "));
    QString manual;
    for (const QString &line : lines(help))
        if (line.trimmed().endsWith(QStringLiteral("KivCards.html")))
            manual = line.trimmed();
    const QString beside = QDir(qEnvironmentVariable("KIVCARDS_BIN_DIR")).filePath(QStringLiteral("Help/KivCards.html"));
    QCOMPARE(QFileInfo(manual).canonicalFilePath(), QFileInfo(beside).canonicalFilePath());
    QVERIFY(QFileInfo(manual).isFile());
}

KIVCARDS_TEST_GUILESS_MAIN(TestCliHelp)
#include "tst_clihelp.moc"
