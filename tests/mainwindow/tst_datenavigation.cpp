// Date navigation: the stepping rule, the board title, and the real date
// controls ("-", the date picker, "+") driving the refresh and the redraw.
#include "support/testmain.h"
#include "mainwindow/datenavigation.h"

#include "board/periods.h"
#include "mainwindow/refreshcontrol.h"
#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

// The bar's date controls with a refresh control around a board reload
// that records the date it was asked to show.
class Bar {
public:
    Bar()
    {
        session().settings.systemName = QStringLiteral("Works Board");
        session().settings.useDate = true;
        document().options.refreshInterval = 30000;
        timer.setInterval(30000);
        picker.setCalendarPopup(true);
        picker.setDate(QDate(2023, 12, 31));
        refresh = std::make_unique<RefreshControl>(project.context(), timer, refreshButton, [this] {
            shownDates << picker.date();
            return true;
        });
        board.onRefresh = [this] { return refresh->refreshBoard(); };
        board.usePauses(refresh->pauses());
        navigation = std::make_unique<DateNavigation>(project.context(), down, picker, up, board,
                                                      [this](const QString &title) { titles << title; });
    }

    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }

    TestProject project;
    QPushButton down{QStringLiteral("-")};
    QDateEdit picker;
    QPushButton up{QStringLiteral("+")};
    QPushButton refreshButton{QStringLiteral("Refresh Off")};
    QTimer timer;
    std::unique_ptr<RefreshControl> refresh;
    RecordingBoard board;  // the main window's part, around the refresh control
    std::unique_ptr<DateNavigation> navigation;
    QList<QDate> shownDates;
    QStringList titles;
};

}  // namespace

class TestDateNavigation : public QObject {
    Q_OBJECT
private slots:
    void stepping_data();
    void stepping();
    void title_data();
    void title();

    void plusOnNewYearsEveShowsNewYearsDay();
    void pickerShowsTheBoardsDate();
    void monthStepShowsTheNewMonthsName();
    void controlsSuspendTheRefresh();
    void closingTheCalendarRedraws();
    void typedDateRedrawsOnceWhenFinished();
    void typingAWholeDateShowsIt_data();
    void typingAWholeDateShowsIt();
    void calendarStaysOnScreen();
};

void TestDateNavigation::stepping_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("period");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("day forward over New Year") << QDate(2023, 12, 31) << QString() << 1 << QDate(2024, 1, 1);
    QTest::newRow("day back over New Year") << QDate(2024, 1, 1) << QString() << -1 << QDate(2023, 12, 31);
    QTest::newRow("week forward over New Year") << QDate(2023, 12, 28) << "w" << 1 << QDate(2024, 1, 4);
    QTest::newRow("week back") << QDate(2024, 3, 5) << "w" << -1 << QDate(2024, 2, 27);
    QTest::newRow("31 January by a month") << QDate(2023, 1, 31) << "m" << 1 << QDate(2023, 2, 28);
    QTest::newRow("31 January by a month, leap year") << QDate(2024, 1, 31) << "m" << 1 << QDate(2024, 2, 29);
    QTest::newRow("31 March back a month") << QDate(2024, 3, 31) << "m" << -1 << QDate(2024, 2, 29);
    QTest::newRow("31 December by a month") << QDate(2023, 12, 31) << "m" << 1 << QDate(2024, 1, 31);
    QTest::newRow("15th keeps its day") << QDate(2024, 5, 15) << "m" << 1 << QDate(2024, 6, 15);
    QTest::newRow("30 November by a quarter") << QDate(2023, 11, 30) << "q" << 1 << QDate(2024, 2, 29);
    QTest::newRow("31 August by a quarter") << QDate(2024, 8, 31) << "q" << 1 << QDate(2024, 11, 30);
    QTest::newRow("31 May back a quarter") << QDate(2024, 5, 31) << "q" << -1 << QDate(2024, 2, 29);
    QTest::newRow("29 February by a year") << QDate(2024, 2, 29) << "y" << 1 << QDate(2025, 2, 28);
    QTest::newRow("29 February back a year") << QDate(2024, 2, 29) << "y" << -1 << QDate(2023, 2, 28);
    QTest::newRow("31 December by a year") << QDate(2023, 12, 31) << "y" << 1 << QDate(2024, 12, 31);
    QTest::newRow("unknown period code") << QDate(2024, 5, 15) << "x" << 1 << QDate(2024, 5, 15);
}

