// Saving the settings dialog's values and restoring the system defaults.
#include "support/testmain.h"
#include "store/orgsettings.h"
#include "store/sqlvalue.h"
#include "support/dialogvalues.h"
#include "support/testproject.h"

#include <QtTest>

namespace {

// Replaces every tblPanel row with panels 1..count, each named "Old N" with 12 slots, giving each
// test a known starting layout.
void setPanelCount(TestProject &project, int count)
{
    project.db().exec(QStringLiteral("DELETE FROM tblPanel"));
    for (int panel = 1; panel <= count; ++panel)
        project.db().exec(QStringLiteral("INSERT INTO tblPanel (Panel, Display_name, Slots_Number) VALUES (?, ?, 12)"),
                          {panel, QStringLiteral("Old %1").arg(panel)});
}

}  // namespace

class OrgSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void restoreDefaultsLeavesEightPanels_data();
    void restoreDefaultsLeavesEightPanels();
    void restoreDefaultsResetsRowAndAliases();
    void saveSettingsResizesPanels_data();
    void saveSettingsResizesPanels();
    void saveSettingsWritesRowAndAliases();
    void customSortIsSavedOnlyWhenTicked();
    void missingAliasesAreReported();
    void applyKeepsColoursLeftNull();
    void nullInAnAlwaysReadColumnFailsTheLoad();
    void storedDatesAreRead_data();
    void storedDatesAreRead();
    void storedTimesAreRead_data();
    void storedTimesAreRead();
    void datesAndTimesAreWritten();
};

// Fewer, more and exactly eight panels, so the reset is checked for deleting, adding and keeping
// rows.
void OrgSettingsTest::restoreDefaultsLeavesEightPanels_data()
{
    QTest::addColumn<int>("before");
    QTest::newRow("12 panels") << 12;
    QTest::newRow("5 panels") << 5;
    QTest::newRow("8 panels") << 8;
}

