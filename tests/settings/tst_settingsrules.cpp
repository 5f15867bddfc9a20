// The settings dialog's rules without the window: keyboard filters, the
// checks on leaving a box, the band slot calculation, the order of OK's
// checks, the own sort order and the field lists.
#include "support/testmain.h"
#include "common/kiverror.h"
#include "settings/settingsrules.h"
#include "settings/sortchoice.h"
#include "store/orgsettings.h"

#include <QtTest>

using namespace SettingsRules;

namespace {

// Entries that pass every check of OK (time banding off).
OkEntries passingEntries()
{
    // Panels 8 within the max of 32, slots 30, a 9-to-5 day in half hours at spacing 1 (17 slots,
    // unused while banding is off), a project name and the date in use. Each OK row changes one or
    // two of these so that just the named check fails.
    OkEntries e;
    e.panelsMax = 32;
    e.caption = QStringLiteral("KivCards Settings");
    e.panels = QStringLiteral("8");
    e.slotsText = QStringLiteral("30");
    e.start = QStringLiteral("09:00:00");
    e.end = QStringLiteral("17:00:00");
    e.interval = QStringLiteral("00:30:00");
    e.spacing = QStringLiteral("1");
    e.projectName = QStringLiteral("Works");
    e.useDate = true;
    return e;
}

// Builds alias rows whose last two flags are false. Card names are read as Latin-1 and display
// names as UTF-8, so an accented display name such as "Café" comes through intact.
QList<FieldAlias> aliases(std::initializer_list<std::pair<const char *, const char *>> rows)
{
    QList<FieldAlias> list;
    for (const auto &[cardName, display] : rows)
        list.append({QString::fromLatin1(cardName), QString::fromUtf8(display), false, false});
    return list;
}

// Pairs the text shown in the sort list with the column it sorts on.
SortField field(const char *text, const char *column)
{
    return {QString::fromUtf8(text), QString::fromUtf8(column)};
}

}  // namespace

class TestSettingsRules : public QObject {
    Q_OBJECT
private slots:
    void keyFilter_data();
    void keyFilter();
    void leavingChecks_data();
    void leavingChecks();
    void slotsRequired_data();
    void slotsRequired();
    void slotsRequiredRefusesWhatIsNotATime_data();
    void slotsRequiredRefusesWhatIsNotATime();
    void okStopsAtTheFirstFailingCheck_data();
    void okStopsAtTheFirstFailingCheck();
    void okAsksAboutTheSlotsOnlyBelowNinety_data();
    void okAsksAboutTheSlotsOnlyBelowNinety();
    void okAsksBeforeRestoringDefaults();
    void panelSizesAndCount();
    void ownSortRefusesFieldsAlreadyChosen();
    void ownSortTakesOnlyCardColumns();
    void fieldLists();
};

// Each row gives a box number, the key code and its text, the action forKey must return, and the
// refusal keyRefusal gives for that box; the refusal is compared only on Reject rows.
void TestSettingsRules::keyFilter_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("refusal");

    // KeyAction values travel as ints because the data columns are declared int.
    const int accept = int(KeyAction::Accept), reject = int(KeyAction::Reject);
    const QString numbers = QStringLiteral("You must supply Numbers");
    const QString time = QStringLiteral("You must supply Time e.g. 09:00:00");
    QTest::newRow("digit in panels") << 0 << int(Qt::Key_5) << "5" << accept << numbers;
    QTest::newRow("letter in panels") << 0 << int(Qt::Key_A) << "a" << reject << numbers;
    // The slots box (2) follows the same number rule as panels, so a colon and a space are both
    // refused there.
    QTest::newRow("colon in slots") << 2 << int(Qt::Key_Colon) << ":" << reject << numbers;
    QTest::newRow("space in slots") << 2 << int(Qt::Key_Space) << " " << reject << numbers;
    QTest::newRow("backspace in panels") << 0 << int(Qt::Key_Backspace) << "\b" << accept << numbers;
    // Time boxes accept the colon, and their refusal names the time format instead of numbers.
    QTest::newRow("colon in start") << 202 << int(Qt::Key_Colon) << ":" << accept << time;
    QTest::newRow("letter in interval") << 204 << int(Qt::Key_X) << "x" << reject << time;
    // The spacing box (205) accepts a letter: it is caught only on leaving the box with banding
    // on.
    QTest::newRow("letter in spacing passes") << 205 << int(Qt::Key_X) << "x" << accept << numbers;
    // Key code 0 with non-ASCII text, as a composed character arrives, is accepted in the project
    // name box.
    QTest::newRow("non-ASCII in project name") << 501 << 0 << "\u00e9" << accept << numbers;
    // Return gives MoveNext in the panels box but only Accept in a time box.
    QTest::newRow("enter in panels") << 0 << int(Qt::Key_Return) << "\r" << int(KeyAction::MoveNext) << numbers;
    QTest::newRow("enter in start") << 202 << int(Qt::Key_Return) << "\r" << accept << time;
    // Escape gives Restore in this box as well.
    QTest::newRow("escape anywhere") << 503 << int(Qt::Key_Escape) << "\x1b" << int(KeyAction::Restore) << numbers;
}