void TestDateNavigation::stepping()
{
    QFETCH(QDate, from);
    QFETCH(QString, period);
    QFETCH(int, direction);
    QFETCH(QDate, expected);
    QCOMPARE(DateStepping::step(from, period, direction), expected);
}

void TestDateNavigation::title_data()
{
    QTest::addColumn<bool>("useDate");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    const QString name = QStringLiteral("Works Board");
    const QString dash = QStringLiteral(" - ");
    // Weeks start on Monday; week 1 is the first with four days of the year.
    QTest::newRow("Sunday 3 January 2021 ends week 53") << true << "w" << QDate(2021, 1, 3) << name + dash + "Week 53";
    QTest::newRow("Monday 4 January 2021 starts week 1") << true << "w" << QDate(2021, 1, 4) << name + dash + "Week 1";
    QTest::newRow("Thursday 1 January 2026 is in week 1") << true << "w" << QDate(2026, 1, 1)
                                                          << name + dash + "Week 1";
    QTest::newRow("Monday 29 December 2025 is in week 1") << true << "w" << QDate(2025, 12, 29)
                                                          << name + dash + "Week 1";
    QTest::newRow("Friday 1 January 2027 is in week 53") << true << "w" << QDate(2027, 1, 1)
                                                         << name + dash + "Week 53";
    QTest::newRow("month") << true << "m" << QDate(2024, 2, 29)
                           << name + dash + QLocale::system().monthName(2, QLocale::LongFormat);
    QTest::newRow("quarter") << true << "q" << QDate(2024, 8, 31) << name + dash + "Quarter 3";
    QTest::newRow("year") << true << "y" << QDate(2024, 8, 31) << name + dash + "2024";
    QTest::newRow("date") << true << QString() << QDate(2024, 8, 31)
                          << name + dash + Periods::shortDateText(QDate(2024, 8, 31));
    QTest::newRow("project without dates") << false << "w" << QDate(2024, 8, 31) << name;
}

void TestDateNavigation::title()
{
    QFETCH(bool, useDate);
    QFETCH(QString, period);
    QFETCH(QDate, date);
    QFETCH(QString, expected);

    ProjectSession session;
    ProjectSettings &settings = session.settings;
    BoardDocument document;
    settings.systemName = QStringLiteral("Works Board");
    settings.useDate = useDate;
    document.setPeriodView(period);
    QCOMPARE(boardTitle(settings, document, date), expected);
}

void TestDateNavigation::plusOnNewYearsEveShowsNewYearsDay()
{
    Bar bar;
    QVERIFY(bar.up.isEnabled() && bar.down.isEnabled() && bar.picker.isEnabled());
    bar.document().placement.tbLastSlot = 4;

    bar.up.click();
    QCOMPARE(bar.picker.date(), QDate(2024, 1, 1));
    QCOMPARE(bar.shownDates, QList<QDate>{QDate(2024, 1, 1)});
    QCOMPARE(bar.titles, QStringList{"Works Board - " + Periods::shortDateText(QDate(2024, 1, 1))});
    QCOMPARE(bar.document().placement.tbLastSlot, -999);
    // The refresh is back on and the buttons usable again.
    QVERIFY(!bar.refresh->isPaused());
    QVERIFY(bar.timer.isActive());
    QCOMPARE(bar.refreshButton.text(), QStringLiteral("Refresh On"));
    QVERIFY(bar.up.isEnabled() && bar.down.isEnabled());

    bar.down.click();
    bar.down.click();
    QCOMPARE(bar.picker.date(), QDate(2023, 12, 30));
    QCOMPARE(bar.shownDates.size(), 3);
}

