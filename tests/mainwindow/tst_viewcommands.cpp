// The ten view commands on the real menus: state, check marks, txtOper, the
// tool tips of "-" and "+", Deduce Date, the stored view and the redraw; the
// time-banding refusal; the view surviving a restart.
#include "support/testmain.h"
#include "mainwindow/viewcommands.h"

#include "board/periods.h"
#include "mainwindow/datenavigation.h"
#include "mainwindow/menus.h"
#include "mainwindow/refreshcontrol.h"
#include "store/orgsettings.h"
#include "support/recordingboard.h"
#include "support/testproject.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Four period views, Clear, then five date views. checkedItems() and checkOnly() walk only this
// list.
const QStringList ViewItems{"qryByWeek", "qryByMonth", "qryByQuarter", "qryByYear", "qryClear",
                            "qryEqual",  "qryEqandLess", "qryEqandGrtr", "qryLess", "qryGrtr"};

// The main window's menus and bar controls with the view commands wired to
// them, on a project that uses dates.
class Window {
public:
    // useDate and the system name are set before anything is built, since titles are checked as
    // "Works Board - …"; the date view starts at Equal.
    explicit Window(TestProject &project) : project(project)
    {
        project.session().settings.useDate = true;
        project.session().settings.systemName = QStringLiteral("Works Board");
        project.document().setDateView(DateView::Equal);
        menus = MainMenus::build(frame);
        // A fixed date of 13 March 2024 keeps the title endings stable: Week 11, the third month,
        // Quarter 1 and 2024.
        picker.setDate(QDate(2024, 3, 13));
        // The redraw callback counts calls and reports success. board.onRefresh goes through the
        // refresh control, so a redraw is counted only when that control actually refreshes.
        refresh = std::make_unique<RefreshControl>(project.context(), timer, refreshButton, [this] {
            ++redraws;
            return true;
        });
        board.onRefresh = [this] { return refresh->refreshBoard(); };
        // The board shares the refresh control's pauses.
        board.usePauses(refresh->pauses());
        // Navigation drives the "-" button, the picker, the "+" button and the board, and its
        // title callback stores the latest title.
        navigation = std::make_unique<DateNavigation>(project.context(), down, picker, up, board,
                                                      [this](const QString &title) { this->title = title; });
        // ViewCommands takes the navigation by reference. Since commands is declared after
        // navigation, it is destroyed first and that reference never dangles.
        commands = std::make_unique<ViewCommands>(project.context(), board, frame, oper, down, up, *navigation);
    }

    QAction *item(const QString &name) const { return menus.action(name); }
    QStringList checkedItems() const
    {
        QStringList checked;
        for (const QString &name : ViewItems) {
            if (item(name)->isChecked())
                checked << name;
        }
        return checked;
    }
    // Sets check marks directly, without triggering any command, to build a starting state.
    void checkOnly(const QString &name)
    {
        for (const QString &other : ViewItems)
            item(other)->setChecked(other == name);
    }

    // Held by reference, so the project must outlive the window.
    TestProject &project;
    QMainWindow frame;
    MainMenus menus;
    QLineEdit oper;
    QPushButton down{QStringLiteral("-")};
    QDateEdit picker;
    QPushButton up{QStringLiteral("+")};
    QPushButton refreshButton;
    QTimer timer;
    std::unique_ptr<RefreshControl> refresh;
    RecordingBoard board;  // the main window's part, around the refresh control
    std::unique_ptr<DateNavigation> navigation;
    std::unique_ptr<ViewCommands> commands;
    // Number of times the refresh control's redraw callback ran.
    int redraws = 0;
    QString title;
};

// One user's stored view as read back. Period and Deduce Date stay raw variants, so a null can be
// told apart from an empty string.
struct StoredView {
    QString dateView;
    QVariant periodView;
    QVariant deduce;
};

// Reads the row whose System_name is a fixed prefix plus the user id, taking Organisation,
// Address1 and Address3 as date view, period view and Deduce Date. It returns nullopt when the
// user has no row, which the time-banding test relies on.
std::optional<StoredView> storedView(ProjectDatabase &db, const QString &userId)
{
    const auto row = db.first(QStringLiteral("SELECT Organisation, Address1, Address3 FROM tblOrg WHERE System_name = ?"),
                              {QStringLiteral("zzzzzz") + userId});
    if (!row)
        return std::nullopt;
    return StoredView{row->value(0).toString(), row->value(1), row->value(2)};
}

}  // namespace