void TestSettingsRules::keyFilter()
{
    QFETCH(int, box);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, action);
    QFETCH(QString, refusal);
    QCOMPARE(int(forKey(box, key, text)), action);
    // A refusal matters only for a rejected key, and its title is expected to be empty.
    if (action == int(KeyAction::Reject)) {
        QCOMPARE(keyRefusal(box).text, refusal);
        QVERIFY(keyRefusal(box).title.isEmpty());
    }
}

void TestSettingsRules::leavingChecks_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("panelsMax");
    QTest::addColumn<bool>("timeBanding");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");  // empty: the box passes

    const QString format = QStringLiteral("Please supply the value in the format 13:59:59");
    // The limit comes from the panelsMax argument: 25 over the Large size's 20 fails while exactly
    // 20 passes, so the bound is inclusive.
    QTest::newRow("25 panels on Large") << 0 << "25" << 20 << false << "" << "A value between 1 and 20 must be supplied";
    QTest::newRow("20 panels on Large") << 0 << "20" << 20 << false << "" << "";
    QTest::newRow("no panels") << 0 << "0" << 32 << false << "" << "A value between 1 and 32 must be supplied";
    // An empty box gets its own message, distinct from 0, which fails the range check.
    QTest::newRow("empty panels") << 0 << "" << 32 << false << "" << "You must supply a Value";
    // Slots have a fixed ceiling of 100, inclusive.
    QTest::newRow("101 slots") << 2 << "101" << 32 << false << "" << "A value between 1 and 100 must be supplied";
    QTest::newRow("100 slots") << 2 << "100" << 32 << false << "" << "";
    // 24:00:00 passes but 24:30:00 does not, so midnight may end the day and nothing later is
    // allowed.
    QTest::newRow("24:00:00") << 203 << "24:00:00" << 32 << true << "" << "";
    QTest::newRow("24:30:00") << 203 << "24:30:00" << 32 << true << "" << format;
    QTest::newRow("12:60:00") << 202 << "12:60:00" << 32 << true << "" << format;
    QTest::newRow("12:00:60") << 202 << "12:00:60" << 32 << true << "" << format;
    // A one-digit hour is refused; the format needs two digits in each part.
    QTest::newRow("9:00:00") << 202 << "9:00:00" << 32 << true << "" << format;
    QTest::newRow("25:00:00") << 202 << "25:00:00" << 32 << true << "" << format;
    QTest::newRow("13:59:59") << 204 << "13:59:59" << 32 << true << "" << "";
    // With banding off a time box is not checked on leaving, even for "9".
    QTest::newRow("bad time, banding off") << 202 << "9" << 32 << false << "" << "";
    QTest::newRow("empty spacing, banding on")
        << 205 << "" << 32 << true << "Time Banding Issue" << "You are using Time Banding you must supply a value";
    // Spacing only has to be non-empty when leaving with banding on; its content is not checked
    // here, though slotsRequired throws on "one" or an empty value.
    QTest::newRow("any spacing, banding on") << 205 << "x" << 32 << true << "" << "";
    // Alias boxes allow up to 10 characters: eleven letters are refused, ten characters including
    // punctuation pass.
    QTest::newRow("alias of 11") << 425 << "Elevenchars" << 32 << false << ""
                                 << "Sorry a max of 10 is allowed for field names";
    QTest::newRow("alias of 10") << 401 << "Ten chars!" << 32 << false << "" << "";
    // Of these rows only the project name and the banding spacing carry a title.
    QTest::newRow("no project name") << 501 << "" << 32 << false << "Organisation System Name"
                                     << "You must supply a System Name, this is used extensively";
    QTest::newRow("empty owner") << 502 << "" << 32 << false << "" << "";
}

