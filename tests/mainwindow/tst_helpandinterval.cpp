// Two small windows of the main window as a user meets them: the refresh
// interval dialog shows its whole label beside the box, and Help says where
// the manual is when no browser can show it.
#include "support/testmain.h"
#include "common/desktopopener.h"
#include "mainwindow/helpcommands.h"
#include "mainwindow/refreshintervaldialog.h"
#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QtTest>

// Each private slot runs as one test; a slot ending in _data fills the rows that its partner of
// the same name then runs once per row.
class TestHelpAndInterval : public QObject {
    Q_OBJECT
private slots:
    void intervalLabelIsNotCoveredByItsBox_data();
    void intervalLabelIsNotCoveredByItsBox();
    void manualWithoutABrowserSaysWhereItIs();
    void desktopWithoutABrowserIsNoSuccess();
};

// Three point sizes, so that the layout checks below run once at each; a label that fits at 8
// point may still be cut off at 12.
void TestHelpAndInterval::intervalLabelIsNotCoveredByItsBox_data()
{
    QTest::addColumn<qreal>("pointSize");
    QTest::newRow("8 point") << 8.0;
    QTest::newRow("10 point") << 10.0;
    QTest::newRow("12 point") << 12.0;
}

void TestHelpAndInterval::intervalLabelIsNotCoveredByItsBox()
{
    // QFETCH reads the pointSize column of the current row into a local variable of that name.
    QFETCH(qreal, pointSize);
    TestProject project;
    project.document().options.refreshInterval = 20000;
    // RecordingBoard keeps each board call the dialog makes as a string in calls, which is read
    // once Cancel has closed the dialog.
    RecordingBoard board;

    // The font is kept so it can be put back at the end, since QApplication::setFont changes the
    // font for every widget made after it, including those of later tests.
    const QFont original = QApplication::font();
    QFont font = original;
    font.setPointSizeF(pointSize);
    QApplication::setFont(font);
    // A QPointer becomes null when the dialog object is destroyed, which is what the wait after
    // Cancel relies on; the null parent makes the dialog a window of its own.
    QPointer<RefreshIntervalDialog> dialog = RefreshIntervalDialog::open(project.context(), board, nullptr);
    // Geometries are read only once the window is exposed, because before that the layout may not
    // have given the widgets their final sizes.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("lblPN"));
    QLineEdit *box = dialog->secondsBox();
    QCOMPARE(label->text(), QStringLiteral("Enter a suitable value in seconds"));
    // horizontalAdvance is the width in pixels that the text needs in the label's own font; if it
    // is more than the label's width the text is cut off, and the message prints both numbers,
    // such as "212 > 180".
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(label->fontMetrics().horizontalAdvance(label->text())).arg(label->width())));
    // rect() is the dialog's own area from 0,0, so containing a child's geometry means that the
    // child lies wholly inside the dialog and is not clipped at its edge.
    QVERIFY(!label->geometry().intersects(box->geometry()));
    QVERIFY(dialog->rect().contains(box->geometry()));
    // Both buttons are checked the same way: each must lie inside the dialog and overlap neither
    // the seconds box nor the label.
    for (QPushButton *each : {dialog->okButton(), dialog->cancelButton()}) {
        QVERIFY(dialog->rect().contains(each->geometry()));
        QVERIFY(!each->geometry().intersects(box->geometry()) && !each->geometry().intersects(label->geometry()));
    }
    // Cancel ends the pause the menu began.
    dialog->cancelButton()->click();
    // QTRY_VERIFY keeps processing events until the condition holds or it times out, so the dialog
    // has time to be destroyed after the click.
    QTRY_VERIFY(!dialog);
    // An exact list compare: "resume" must be the only board call recorded, with nothing else
    // before or after it.
    QCOMPARE(board.calls, QStringList{QStringLiteral("resume")});
    // Reached only when every check above passed, and it gives the next row its starting font
    // back.
    QApplication::setFont(original);
}

