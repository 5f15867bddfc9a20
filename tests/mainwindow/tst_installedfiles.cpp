// Where the program finds its own files: beside it in a build folder, under
// share/ of the prefix it is installed in; and Help opening the installed
// manual, or naming it when it is missing.
#include "support/testmain.h"
#include "common/installlayout.h"
#include "mainwindow/helpcommands.h"
#include "support/testproject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
}

}  // namespace

class TestInstalledFiles : public QObject {
    Q_OBJECT
private slots:
    void buildFolderKeepsEverythingBesideTheProgram();
    void installedProgramLooksUnderShare();
    void helpOpensTheInstalledManual();
    void helpNamesTheInstalledManualWhenItIsMissing();
};

void TestInstalledFiles::buildFolderKeepsEverythingBesideTheProgram()
{
    QTemporaryDir build;
    const QString bin = build.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QCOMPARE(InstallLayout::filesFolder(bin), bin);
    // Without a Help folder yet, the manual is still looked for there.
    QCOMPARE(InstallLayout::manualFolder(bin), bin + QStringLiteral("/Help"));
    QVERIFY(QDir().mkpath(bin + QStringLiteral("/Help")));
    QCOMPARE(InstallLayout::manualFolder(bin), bin + QStringLiteral("/Help"));
    // A share folder that is not the program's own changes nothing.
    QVERIFY(QDir().mkpath(build.filePath(QStringLiteral("share/other"))));
    QCOMPARE(InstallLayout::filesFolder(bin), bin);
}

void TestInstalledFiles::installedProgramLooksUnderShare()
{
    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString files = prefix.filePath(QStringLiteral("share/kivcards"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QDir().mkpath(files));
    QCOMPARE(InstallLayout::filesFolder(bin), files);
    QCOMPARE(InstallLayout::filesFolder(bin + QLatin1Char('/')), files);
    // The manual's folder is the documentation's, whether or not the
    // documentation was installed.
    const QString manual = prefix.filePath(QStringLiteral("share/doc/kivcards/manual"));
    QCOMPARE(InstallLayout::manualFolder(files), manual);
    QVERIFY(QDir().mkpath(manual));
    QCOMPARE(InstallLayout::manualFolder(files), manual);
}

void TestInstalledFiles::helpOpensTheInstalledManual()
{
    TestProject project;
    const QString files = project.filePath(QStringLiteral("usr/share/kivcards"));
    QVERIFY(QDir().mkpath(files));
    const QString index = project.filePath(QStringLiteral("usr/share/doc/kivcards/manual/KivCards.html"));
    touch(index);

    QList<QUrl> opened;
    HelpCommands help(project.context(), nullptr, files, [&](const QUrl &url) {
        opened << url;
        return true;
    });
    QCOMPARE(help.manualPath(), QDir::toNativeSeparators(index));
    help.showManual();
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(index)});
    QVERIFY(project.dialogs.messages.isEmpty());
}

void TestInstalledFiles::helpNamesTheInstalledManualWhenItIsMissing()
{
    // A system that leaves documentation out when installing packages.
    TestProject project;
    const QString files = project.filePath(QStringLiteral("usr/share/kivcards"));
    QVERIFY(QDir().mkpath(files));
    bool opened = false;
    HelpCommands help(project.context(), nullptr, files, [&](const QUrl &) { return opened = true; });
    help.showManual();
    QVERIFY(!opened);
    const QString index =
        QDir::toNativeSeparators(project.filePath(QStringLiteral("usr/share/doc/kivcards/manual/KivCards.html")));
    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().text, HelpCommands::manualMissingText(index));
}

KIVCARDS_TEST_MAIN(TestInstalledFiles)
#include "tst_installedfiles.moc"