void TestSettingsRules::leavingChecks()
{
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(int, panelsMax);
    QFETCH(bool, timeBanding);
    QFETCH(QString, title);
    QFETCH(QString, message);
    // A notice is present exactly when the row's message is non-empty.
    const auto notice = leavingCheck(box, text, panelsMax, timeBanding);
    QCOMPARE(notice.has_value(), !message.isEmpty());
    if (notice) {
        QCOMPARE(notice->text, message);
        QCOMPARE(notice->title, title);
    }
}

void TestSettingsRules::slotsRequired_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("spacing");
    QTest::addColumn<int>("required");

    // 09:00 to 17:00 is 480 minutes, 16 half-hour intervals, plus one for the last slot gives 17,
    // times spacing 1.
    QTest::newRow("9 to 5 by half hours") << "09:00:00" << "17:00:00" << "00:30:00" << "1" << 17;
    // Spacing multiplies the count: 17 × 2 = 34, and 17 × 7 = 119, the over-limit case of the OK
    // checks.
    QTest::newRow("spacing 2") << "09:00:00" << "17:00:00" << "00:30:00" << "2" << 34;
    QTest::newRow("spacing 7") << "09:00:00" << "17:00:00" << "00:30:00" << "7" << 119;
    // Reversed times give the same 17, so the gap is taken without its sign.
    QTest::newRow("end before start") << "17:00:00" << "09:00:00" << "00:30:00" << "1" << 17;
    // Seconds are dropped from both the end and the interval, leaving 480 / 30 again.
    QTest::newRow("seconds ignored") << "09:00:00" << "17:00:59" << "00:30:45" << "1" << 17;
    // 7.5 hours of 45 minutes: 10 intervals.
    QTest::newRow("45 minute bands") << "09:00:00" << "16:30:00" << "00:45:00" << "1" << 11;
    // 1 hour of 40 minutes is 1.5 intervals: 1 + 1.5 = 2.5 goes to 2, 2 + 3 = 5.
    QTest::newRow("half to even, down") << "09:00:00" << "10:00:00" << "00:40:00" << "1" << 2;
    // Rounding comes after the spacing: 2.5 × 3 = 7.5, which half-to-even rounds up to 8, while
    // 2.5 × 1 rounds down to 2.
    QTest::newRow("half to even, odd spacing") << "09:00:00" << "10:00:00" << "00:40:00" << "3" << 8;
    // An end of 24:00:00 counts as the end of the day: 16 one-hour intervals plus one gives 17.
    QTest::newRow("to midnight") << "08:00:00" << "24:00:00" << "01:00:00" << "1" << 17;
}

void TestSettingsRules::slotsRequired()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, interval);
    QFETCH(QString, spacing);
    QFETCH(int, required);
    QCOMPARE(SettingsRules::slotsRequired(start, end, interval, spacing), required);
}