void OrgSettingsTest::restoreDefaultsLeavesEightPanels()
{
    QFETCH(int, before);
    TestProject project;
    setPanelCount(project, before);

    // The user id is passed in because the defaults write an owner text built from the login,
    // checked in the next test.
    QVERIFY(OrgSettingsStore::restoreDefaults(project.db(), project.session().userId, project.dialogs));

    const OrgSettings s = OrgSettingsStore::load(project.db());
    // The panels are renumbered 1..8 with default names and 30 slots, whatever the count before.
    QCOMPARE(s.panels.size(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(s.panels.at(i).panel, i + 1);
        QCOMPARE(s.panels.at(i).displayName, QStringLiteral("Panel %1").arg(i + 1));
        QCOMPARE(s.panels.at(i).slotsNumber, 30);
    }
    // A successful restore shows exactly one confirmation message.
    QCOMPARE(project.dialogs.messages.size(), 1);
    QCOMPARE(project.dialogs.last().title, QStringLiteral("Restore System Defaults"));
    QCOMPARE(project.dialogs.last().text, QStringLiteral("System Defaults Restored"));
}

void OrgSettingsTest::restoreDefaultsResetsRowAndAliases()
{
    // The login is long enough to overflow the owner column.
    TestProject project(QStringLiteral("a-very-long-login-name-that-goes-on"));
    project.db().exec(QStringLiteral("UPDATE tblOrg SET System_name = 'Mine', Panels_Num = 50, Use_Date = 1,"
                                     " Use_CustomQry = 1, CustomQry = ', tblKivCards.Kiv5', Reload = 1"));
    project.db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Name', Showme = 1, Combome = 1"));

    QVERIFY(OrgSettingsStore::restoreDefaults(project.db(), project.session().userId, project.dialogs));

    const OrgSettings s = OrgSettingsStore::load(project.db());
    QCOMPARE(s.systemName, QStringLiteral("KivCard System"));
    QCOMPARE(s.panelsNum, 20);
    QVERIFY(!s.useDate && !s.useCustomQry && !s.reload);
    QVERIFY(s.customQry.isEmpty());
    // "Default board by " is 17 characters and the login 35, making 52, so the owner is cut to 50.
    QCOMPARE(s.owner.size(), 50);
    QVERIFY(s.owner.startsWith(QStringLiteral("Default board by a-very-long-login")));
    for (const FieldAlias &alias : s.aliases)
        QVERIFY(alias.displayName.isEmpty() && !alias.showme && !alias.combome);
}

void OrgSettingsTest::saveSettingsResizesPanels_data()
{
    QTest::addColumn<int>("newCount");
    QTest::newRow("10 on 12 deletes 11 and 12") << 10;
    QTest::newRow("14 on 12 adds 13 and 14") << 14;
}

void OrgSettingsTest::saveSettingsResizesPanels()
{
    QFETCH(int, newCount);
    TestProject project;
    setPanelCount(project, 12);
    // panelsMax is set high enough (20) for both the 10- and 14-panel rows.
    project.session().settings.panelsMax = 20;

    // completeDialogValues gives the new panel count and 40 slots. All resulting panels are
    // expected to have 40 slots, kept ones included.
    QVERIFY(OrgSettingsStore::saveSettings(project.db(), project.session().settings, completeDialogValues(newCount, 40),
                                           project.dialogs));

    const OrgSettings s = OrgSettingsStore::load(project.db());
    QCOMPARE(s.panels.size(), newCount);
    for (int i = 0; i < newCount; ++i) {
        QCOMPARE(s.panels.at(i).panel, i + 1);
        QCOMPARE(s.panels.at(i).slotsNumber, 40);
        // Kept panels keep their names; added ones have none, so they read "Spare".
        QCOMPARE(s.panels.at(i).displayName, i < 12 ? QStringLiteral("Old %1").arg(i + 1) : QString());
    }
    // A successful save shows no message.
    QVERIFY(project.dialogs.messages.isEmpty());
}

void OrgSettingsTest::saveSettingsWritesRowAndAliases()
{
    TestProject project;
    // The saved Panels_Num follows this session value: 40 is read back below, not the 8 panels in
    // the dialog values.
    project.session().settings.panelsMax = 40;
    SettingsDialogValues values = completeDialogValues(8, 30);
    // Box 502 is the owner. Boxes 401..425 are the display names of aliases 0..24.
    values.txtMain[502] = QStringLiteral("Ops");
    values.txtMain[511] = QString();  // an empty box writes Null
    values.txtMain[401] = QStringLiteral("Starts");
    // Check boxes 401.. set showme, and 451..475 set combome for aliases 0..24, so 458 is alias 7
    // and 475 is alias 24.
    values.chkMain[401] = true;
    values.txtMain[425] = QStringLiteral("Last field");
    values.chkMain[475] = true;
    values.chkMain[458] = true;
    values.chkMain[451] = true;  // rows 1..7 have no drop-down switch
    values.chkMain[201] = true;
    values.chkMain[4] = true;
    // The colour is stored as its decimal text: 0x123456 is 1193046.
    values.txtMainColour[101] = 0x123456;

    QVERIFY(OrgSettingsStore::saveSettings(project.db(), project.session().settings, values, project.dialogs));

    const OrgSettings s = OrgSettingsStore::load(project.db());
    QCOMPARE(s.owner, QStringLiteral("Ops"));
    QVERIFY(project.db().scalar(QStringLiteral("SELECT email_address IS NULL FROM tblOrg WHERE Org_Id = 1")).toBool());
    QCOMPARE(s.panelsNum, 40);
    QVERIFY(s.timeBanding && s.warnNoCards && s.allowRetro && !s.useDate);
    QCOMPARE(s.backColour, QString::number(0x123456));
    QCOMPARE(s.aliases.at(0).displayName, QStringLiteral("Starts"));
    QVERIFY(s.aliases.at(0).showme);
    QVERIFY(!s.aliases.at(0).combome);
    // Alias 7 takes its drop-down switch while alias 0 ignored 451, matching the rule for rows
    // 1..7.
    QVERIFY(s.aliases.at(7).combome);
    QCOMPARE(s.aliases.at(24).displayName, QStringLiteral("Last field"));
    QVERIFY(s.aliases.at(24).combome);
    QVERIFY(!s.aliases.at(1).showme);
}

void OrgSettingsTest::customSortIsSavedOnlyWhenTicked()
{
    TestProject project;
    project.session().settings.panelsMax = 20;
    project.session().settings.customQry = QStringLiteral(", tblKivCards.Kiv5");
    project.session().settings.userVerofQry = QStringLiteral("Sort by Town");
    SettingsDialogValues values = completeDialogValues(8, 30);
    values.lblMain[303] = QStringLiteral(", tblKivCards.Kiv5");
    // Box 302 ticks the custom sort. The sort text and its user-facing name come from the session
    // settings.
    values.chkMain[302] = true;
    QVERIFY(OrgSettingsStore::saveSettings(project.db(), project.session().settings, values, project.dialogs));
    OrgSettings s = OrgSettingsStore::load(project.db());
    QVERIFY(s.useCustomQry);
    QCOMPARE(s.customQry, QStringLiteral(", tblKivCards.Kiv5"));
    QCOMPARE(s.userVerofQry, QStringLiteral("Sort by Town"));

    // Saving with the box cleared empties both the sort text and its name, whatever the session
    // holds.
    values.chkMain[302] = false;
    QVERIFY(OrgSettingsStore::saveSettings(project.db(), project.session().settings, values, project.dialogs));
    s = OrgSettingsStore::load(project.db());
    QVERIFY(!s.useCustomQry);
    QVERIFY(s.customQry.isEmpty() && s.userVerofQry.isEmpty());
}

void OrgSettingsTest::missingAliasesAreReported()
{
    TestProject project;
    project.session().settings.panelsMax = 20;
    // With tblTCA empty, both save and restore must refuse.
    project.db().exec(QStringLiteral("DELETE FROM tblTCA"));
    project.db().exec(QStringLiteral("UPDATE tblOrg SET System_name = 'Untouched'"));

    // Save reports the error through the dialog sink and returns false.
    QVERIFY(!OrgSettingsStore::saveSettings(project.db(), project.session().settings, completeDialogValues(8, 30),
                                            project.dialogs));
    QCOMPARE(project.dialogs.last().title, QStringLiteral("Major Error"));
    QCOMPARE(project.dialogs.last().text, QStringLiteral("There is no alias file, consult the administrator"));

    QVERIFY(!OrgSettingsStore::restoreDefaults(project.db(), project.session().userId, project.dialogs));
    QCOMPARE(project.dialogs.last().text, QStringLiteral("There is no alias file, consult the Administrator"));
    // Nothing half-written: the settings row is as it was.
    QCOMPARE(OrgSettingsStore::load(project.db()).systemName, QStringLiteral("Untouched"));
}

void OrgSettingsTest::applyKeepsColoursLeftNull()
{
    TestProject project;
    // Session value to be kept when the stored column is NULL.
    project.session().settings.slotColour = QStringLiteral("255");
    project.db().exec(QStringLiteral("UPDATE tblOrg SET SlotColour = NULL, PanelColour = 42"));
    // loadInto overwrites only the columns that hold values. The numeric PanelColour 42 is read
    // back as the text "42".
    OrgSettingsStore::loadInto(project.db(), project.session().settings);
    QCOMPARE(project.session().settings.slotColour, QStringLiteral("255"));
    QCOMPARE(project.session().settings.panelColour, QStringLiteral("42"));
    QCOMPARE(project.session().settings.customQry, DefaultCustomQry);
    QCOMPARE(project.session().settings.timeBandInterval, QTime(0, 30));
}

void OrgSettingsTest::nullInAnAlwaysReadColumnFailsTheLoad()
{
    TestProject project;
    // Card_Disp is one column that load always reads, so a NULL there throws instead of being
    // skipped.
    project.db().exec(QStringLiteral("UPDATE tblOrg SET Card_Disp = NULL"));
    QVERIFY_THROWS_EXCEPTION(KivError, OrgSettingsStore::load(project.db()));
}

void OrgSettingsTest::storedDatesAreRead_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDate>("expected");
    // Only year-month-day with dashes is read, and a trailing time is ignored. Impossible days,
    // other orders and short text give a null QDate.
    QTest::newRow("date") << QVariant(QStringLiteral("2025-06-27")) << QDate(2025, 6, 27);
    QTest::newRow("with a time") << QVariant(QStringLiteral("2025-06-27 08:30:00")) << QDate(2025, 6, 27);
    QTest::newRow("leap day") << QVariant(QStringLiteral("2024-02-29")) << QDate(2024, 2, 29);
    QTest::newRow("impossible day") << QVariant(QStringLiteral("2025-02-30")) << QDate();
    QTest::newRow("month 13") << QVariant(QStringLiteral("2025-13-01")) << QDate();
    QTest::newRow("letters") << QVariant(QStringLiteral("2025-O6-27")) << QDate();
    QTest::newRow("other order") << QVariant(QStringLiteral("27/06/2025")) << QDate();
    QTest::newRow("short") << QVariant(QStringLiteral("2025-06")) << QDate();
    // A null string-typed QVariant also gives a null date rather than an error.
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << QDate();
}