// The board document owns the date: the picker shows it, a step changes it
// (and the redraw shows it), and a date picked in the picker becomes it.
void TestDateNavigation::pickerShowsTheBoardsDate()
{
    Bar bar;
    BoardDocument &document = bar.document();
    QCOMPARE(document.displayedDate(), QDate(2023, 12, 31));
    QSignalSpy changed(&document, &BoardDocument::changed);

    bar.up.click();
    QCOMPARE(document.displayedDate(), QDate(2024, 1, 1));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(bar.shownDates, QList<QDate>{QDate(2024, 1, 1)});
    QCOMPARE(bar.navigation->date(), QDate(2024, 1, 1));

    document.setDisplayedDate(QDate(2024, 5, 6));
    QCOMPARE(bar.picker.date(), QDate(2024, 5, 6));
    QCOMPARE(changed.size(), 2);

    bar.picker.setDate(QDate(2024, 6, 7));
    QCOMPARE(document.displayedDate(), QDate(2024, 6, 7));
    QCOMPARE(changed.size(), 3);

    // The same date again changes nothing.
    document.setDisplayedDate(QDate(2024, 6, 7));
    QCOMPARE(changed.size(), 3);
}

void TestDateNavigation::monthStepShowsTheNewMonthsName()
{
    Bar bar;
    bar.document().setPeriodView(PeriodView::Month);
    bar.picker.setDate(QDate(2024, 1, 31));

    bar.up.click();
    QCOMPARE(bar.picker.date(), QDate(2024, 2, 29));
    QCOMPARE(bar.titles.last(), "Works Board - " + QLocale::system().monthName(2, QLocale::LongFormat));
    QCOMPARE(bar.shownDates, QList<QDate>{QDate(2024, 2, 29)});
}

void TestDateNavigation::controlsSuspendTheRefresh()
{
    Bar bar;
    bar.refresh->backAtBoard();
    QVERIFY(bar.timer.isActive());

    QTest::mousePress(&bar.picker, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(bar.refresh->isPaused());
    QVERIFY(!bar.timer.isActive());
    QCOMPARE(bar.refreshButton.text(), QStringLiteral("Refresh Off"));
    QCOMPARE(bar.refreshButton.toolTip(), QStringLiteral("Refresh switched off during Menu Options"));
    // A press alone shows nothing new.
    QVERIFY(bar.shownDates.isEmpty());

    bar.refresh->backAtBoard();
    QTest::keyClick(&bar.picker, Qt::Key_Up);
    QVERIFY(bar.refresh->isPaused());
}

void TestDateNavigation::closingTheCalendarRedraws()
{
    Bar bar;
    bar.refresh->pauseUntilBack();
    QCalendarWidget *calendar = bar.picker.calendarWidget();
    QVERIFY(calendar);
    QWidget *popup = calendar->window();
    QVERIFY(popup != bar.picker.window());

    bar.refresh->backAtBoard();
    popup->show();
    QVERIFY(bar.refresh->isPaused());

    // The user picks 14 February in the calendar, which closes it.
    emit calendar->activated(QDate(2024, 2, 14));
    QTRY_VERIFY(!popup->isVisible());
    QTRY_COMPARE(bar.shownDates, QList<QDate>{QDate(2024, 2, 14)});
    QVERIFY(!bar.refresh->isPaused());
    QVERIFY(bar.timer.isActive());
}

void TestDateNavigation::typedDateRedrawsOnceWhenFinished()
{
    Bar bar;
    bar.picker.setDate(QDate(2024, 6, 15));
    bar.picker.setCurrentSection(QDateTimeEdit::DaySection);
    bar.refresh->backAtBoard();
    // Leaving the picker untouched redraws nothing.
    emit bar.picker.editingFinished();
    QVERIFY(bar.shownDates.isEmpty());

    // Keys that end on the same date: the refresh comes back, no redraw.
    QTest::keyClick(&bar.picker, Qt::Key_Up);
    QTest::keyClick(&bar.picker, Qt::Key_Down);
    QVERIFY(bar.refresh->isPaused());
    QTest::keyClick(&bar.picker, Qt::Key_Return);
    QVERIFY(bar.shownDates.isEmpty());
    QVERIFY(!bar.refresh->isPaused());

    // A typed new date is shown once, when the typing is finished.
    QTest::keyClick(&bar.picker, Qt::Key_Up);
    QCOMPARE(bar.picker.date(), QDate(2024, 6, 16));
    QVERIFY(bar.shownDates.isEmpty());
    QTest::keyClick(&bar.picker, Qt::Key_Return);
    emit bar.picker.editingFinished();
    QCOMPARE(bar.shownDates, QList<QDate>{QDate(2024, 6, 16)});
    QVERIFY(bar.timer.isActive());

    // A date set from outside (another project opened: today) does not
    // stop a typed date equal to the old one from being shown.
    bar.picker.setDate(QDate(2024, 6, 17));
    QTest::keyClick(&bar.picker, Qt::Key_Down);
    QTest::keyClick(&bar.picker, Qt::Key_Return);
    QCOMPARE(bar.shownDates, (QList<QDate>{QDate(2024, 6, 16), QDate(2024, 6, 16)}));
}

void TestDateNavigation::typingAWholeDateShowsIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("clickAt");  // where in the box the user clicks first: 0 start, 1 middle, 2 end
    QTest::newRow("with separators, click at the start") << "25/12/2030" << 0;
    QTest::newRow("with separators, click in the middle") << "25/12/2030" << 1;
    QTest::newRow("digits only, click at the end") << "25122030" << 2;
}