void TestSettingsRules::slotsRequiredRefusesWhatIsNotATime_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("spacing");
    QTest::newRow("empty start") << "" << "00:30:00" << "1";
    QTest::newRow("text start") << "nine" << "00:30:00" << "1";
    QTest::newRow("impossible start") << "09:75:00" << "00:30:00" << "1";
    QTest::newRow("zero interval") << "09:00:00" << "00:00:00" << "1";
    // Thirty seconds becomes zero minutes once seconds are dropped, so it fails like the zero
    // interval.
    QTest::newRow("interval of seconds") << "09:00:00" << "00:00:30" << "1";
    QTest::newRow("spacing not a number") << "09:00:00" << "00:30:00" << "one";
    QTest::newRow("no spacing") << "09:00:00" << "00:30:00" << "";
}

void TestSettingsRules::slotsRequiredRefusesWhatIsNotATime()
{
    QFETCH(QString, start);
    QFETCH(QString, interval);
    QFETCH(QString, spacing);
    // The end is held at a valid 17:00:00 so that only the row's own field can raise the KivError.
    QVERIFY_THROWS_EXCEPTION(KivError, SettingsRules::slotsRequired(start, QStringLiteral("17:00:00"), interval, spacing));
}

void TestSettingsRules::okStopsAtTheFirstFailingCheck_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("focusBox");
    QTest::addColumn<int>("focusSwitch");

    // Read-only and flip mode are both set and the read-only message is expected, so permission is
    // checked before flip mode.
    QTest::newRow("read only, flip mode too")
        << "readOnly flip" << "Save Settings Denied"
        << "Your permissions are for Read Only\r\nYou can not amend these Settings\r\nIf this is incorrect please "
           "contact your administrator."
        << -1 << -1;
    QTest::newRow("flip mode") << "flip" << "Sorry No Save Settings during Flip mode"
                               << "It is not permissable to Save Settings in Re Analyse mode" << -1 << -1;
    // focusBox and focusSwitch name where the dialog should put focus; -1 means none.
    QTest::newRow("empty panel box") << "noPanels" << "" << "You must supply a Value" << 0 << -1;
    QTest::newRow("too many panels") << "manyPanels" << "" << "A value between 1 and 32 must be supplied" << 0 << -1;
    QTest::newRow("empty band box") << "banding noSpacing" << "Time Banding Issue"
                                    << "You are using Time Banding you must supply a value" << 205 << -1;
    QTest::newRow("no project name") << "noName" << "Organisation System Name"
                                     << "You must supply a System Name, this is used extensively" << 501 << -1;
    // Banding with spacing 7 needs 17 × 7 = 119 slots, over 100; this refusal comes instead of any
    // question about the 30 in the slots box.
    QTest::newRow("119 slots") << "banding spacing7" << "Time Banding Issue"
                               << "Your combination of Start, End, Interval and Spacing \r\nresults in a value (119) "
                                  "greater than the allowable maximum (100)"
                               << -1 << -1;
    // slots17 makes the slots box agree with the 17 required, so no question step comes before the
    // no-date conflict.
    QTest::newRow("banding without date") << "banding slots17 noDate" << "No Date when Sorting"
                                          << "Warning there is a conflict!\r\nYou have opted to use No Date with Time "
                                             "Banding.\r\n\r\nPlease amend one or the other!"
                                          << -1 << -1;
    QTest::newRow("own sort, nothing chosen")
        << "custom" << "No Selection Criteria"
        << "You have opted for your own query (see Sort Order)\r\nbut no fields have been selected, please correct - "
           "uncheck or select!"
        << -1 << -1;
    // "sorted" gives userSort a field, so the empty-selection check passes and the banding
    // conflict is reached.
    QTest::newRow("own sort and banding") << "custom sorted banding slots17" << "Own Query Conflict"
                                          << "You have opted for your own query (see Sort Order)\r\nbut this conflicts "
                                             "with your choice for Time Banding!"
                                          << -1 << -1;
    // Label 1 is shown with a name; labels 9 and 10 are shown with none, and only the first, 9, is
    // reported, with its switch 409 to take focus.
    QTest::newRow("label shown without a name")
        << "alias" << "Alias Settings"
        << "You have chosen to display a label but have\r\nnot made an entry for label number 9" << -1 << 409;
}