void OrgSettingsTest::storedDatesAreRead()
{
    QFETCH(QVariant, stored);
    QFETCH(QDate, expected);
    QCOMPARE(SqlValue::toDate(stored), expected);
}

void OrgSettingsTest::storedTimesAreRead_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QTime>("expected");
    // Hours may have one digit, seconds are optional and outer spaces are trimmed. Hour 24, minute
    // 60 and letters give a null QTime.
    QTest::newRow("hh:mm:ss") << "08:30:15" << QTime(8, 30, 15);
    QTest::newRow("one-digit hour") << "8:30:15" << QTime(8, 30, 15);
    QTest::newRow("no seconds") << "08:30" << QTime(8, 30);
    QTest::newRow("spaces") << " 08:30:00 " << QTime(8, 30);
    QTest::newRow("hour 24") << "24:00:00" << QTime();
    QTest::newRow("minute 60") << "08:60:00" << QTime();
    QTest::newRow("letters") << "08:3O:00" << QTime();
    QTest::newRow("empty") << "" << QTime();
}

void OrgSettingsTest::storedTimesAreRead()
{
    QFETCH(QString, stored);
    QFETCH(QTime, expected);
    QCOMPARE(SqlValue::toTime(stored), expected);
}

void OrgSettingsTest::datesAndTimesAreWritten()
{
    QCOMPARE(SqlValue::date(QDate(2025, 6, 7)), QStringLiteral("2025-06-07"));
    // Years below 1000 are zero-padded to four digits.
    QCOMPARE(SqlValue::date(QDate(812, 1, 2)), QStringLiteral("0812-01-02"));
    QCOMPARE(SqlValue::date(QDate()), QString());
    QCOMPARE(SqlValue::time(QTime(7, 5, 9)), QStringLiteral("07:05:09"));
    // Milliseconds are dropped when written.
    QCOMPARE(SqlValue::time(QTime(7, 5, 9, 500)), QStringLiteral("07:05:09"));
    // Invalid dates and times are written as an empty string.
    QCOMPARE(SqlValue::time(QTime()), QString());
}

KIVCARDS_TEST_GUILESS_MAIN(OrgSettingsTest)
#include "tst_orgsettings.moc"