class TestViewCommands : public QObject {
    Q_OBJECT
private slots:
    void commandSetsTheView_data();
    void commandSetsTheView();
    void refusedOnATimeBandedBoard_data();
    void refusedOnATimeBandedBoard();
    void clearViewWorksOnATimeBandedBoard();
    void dateViewEndsThePeriodAndDeduceDate();
    void viewSurvivesARestart_data();
    void viewSurvivesARestart();
};

void TestViewCommands::commandSetsTheView_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("dateView");
    QTest::addColumn<QString>("oper");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("forward");
    QTest::addColumn<bool>("deduceStays");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("titleEnd");
    // One row per menu item on the file backend, plus two server rows for a user's view row on a
    // server project.
    addBackendColumn();

    const QString backDay = QStringLiteral("Backwards One Day");
    const QString forwardDay = QStringLiteral("Forwards One Day");
    QTest::newRow("View by Week") << "qryByWeek" << "w" << " = " << "Week View" << "Backwards One Week"
                                  << "Forwards One Week" << true << "qryByWeek" << "Week 11" << TestProject::Backend::File;
    QTest::newRow("View by Month") << "qryByMonth" << "m" << " = " << "Month View" << "Backwards One Month"
                                   << "Forwards One Month" << true << "qryByMonth"
                                   << QLocale::system().monthName(3, QLocale::LongFormat) << TestProject::Backend::File;
    QTest::newRow("View by Quarter") << "qryByQuarter" << "q" << " = " << "Quarter View" << "Backwards One Quarter"
                                     << "Forwards One Quarter" << true << "qryByQuarter" << "Quarter 1" << TestProject::Backend::File;
    QTest::newRow("View by Year") << "qryByYear" << "y" << " = " << "Year View" << "Backwards One Year"
                                  << "Forwards One Year" << true << "qryByYear" << "2024" << TestProject::Backend::File;
    // Clear View empties the period, checks "qryEqual" rather than itself and turns Deduce Date
    // off.
    QTest::newRow("Clear View") << "qryClear" << "" << " = " << "Selected Date Only" << backDay << forwardDay
                                << false << "qryEqual" << Periods::shortDateText(QDate(2024, 3, 13)) << TestProject::Backend::File;
    QTest::newRow("Date Only") << "qryEqual" << "" << " = " << "Selected Date Only" << backDay << forwardDay << false
                               << "qryEqual" << Periods::shortDateText(QDate(2024, 3, 13)) << TestProject::Backend::File;
    QTest::newRow("Date and Prior") << "qryEqandLess" << "" << " <= " << "Selected Date and Prior" << backDay
                                    << forwardDay << false << "qryEqandLess"
                                    << Periods::shortDateText(QDate(2024, 3, 13)) << TestProject::Backend::File;
    QTest::newRow("Date and Future") << "qryEqandGrtr" << "" << " >= " << "Selected Date and Future" << backDay
                                     << forwardDay << false << "qryEqandGrtr"
                                     << Periods::shortDateText(QDate(2024, 3, 13)) << TestProject::Backend::File;
    QTest::newRow("Prior Only") << "qryLess" << "" << " < " << "Prior Only" << backDay << forwardDay << false
                                << "qryLess" << Periods::shortDateText(QDate(2024, 3, 13)) << TestProject::Backend::File;
    QTest::newRow("Future Only") << "qryGrtr" << "" << " > " << "Future Only" << backDay << forwardDay << false
                                 << "qryGrtr" << Periods::shortDateText(QDate(2024, 3, 13)) << TestProject::Backend::File;
    // The view row of a user on a server project.
    QTest::newRow("View by Week, server") << "qryByWeek" << "w" << " = " << "Week View" << "Backwards One Week"
                                          << "Forwards One Week" << true << "qryByWeek" << "Week 11"
                                          << TestProject::Backend::Server;
    QTest::newRow("Date and Prior, server") << "qryEqandLess" << "" << " <= " << "Selected Date and Prior" << backDay
                                            << forwardDay << false << "qryEqandLess"
                                            << Periods::shortDateText(QDate(2024, 3, 13)) << TestProject::Backend::Server;
}