void TestSettingsRules::okStopsAtTheFirstFailingCheck()
{
    QFETCH(QString, change);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, focusBox);
    QFETCH(int, focusSwitch);

    OkEntries e = passingEntries();
    // Each space-separated word is one change to the passing entries, so a row can combine
    // several.
    const QStringList changes = change.split(QLatin1Char(' '));
    e.readOnly = changes.contains(QStringLiteral("readOnly"));
    e.flipMode = changes.contains(QStringLiteral("flip"));
    if (changes.contains(QStringLiteral("noPanels")))
        e.panels.clear();
    if (changes.contains(QStringLiteral("manyPanels")))
        e.panels = QStringLiteral("33");
    e.timeBanding = changes.contains(QStringLiteral("banding"));
    if (changes.contains(QStringLiteral("noSpacing")))
        e.spacing.clear();
    if (changes.contains(QStringLiteral("spacing7")))
        e.spacing = QStringLiteral("7");
    if (changes.contains(QStringLiteral("slots17")))
        e.slotsText = QStringLiteral("17");
    if (changes.contains(QStringLiteral("noName")))
        e.projectName.clear();
    e.useDate = !changes.contains(QStringLiteral("noDate"));
    e.useCustomSort = changes.contains(QStringLiteral("custom"));
    if (changes.contains(QStringLiteral("sorted")))
        e.userSort = QStringLiteral("Town; ");
    if (changes.contains(QStringLiteral("alias"))) {
        // The alias arrays are indexed from 0, so index 8 is label number 9.
        e.aliasShown[0] = true;
        e.aliasNames[0] = QStringLiteral("Start");
        e.aliasShown[8] = true;
        e.aliasShown[9] = true;
    }

    // Exactly one step that stops: checking ends at the first failure instead of collecting every
    // failure.
    const QList<OkStep> steps = okSteps(e);
    QVERIFY(stops(steps));
    QCOMPARE(steps.size(), 1);
    QCOMPARE(steps.last().notice.title, title);
    QCOMPARE(steps.last().notice.text, text);
    QCOMPARE(steps.last().focusBox, focusBox);
    QCOMPARE(steps.last().focusSwitch, focusSwitch);

    // Passing entries give no steps at all, so the single step above came from the row's changes.
    e = passingEntries();
    QVERIFY(okSteps(e).isEmpty());
}

void TestSettingsRules::okAsksAboutTheSlotsOnlyBelowNinety_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("spacing");
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("required");
    QTest::addColumn<bool>("asks");
    // A question comes when the count required differs from the slots box and is below 90: 17
    // against 30 asks, 17 against 17 does not, 85 (17 × 5) against 30 asks.
    QTest::newRow("17 required, 30 given") << "17:00:00" << "00:30:00" << "1" << "30" << 17 << true;
    QTest::newRow("17 required, 17 given") << "17:00:00" << "00:30:00" << "1" << "17" << 17 << false;
    QTest::newRow("85 required, 30 given") << "17:00:00" << "00:30:00" << "5" << "30" << 85 << true;
    // From 90 to 100 a number differing from the box asks nothing.
    QTest::newRow("92 required, 30 given") << "14:30:00" << "00:15:00" << "4" << "30" << 92 << false;
}

// The 92 row is 09:00 to 14:30, 330 minutes in 15-minute intervals: 22 + 1 = 23, times spacing 4 =
// 92, past 90, so no question.
void TestSettingsRules::okAsksAboutTheSlotsOnlyBelowNinety()
{
    QFETCH(QString, end);
    QFETCH(QString, interval);
    QFETCH(QString, spacing);
    QFETCH(QString, given);
    QFETCH(int, required);
    QFETCH(bool, asks);
    OkEntries e = passingEntries();
    e.timeBanding = true;
    e.end = end;
    e.interval = interval;
    e.spacing = spacing;
    e.slotsText = given;
    // Confirms each row's required count, so the expected text below uses the number okSteps works
    // out.
    QCOMPARE(SettingsRules::slotsRequired(e.start, e.end, e.interval, e.spacing), required);

    const QList<OkStep> steps = okSteps(e);
    // A question is not a stopping step; OK may still go on.
    QVERIFY(!stops(steps));
    QCOMPARE(steps.size(), asks ? 1 : 0);
    if (asks) {
        QVERIFY(steps.first().kind == OkStep::Kind::Ask);
        QCOMPARE(steps.first().notice.title, QStringLiteral("KivCards Settings"));
        // The question quotes the count required and the slots box text as typed.
        QCOMPARE(steps.first().notice.text,
                 QStringLiteral("You are using Time Banding \r\nso the number of slots required is: %1\r\nShould I use "
                                "the value (%2) you have supplied?")
                     .arg(required)
                     .arg(given));
    }
}