void TestHelpAndInterval::manualWithoutABrowserSaysWhereItIs()
{
    TestProject project;
    // mkpath also returns true when the folder is already there.
    QVERIFY(QDir(project.folder()).mkpath(QStringLiteral("Help")));
    QFile manual(project.filePath(QStringLiteral("Help/KivCards.html")));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.write("<html></html>");
    manual.close();

    // The desktop has no browser: handing the manual over fails.
    QList<QUrl> tried;
    // The last argument opens a URL and reports whether the hand-off worked; returning false makes
    // every attempt fail while keeping a list of what was tried.
    HelpCommands help(project.context(), nullptr, project.folder(), [&](const QUrl &url) {
        tried << url;
        return false;
    });
    help.showManual();
    // The expected path uses native separators because the message shows the path that way; on
    // Unix toNativeSeparators leaves '/' as it is.
    const QString path = QDir::toNativeSeparators(project.filePath(QStringLiteral("Help/KivCards.html")));
    // Exactly one attempt, and it is the manual as a file URL: the command neither tries again nor
    // tries a second address.
    QCOMPARE(tried, QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, QString());
    // The lines are joined with \r\n, and the folder named is absolutePath() of the manual file,
    // which is the Help folder that holds it.
    QCOMPARE(project.dialogs.last().text,
             QStringLiteral("No web browser could be started to show the manual.\r\nThe manual is the file ") + path
                 + QStringLiteral("\r\nin the folder ") + QFileInfo(path).absolutePath()
                 + QStringLiteral("\r\nOpen it in any web browser."));
}

void TestHelpAndInterval::desktopWithoutABrowserIsNoSuccess()
{
    // A desktop whose settings name no program for web pages or HTML files:
    // the manual is not "opened" into nothing, the user is told where it is.
    QTemporaryDir home;
    // Three empty folders under the temporary home: config and data for the user's own settings,
    // and dirs for the system-wide lists.
    for (const char *folder : {"config", "data", "dirs"})
        QVERIFY(QDir(home.path()).mkpath(QString::fromLatin1(folder)));
    // The MIME types stay known; only the programs are gone.
    QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), home.filePath(QStringLiteral("dirs/mime"))));
    // The four variables are kept for the restore at the end; qEnvironmentVariable returns an
    // empty string for a variable that is not set, so an empty saved value is later unset.
    const QStringList saved{qEnvironmentVariable("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_DATA_HOME"),
                            qEnvironmentVariable("XDG_DATA_DIRS"), qEnvironmentVariable("XDG_CONFIG_DIRS")};
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    // Both system-wide lists point at dirs, which holds only the mime link, so the usual system
    // folders with their program entries are not searched.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath(QStringLiteral("dirs"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home.filePath(QStringLiteral("dirs"))));

    QCOMPARE(DesktopOpener::typeFor(QUrl(QStringLiteral("https://example.org/"))),
             QStringLiteral("x-scheme-handler/https"));
    QCOMPARE(DesktopOpener::typeFor(QUrl::fromLocalFile(home.filePath(QStringLiteral("KivCards.html")))),
             QStringLiteral("text/html"));
    // value_or with a marker tells the cases apart: a nullopt would give "unasked", but the
    // expected empty string means that the lookup ran and found no program.
    QCOMPARE(DesktopOpener::handlerFor(QStringLiteral("text/html")).value_or(QStringLiteral("unasked")), QString());
    // With no handler, open reports failure rather than success.
    QVERIFY(!DesktopOpener::open(QUrl(QStringLiteral("https://example.org/"))));

    TestProject project;
    QVERIFY(QDir(project.folder()).mkpath(QStringLiteral("Help")));
    QFile manual(project.filePath(QStringLiteral("Help/KivCards.html")));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.close();
    // Without an opener argument the command goes through the desktop, which is the path this test
    // is about; the manual file exists but is empty.
    HelpCommands help(project.context(), nullptr, project.folder());
    help.showManual();
    QCOMPARE(project.dialogs.messages.size(), 1);
    QVERIFY(project.dialogs.last().text.startsWith(QStringLiteral("No web browser could be started")));

    // The names are in the same order as the saved values, so index i restores the matching
    // variable.
    const char *names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"};
    for (int i = 0; i < 4; ++i) {
        if (saved.at(i).isEmpty())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved.at(i).toLocal8Bit());
    }
}

KIVCARDS_TEST_MAIN(TestHelpAndInterval)
#include "tst_helpandinterval.moc"
