/*
 * Drives the splash window through its start, its count-down and its button, and checks what it
 * shows and when it emits finished. Each test builds a fresh project context, constructs a Splash
 * on it and calls start(). A QSignalSpy then counts finished, while countdownRunning() and
 * aboutWindow() expose the timer and the About window to the checks. Waits are written in
 * multiples of Splash::CountdownMs, so they scale with the count-down's length.
 */
#include "support/testmain.h"
#include "mainwindow/splash.h"

#include "mainwindow/aboutwindow.h"
#include "support/testproject.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

class TestSplash : public QObject {
    Q_OBJECT
private slots:
    void versionAndNotice();
    void countdownShowsTheBoard();
    void keyOrClickShowsTheBoardAtOnce_data();
    void keyOrClickShowsTheBoardAtOnce();
    void aboutButtonHoldsTheCountdown();
};

void TestSplash::versionAndNotice()
{
    TestProject project;
    Splash splash(project.context());
    splash.start();
    // Geometry and visibility checks below need a laid-out, shown window, so the test waits until
    // the splash is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // What the user reads: a version number, whole and the same as About says.
    auto *version = splash.findChild<QLabel *>(QStringLiteral("lblVersion"));
    QVERIFY(version->isVisible());
    QVERIFY2(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+$")).match(version->text()).hasMatch(),
             qPrintable(version->text()));
    // The text's pixel width must fit inside the label, so no digit of the version is clipped.
    QVERIFY(version->fontMetrics().horizontalAdvance(version->text()) <= version->width());
    // The label's rectangle, mapped into splash coordinates, must lie wholly inside the splash.
    QVERIFY(splash.rect().contains(QRect(version->mapTo(&splash, QPoint(0, 0)), version->size())));
    AboutDialog about(project.context());
    // Both windows are built on the same context and must give identical version text.
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), version->text());
    QVERIFY(splash.findChild<QLabel *>(QStringLiteral("lblCopyright"))
                ->text()
                .endsWith(QString::number(QDate::currentDate().year())));
    splash.close();
}

void TestSplash::countdownShowsTheBoard()
{
    TestProject project;
    Splash splash(project.context());
    QSignalSpy finished(&splash, &Splash::finished);
    splash.start();
    QVERIFY(splash.countdownRunning());
    // Allows four count-down lengths so a slow machine does not time out before the timer fires.
    QVERIFY(finished.wait(Splash::CountdownMs * 4));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!splash.isVisible());
}

void TestSplash::keyOrClickShowsTheBoardAtOnce_data()
{
    QTest::addColumn<bool>("key");
    QTest::newRow("key press") << true;
    QTest::newRow("click") << false;
}

void TestSplash::keyOrClickShowsTheBoardAtOnce()
{
    QFETCH(bool, key);
    TestProject project;
    Splash splash(project.context());
    QSignalSpy finished(&splash, &Splash::finished);
    splash.start();
    if (key)
        QTest::keyClick(splash.findChild<QPushButton *>(QStringLiteral("cmdSplash")), Qt::Key_Space);
    else
        QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(5, 5));
    // Checked without any wait, so finished has to be emitted during the key or click handling
    // itself.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!splash.countdownRunning());
    // Nothing more happens when the count-down would have ended.
    QTest::qWait(Splash::CountdownMs + 200);
    QCOMPARE(finished.count(), 1);
}

void TestSplash::aboutButtonHoldsTheCountdown()
{
    TestProject project;
    Splash splash(project.context());
    QSignalSpy finished(&splash, &Splash::finished);
    splash.start();
    auto *button = splash.findChild<QPushButton *>(QStringLiteral("cmdSplash"));
    QCOMPARE(button->text(), QStringLiteral("About KivCards"));

    // The first click opens About, relabels the button and holds the count-down.
    button->click();
    QCOMPARE(button->text(), QStringLiteral("Click to Continue"));
    QVERIFY(!splash.countdownRunning());
    QVERIFY(splash.aboutWindow());
    QVERIFY(splash.aboutWindow()->isVisible());
    // Waits past a full count-down to show that nothing finishes while it is held.
    QTest::qWait(Splash::CountdownMs + 300);
    QCOMPARE(finished.count(), 0);

    // The second click restarts the count-down, and finished follows only after it runs out.
    button->click();
    QVERIFY(splash.countdownRunning());
    QVERIFY(finished.wait(Splash::CountdownMs * 4));
    QCOMPARE(finished.count(), 1);
    // Closes the About window if one is still held, so it does not outlive the test.
    if (splash.aboutWindow())
        splash.aboutWindow()->close();
}

KIVCARDS_TEST_MAIN(TestSplash)
#include "tst_splash.moc"