void TestSettingsRules::okAsksBeforeRestoringDefaults()
{
    OkEntries e = passingEntries();
    // Asking to restore the defaults gives a single Ask step even though every other entry passes.
    e.restoreDefaults = true;
    const QList<OkStep> steps = okSteps(e);
    QCOMPARE(steps.size(), 1);
    QVERIFY(steps.first().kind == OkStep::Kind::Ask);
    QCOMPARE(steps.first().notice.text,
             QStringLiteral("This will reset all of your existing settings\r\nDo you wish to continue"));
}

void TestSettingsRules::panelSizesAndCount()
{
    // panelSizeIndex finds a size by its max in this list order and gives -1 for any other max,
    // such as 25 or 0.
    QCOMPARE(panelSizeEntries(),
             QStringList({"Default 32 max", "Large 20 max", "Medium 40 max", "Small 50 max"}));
    QCOMPARE(panelSizeIndex(20), 1);
    QCOMPARE(panelSizeIndex(50), 3);
    QCOMPARE(panelSizeIndex(25), -1);
    QCOMPARE(panelSizeIndex(0), -1);

    // A notice comes only when the count exceeds the chosen size's max; an equal count and an
    // empty box both pass.
    const auto notice = panelCountCheck(20, QStringLiteral("32"));
    QVERIFY(notice);
    QCOMPARE(notice->text, QStringLiteral("The number of panels you have entered is greater than that selected"));
    QVERIFY(!panelCountCheck(20, QStringLiteral("20")));
    QVERIFY(!panelCountCheck(20, QString()));

    // With the second flag false there is no question; with both flags true the given title is
    // passed through.
    QVERIFY(!stickyQuestion(true, false, QStringLiteral("x")));
    const auto question = stickyQuestion(true, true, QStringLiteral("KivCards Settings"));
    QVERIFY(question);
    QCOMPARE(question->title, QStringLiteral("KivCards Settings"));
    QCOMPARE(question->text, QStringLiteral("You are using Time Banding \r\nand you have just selected 'Sticky "
                                            "positioning'\r\nTime Banding will take precedence, Continue?"));
}

void TestSettingsRules::ownSortRefusesFieldsAlreadyChosen()
{
    // SortChoice starts from an existing userSort and tail, both empty here.
    SortChoice sort{QString(), QString()};
    QVERIFY(sort.choose(field("Kiv3", "Kiv3")) == SortChoice::Result::Added);
    QVERIFY(sort.choose(field("Kiv5", "Kiv5")) == SortChoice::Result::Added);
    // userSort gathers the display texts, each followed by "; ", and tail gathers the columns,
    // each preceded by ", ".
    QCOMPARE(sort.userSort(), QStringLiteral("Kiv3; Kiv5; "));
    QCOMPARE(sort.tail(), QStringLiteral(", Kiv3, Kiv5"));

    // The same field, in another case, and a name inside one chosen before.
    QVERIFY(sort.choose(field("kiv3", "Kiv3")) == SortChoice::Result::AlreadyChosen);
    // The match is textual: "Town" found inside "Towns; " is refused, and the tail stays as it
    // was.
    SortChoice towns{QStringLiteral("Towns; "), QStringLiteral(", Kiv4")};
    QVERIFY(towns.choose(field("Town", "Kiv6")) == SortChoice::Result::AlreadyChosen);
    QCOMPARE(towns.tail(), QStringLiteral(", Kiv4"));
    QCOMPARE(SortChoice::alreadyChosen().title, QStringLiteral("Own sort selection error"));
    QCOMPARE(SortChoice::alreadyChosen().text, QStringLiteral("You have already selected this field"));

    // clear empties both strings, so the same field can then be chosen again.
    sort.clear();
    QVERIFY(sort.userSort().isEmpty() && sort.tail().isEmpty());
    QVERIFY(sort.choose(field("Kiv3", "Kiv3")) == SortChoice::Result::Added);

    // shownTail hides a tail naming the table-qualified Kiv_Ref and passes other tails unchanged.
    QVERIFY(SortChoice::shownTail(QStringLiteral(", tblKivCards.Kiv_Ref")).isEmpty());
    QCOMPARE(SortChoice::shownTail(QStringLiteral(", Kiv3")), QStringLiteral(", Kiv3"));
}