// A user clicks into the bar's date box, types a whole date and presses
// Enter: the board shows that date, whatever the section clicked.
void TestDateNavigation::typingAWholeDateShowsIt()
{
    QFETCH(QString, typed);
    QFETCH(int, clickAt);
    Bar bar;
    bar.picker.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    bar.picker.setDate(QDate(2024, 6, 15));
    bar.picker.resize(120, 24);
    bar.picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar.picker));
    bar.refresh->backAtBoard();

    const int x = clickAt == 0 ? 4 : clickAt == 1 ? bar.picker.width() / 3 : bar.picker.width() - 30;
    QTest::mouseClick(&bar.picker, Qt::LeftButton, {}, QPoint(x, bar.picker.height() / 2));
    QTest::keyClicks(&bar.picker, typed);
    QTest::keyClick(&bar.picker, Qt::Key_Return);
    QCOMPARE(bar.picker.date(), QDate(2030, 12, 25));
    QCOMPARE(bar.shownDates, QList<QDate>{QDate(2030, 12, 25)});
    QVERIFY(!bar.refresh->isPaused());
}

// The calendar drops down inside the screen even from a date box at the
// screen's right edge.
void TestDateNavigation::calendarStaysOnScreen()
{
    QWidget window;  // outlives the bar, whose picker it holds
    Bar bar;
    bar.picker.setParent(&window);
    const QRect screen = window.screen()->availableGeometry();
    window.setGeometry(screen.right() - 200, screen.top() + 50, 200, 60);
    bar.picker.setGeometry(120, 10, 78, 24);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QWidget *popup = bar.picker.calendarWidget()->window();
    // Opened the way a user opens it: the button at the box's right end.
    QTest::mouseClick(&bar.picker, Qt::LeftButton, {}, QPoint(bar.picker.width() - 6, bar.picker.height() / 2));
    QTRY_VERIFY(popup->isVisible());
    QVERIFY2(screen.contains(popup->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(popup->x()).arg(popup->y()).arg(popup->width()).arg(popup->height())));
    popup->hide();
}

KIVCARDS_TEST_MAIN(TestDateNavigation)
#include "tst_datenavigation.moc"