void TestViewCommands::commandSetsTheView()
{
    QFETCH(QString, item);
    QFETCH(QString, period);
    QFETCH(QString, dateView);
    QFETCH(QString, oper);
    QFETCH(QString, back);
    QFETCH(QString, forward);
    QFETCH(bool, deduceStays);
    QFETCH(QString, checked);
    QFETCH(QString, titleEnd);
    KIVCARDS_FETCH_BACKEND(backend);

    TestProject project(backend);
    Window window(project);
    // Start from a month view with Deduce Date on.
    project.document().setPeriodView(PeriodView::Month);
    project.document().options.deduceDate = true;
    window.checkOnly(QStringLiteral("qryByMonth"));
    window.item(QStringLiteral("mnuDedDate"))->setChecked(true);

    QVERIFY(window.item(item)->isEnabled());
    window.item(item)->trigger();

    QCOMPARE(project.document().periodView(), period);
    QCOMPARE(project.document().dateView(), dateView);
    // Exactly one item stays checked after each command.
    QCOMPARE(window.checkedItems(), QStringList{checked});
    QCOMPARE(window.oper.text(), oper);
    QCOMPARE(window.down.toolTip(), back);
    QCOMPARE(window.up.toolTip(), forward);
    QCOMPARE(project.document().options.deduceDate, deduceStays);
    QCOMPARE(window.item(QStringLiteral("mnuDedDate"))->isChecked(), deduceStays);

    // Stored in the user's view row, then the board is redrawn with its title.
    const std::optional<StoredView> stored = storedView(project.db(), QStringLiteral("tester"));
    QVERIFY(stored);
    QCOMPARE(stored->dateView, dateView);
    // An empty period is stored as null, and Deduce Date is stored as null when it is off.
    QCOMPARE(stored->periodView.isNull(), period.isEmpty());
    if (!period.isEmpty())
        QCOMPARE(stored->periodView.toString(), period);
    QCOMPARE(stored->deduce.isNull(), !deduceStays);
    // One command gives exactly one redraw.
    QCOMPARE(window.redraws, 1);
    QCOMPARE(window.title, QStringLiteral("Works Board - ") + titleEnd);
    QVERIFY(project.dialogs.messages.isEmpty());
}

void TestViewCommands::refusedOnATimeBandedBoard_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    // Each refused item has its own dialog title; Clear View is absent because it is allowed (next
    // test).
    QTest::newRow("View by Week") << "qryByWeek" << "View By Week";
    QTest::newRow("View by Month") << "qryByMonth" << "View By Month";
    QTest::newRow("View by Quarter") << "qryByQuarter" << "View By Quarter";
    QTest::newRow("View by Year") << "qryByYear" << "View By Year";
    QTest::newRow("Date Only") << "qryEqual" << "View By Date";
    QTest::newRow("Date and Prior") << "qryEqandLess" << "View By Today and Before";
    QTest::newRow("Date and Future") << "qryEqandGrtr" << "View By Today and After";
    QTest::newRow("Prior Only") << "qryLess" << "View Before Only";
    QTest::newRow("Future Only") << "qryGrtr" << "View After";
}

void TestViewCommands::refusedOnATimeBandedBoard()
{
    QFETCH(QString, item);
    QFETCH(QString, title);

    TestProject project;
    Window window(project);
    // Time banding is switched on after the window is built, so the refusal is decided when a
    // command is triggered.
    project.session().settings.timeBanding = true;
    project.document().setPeriodView(PeriodView::Quarter);
    project.document().options.deduceDate = true;
    window.checkOnly(QStringLiteral("qryByQuarter"));
    // This marker in the operator box must survive the refused command untouched.
    window.oper.setText(QStringLiteral(" Time Banded "));

    window.item(item)->trigger();

    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, title);
    QCOMPARE(project.dialogs.last().text, QStringLiteral("This option is not available with Time Banding"));
    // Nothing changed: state, menus, caption, store, board.
    QCOMPARE(project.document().periodView(), PeriodView::Quarter);
    QCOMPARE(project.document().dateView(), DateView::Equal);
    QVERIFY(project.document().options.deduceDate);
    QCOMPARE(window.checkedItems(), QStringList{"qryByQuarter"});
    QCOMPARE(window.oper.text(), QStringLiteral(" Time Banded "));
    // Not even a row is written for the user.
    QVERIFY(!storedView(project.db(), QStringLiteral("tester")));
    QCOMPARE(window.redraws, 0);
}