void TestSettingsRules::ownSortTakesOnlyCardColumns()
{
    SortChoice sort{QString(), QString()};
    // A column that is not a bare card column name is Ignored and leaves both strings untouched,
    // while lower-case "kiv4" is stored as "Kiv4".
    QVERIFY(sort.choose(field("Evil", "Kiv3; DROP TABLE tblKivCards")) == SortChoice::Result::Ignored);
    QVERIFY(sort.choose(field("Town", "kiv4")) == SortChoice::Result::Added);
    QCOMPARE(sort.tail(), QStringLiteral(", Kiv4"));
    QCOMPARE(sort.userSort(), QStringLiteral("Town; "));

    // The "lbl" prefix is dropped, lblBogus is left out, an empty display name falls back to the
    // column, and "As Entered" on Kiv_Ref and the given extra item follow at the end.
    const QList<SortField> fields = SettingsFields::sortFields(
        aliases({{"lblKiv3", "Town"}, {"lblBogus", "Bogus"}, {"lblOwning_Panel", ""}}), QStringLiteral("Colour"));
    QVERIFY(fields == (QList<SortField>{{QStringLiteral("Town"), QStringLiteral("Kiv3")},
                                         {QStringLiteral("Owning_Panel"), QStringLiteral("Owning_Panel")},
                                         {QStringLiteral("As Entered"), QStringLiteral("Kiv_Ref")},
                                         {QStringLiteral("Colour"), QStringLiteral("Colour")}}));
}

void TestSettingsRules::fieldLists()
{
    // The headings use the display name or, when it is empty, the column without "lbl", and end
    // with "As Entered".
    const QList<FieldAlias> list = aliases({{"lblKiv_Start", ""}, {"lblKiv3", "Town"}, {"lblKiv4", "Caf\u00e9 'n' 50%"}});
    const QStringList headings = SettingsFields::headingEntries(list);
    QCOMPARE(headings, QStringList({"Kiv_Start", "Town", "Caf\u00e9 'n' 50%", "As Entered"}));
    // The heading is read as the board reads it: a display name or a column.
    QCOMPARE(SettingsFields::headingIndex(list, QStringLiteral("Town")), 1);
    QCOMPARE(SettingsFields::headingIndex(list, QStringLiteral("Kiv3")), 1);
    QCOMPARE(SettingsFields::headingIndex(list, QStringLiteral("Kiv_Start")), 0);
    // "As Entered" follows the three aliases at index 3, and text matching neither a name nor a
    // column gives -1.
    QCOMPARE(SettingsFields::headingIndex(list, QStringLiteral("As Entered")), 3);
    QCOMPARE(SettingsFields::headingIndex(list, QStringLiteral("Nothing like it")), -1);
    // The last sort entry is the extra item exactly as passed, here "Color".
    QCOMPARE(SettingsFields::sortFields(list, QStringLiteral("Color")).last().text, QStringLiteral("Color"));
}

KIVCARDS_TEST_GUILESS_MAIN(TestSettingsRules)
#include "tst_settingsrules.moc"