void TestViewCommands::clearViewWorksOnATimeBandedBoard()
{
    TestProject project;
    Window window(project);
    project.session().settings.timeBanding = true;
    project.document().setPeriodView(PeriodView::Week);

    window.item(QStringLiteral("qryClear"))->trigger();
    QVERIFY(project.dialogs.messages.isEmpty());
    // Clear View empties the period even under time banding, checks "qryEqual" and redraws.
    QCOMPARE(project.document().periodView(), QString());
    QCOMPARE(window.checkedItems(), QStringList{"qryEqual"});
    QCOMPARE(window.redraws, 1);
}

void TestViewCommands::dateViewEndsThePeriodAndDeduceDate()
{
    TestProject project;
    Window window(project);
    window.item(QStringLiteral("qryByWeek"))->trigger();
    project.document().options.deduceDate = true;
    window.item(QStringLiteral("mnuDedDate"))->setChecked(true);
    QCOMPARE(window.checkedItems(), QStringList{"qryByWeek"});

    // A date view clears the period view, Deduce Date and its check mark.
    window.item(QStringLiteral("qryEqandLess"))->trigger();
    QCOMPARE(window.checkedItems(), QStringList{"qryEqandLess"});
    QCOMPARE(project.document().periodView(), QString());
    QVERIFY(!project.document().options.deduceDate);
    QVERIFY(!window.item(QStringLiteral("mnuDedDate"))->isChecked());

    // Back to a week view: no date view stays checked.
    window.item(QStringLiteral("qryByWeek"))->trigger();
    QCOMPARE(window.checkedItems(), QStringList{"qryByWeek"});
    QCOMPARE(project.document().dateView(), DateView::Equal);

    // Choosing the view in force again keeps its check mark.
    window.item(QStringLiteral("qryByWeek"))->trigger();
    QCOMPARE(window.checkedItems(), QStringList{"qryByWeek"});
    // Four commands were triggered, including the repeat, and each redraws once.
    QCOMPARE(window.redraws, 4);
}

void TestViewCommands::viewSurvivesARestart_data() { addBothBackendRows(); }

void TestViewCommands::viewSurvivesARestart()
{
    KIVCARDS_FETCH_BACKEND(backend);
    TestProject project(backend);
    {
        // The view is stored when a command is triggered, so it is already saved when this scope
        // destroys the window.
        Window window(project);
        window.item(QStringLiteral("qryEqandGrtr"))->trigger();
        window.item(QStringLiteral("qryByYear"))->trigger();
    }
    // Another user's view on the same project is kept apart.
    {
        // A second context with its own settings file and dialogs saves a prior-only view for
        // "marion" on the same project; the restart must still get tester's view.
        SettingsStore otherSettings(project.filePath(QStringLiteral("other.ini")));
        ScriptedDialogs otherDialogs;
        AppContext other(otherSettings, otherDialogs);
        other.useProject(project.path());
        other.session.userId = QStringLiteral("marion");
        other.document.setPeriodView(PeriodView::None);
        other.document.setDateView(DateView::PriorOnly);
        UserView::saveUserView(other.db, other.session.userId, other.document);
    }

    // The next run, for the same user and project.
    ScriptedDialogs dialogs;
    // Shares the project's settings but has new dialogs and a new document, as a fresh run would.
    AppContext restarted(project.settings(), dialogs);
    restarted.useProject(project.path());
    restarted.session.userId = QStringLiteral("tester");
    // Set because presentation() depends on the session's settings.
    restarted.session.settings.useDate = true;
    UserView::restoreViewRow(restarted.db, restarted.session.userId, restarted.document);
    QCOMPARE(restarted.document.periodView(), PeriodView::Year);
    QCOMPARE(restarted.document.dateView(), DateView::Equal);
    QCOMPARE(UserView::presentation(restarted.document, restarted.session.settings).operText, QStringLiteral("Year View"));

    // A date view comes back too.
    {
        Window window(project);
        window.item(QStringLiteral("qryGrtr"))->trigger();
    }
    // Restored again into the same document after a second window stored a future-only view over
    // the year view.
    UserView::restoreViewRow(restarted.db, restarted.session.userId, restarted.document);
    QCOMPARE(restarted.document.periodView(), QString());
    QCOMPARE(restarted.document.dateView(), DateView::FutureOnly);
    QCOMPARE(UserView::presentation(restarted.document, restarted.session.settings).checkedDateItem, QStringLiteral("Future Only"));
}

KIVCARDS_TEST_MAIN(TestViewCommands)
#include "tst_viewcommands.moc"
