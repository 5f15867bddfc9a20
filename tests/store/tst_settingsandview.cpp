// The settings store, the user's view (options, view row, save) and the
// recently-used list.
#include "support/testmain.h"
#include "store/orgsettings.h"
#include "store/userview.h"
#include "support/testproject.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs each private slot as one test case, and a slot ending in _data supplies the rows
// that the slot of the same name is run once for.
class SettingsAndViewTest : public QObject {
    Q_OBJECT

private slots:
    void missingKeysReadEmptyAndSectionsIgnoreCase();
    void everyLoginHasASectionOfItsOwn();
    void olderSettingsFilesStillRead();
    void settingsFileIsReadableByItsOwnerOnly();
    void userOptionsRestoreFromTheStore();
    void reloadRequestLastsOneLoad();
    void viewRow_data();
    void viewRow();
    void viewPresentation_data();
    void viewPresentation();
    void saveUserViewCreatesThenUpdatesOneRow();
    void saveUserViewKeepsOddLoginsIntact();
    void refreshIntervalStartsOnForANewUser();
    void viewRowIgnoresTheLoginsCase();
    void mruMenu_data();
    void mruMenu();
    void mruWithBadMaxFails();
    void openingShiftsTheMruList();
};

void SettingsAndViewTest::missingKeysReadEmptyAndSectionsIgnoreCase()
{
    TestProject project;
    SettingsStore &settings = project.settings();
    // A key that was never written reads as an empty QString, both in the program's section and in
    // the section of a login that has none.
    QCOMPARE(settings.program(QStringLiteral("Nothing")), QString());
    QCOMPARE(settings.user(QStringLiteral("nobody"), QStringLiteral("Password")), QString());

    settings.setUser(QStringLiteral("Alice"), QStringLiteral("Strength"), QStringLiteral("3"));
    // The value written under "Alice" is read back under "ALICE", so user sections are matched
    // without regard to case.
    QCOMPARE(settings.user(QStringLiteral("ALICE"), QStringLiteral("Strength")), QStringLiteral("3"));
    settings.setUser(QStringLiteral("alice"), QStringLiteral("showcount"), QStringLiteral("Y"));
    // "Y" is what userSwitch reads as on; the value was written under "alice" and read under
    // "Alice".
    QVERIFY(settings.userSwitch(QStringLiteral("Alice"), QStringLiteral("showcount")));
    // One section, not two differing in case.
    QCOMPARE(settings.sections().filter(QStringLiteral("alice"), Qt::CaseInsensitive).size(), 1);

    // The values are flushed to disk and read by a second store on the same file, so the
    // case-insensitive lookup also holds for what was written to the file.
    settings.sync();
    SettingsStore reread(settings.fileName());
    QCOMPARE(reread.user(QStringLiteral("aLiCe"), QStringLiteral("Strength")), QStringLiteral("3"));
}

void SettingsAndViewTest::everyLoginHasASectionOfItsOwn()
{
    // Logins that the settings file would read as nested sections, or as the
    // program's own section, keep their values apart from everyone else's.
    TestProject project;
    SettingsStore &settings = project.settings();
    // The program value is written first so that the check on the raw file below can show that no
    // user write leaked into the program's section.
    settings.setProgram(QStringLiteral("iconpath"), QStringLiteral("/opt/kivcards/"));
    // The logins include a slash, a backslash, the percent-encoded form of a slash next to the
    // plain slash, a bare percent sign, a non-ASCII letter and an apostrophe, so distinct logins
    // must not fold onto one section.
    const QStringList logins{QStringLiteral("ann"),     QStringLiteral("a"),     QStringLiteral("a/b"),
                             QStringLiteral("a\\b"),    QStringLiteral("a%2Fb"), QStringLiteral("50%off"),
                             QStringLiteral("Zoë O'Neil")};
    for (const QString &login : logins)
        settings.setUser(login, QStringLiteral("Password"), QStringLiteral("of ") + login);
    // These two writes use the program section's own name in two cases; canStoreLogin refuses that
    // name, so they must not land in the program's section.
    settings.setUser(QStringLiteral("KivCardSettings"), QStringLiteral("Password"), QStringLiteral("stolen"));
    settings.setUser(QStringLiteral("kivcardsettings"), QStringLiteral("Strength"), QStringLiteral("3"));
    settings.sync();

    SettingsStore reread(settings.fileName());
    for (const QString &login : logins)
        QCOMPARE(reread.user(login, QStringLiteral("Password")), QStringLiteral("of ") + login);
    // Eight sections are expected: one for each of the seven logins and one for the program, so
    // the writes under the program section's name added none.
    QCOMPARE(reread.sections().size(), logins.size() + 1);
    // The program's own section holds only its own values.
    QSettings file(settings.fileName(), QSettings::IniFormat);
    file.beginGroup(SettingsStore::ProgramSection);
    // Only "iconpath" and no subgroup: neither "Password" nor "Strength" from the lines above, and
    // no group nested from a login such as "a/b".
    QCOMPARE(file.childKeys(), QStringList{"iconpath"});
    QVERIFY(file.childGroups().isEmpty());
    file.endGroup();
    QVERIFY(!SettingsStore::canStoreLogin(QStringLiteral("KIVCARDSETTINGS")));
    // A login with a slash is accepted because it is mapped to a section of its own. Only the
    // program section's name, in any case, is refused.
    QVERIFY(SettingsStore::canStoreLogin(QStringLiteral("a/b")));
    // Reading the program section's name as a login must not expose the program's values.
    QCOMPARE(reread.user(QStringLiteral("KivCardSettings"), QStringLiteral("iconpath")), QString());
}

void SettingsAndViewTest::olderSettingsFilesStillRead()
{
    // A file written before logins were mapped: ordinary logins and a login
    // with a percent sign read as they always did.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.ini"));
    {
        // The QSettings lives in its own scope so that its destructor writes the file before the
        // store opens it.
        QSettings old(path, QSettings::IniFormat);
        old.setValue(QStringLiteral("KivCardSettings/iconpath"), QStringLiteral("/opt/kivcards/"));
        old.setValue(QStringLiteral("Ann Smith/Strength"), QStringLiteral("3"));
        // A raw section name with a percent sign, as a file from before the mapping holds it.
        old.setValue(QStringLiteral("50%off/Strength"), QStringLiteral("1"));
    }
    SettingsStore settings(path);
    // A legacy section named "Ann Smith" is still found under a different case.
    QCOMPARE(settings.user(QStringLiteral("ann smith"), QStringLiteral("Strength")), QStringLiteral("3"));
    QCOMPARE(settings.user(QStringLiteral("50%off"), QStringLiteral("Strength")), QStringLiteral("1"));
    settings.setUser(QStringLiteral("50%OFF"), QStringLiteral("showcount"), QStringLiteral("Y"));
    // Three sections (the program's, "Ann Smith" and "50%off"): the write under "50%OFF" went into
    // the existing legacy section instead of adding a mapped one.
    QCOMPARE(settings.sections().size(), 3);
    QVERIFY(settings.userSwitch(QStringLiteral("50%off"), QStringLiteral("showcount")));
}

// The file holds password hashes: created 0600 whatever the umask, kept so
// when rewritten, and an older, wider file is narrowed when opened.
void SettingsAndViewTest::settingsFileIsReadableByItsOwnerOnly()
{
    // Read and write for the owner only, the 0600 that every check below compares against.
    constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The owner's, group's and others' rights (the "user" bits repeat the
    // owner's for the file's owner).
    const auto rights = [](const QString &file) {
        return QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    QTemporaryDir dir;
    // The nested directories do not exist in the fresh temporary directory, so the first write has
    // to create them.
    const QString path = dir.filePath(QStringLiteral("config/KivCards/KivCards.ini"));
    {
        SettingsStore store(path);
        QVERIFY(!QFile::exists(path));  // only reading makes no file
        store.setUser(QStringLiteral("anne"), QStringLiteral("Password"), QStringLiteral("pbkdf2-sha256$1$salt$hash"));
        store.sync();
        // The rights are checked right after the first sync, when the file has just been created.
        QCOMPARE(rights(path), OwnerOnly);
        // The store is destroyed with this write pending, so the check after the scope covers a
        // rewrite of an existing file.
        store.setProgram(QStringLiteral("A"), QStringLiteral("/data/Works.mdb"));
    }
    QCOMPARE(rights(path), OwnerOnly);
    // A temporary store rereads the hash, showing that the narrowed file is still readable by its
    // owner.
    QCOMPARE(SettingsStore(path).user(QStringLiteral("anne"), QStringLiteral("Password")),
             QStringLiteral("pbkdf2-sha256$1$salt$hash"));

    // A file an earlier version left readable by everyone.
    QVERIFY(QFile::setPermissions(path, OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        SettingsStore store(path);
        // Constructing the store alone narrows the wider file, before any value is written.
        QCOMPARE(rights(path), OwnerOnly);
        store.setUser(QStringLiteral("bob"), QStringLiteral("Password"), QStringLiteral("x"));
    }
    // The write made while the store is destroyed leaves the file at 0600.
    QCOMPARE(rights(path), OwnerOnly);
}

void SettingsAndViewTest::userOptionsRestoreFromTheStore()
{
    TestProject project(QStringLiteral("bob"));
    // The switches are written under "Bob" and "bob" and restored for the project's login "bob",
    // so the login's case does not split them.
    project.settings().setUser(QStringLiteral("Bob"), QStringLiteral("showcount"), QStringLiteral("Y"));
    project.settings().setUser(QStringLiteral("bob"), QStringLiteral("reminder"), QStringLiteral("N"));
    project.settings().setUser(QStringLiteral("bob"), QStringLiteral("block"), QStringLiteral("Y"));
    // restoreOptions reads the stored switches ("Y" on, "N" off) into the document's options.
    // swapButtons has no stored key and stays off.
    UserView::restoreOptions(project.settings(), project.session().userId, project.document().options);
    QVERIFY(project.document().options.showCount);
    QVERIFY(!project.document().options.remindMe);
    QVERIFY(project.document().options.blockTime);
    QVERIFY(!project.document().options.swapButtons);
}

void SettingsAndViewTest::reloadRequestLastsOneLoad()
{
    TestProject project(QStringLiteral("bob"));
    SettingsStore &settings = project.settings();
    settings.setUser(QStringLiteral("bob"), QStringLiteral("Reload"), QStringLiteral("True"));
    settings.setUser(QStringLiteral("bob"), QStringLiteral("Panels_num"), QStringLiteral("45"));
    settings.setUser(QStringLiteral("bob"), QStringLiteral("Slots_num"), QStringLiteral("60"));

    // Reload, Panels_num and Slots_num are stored as text and come back as the active flag and the
    // two counts.
    const ReloadRequest first = UserView::takeReloadRequest(settings, QStringLiteral("bob"));
    QVERIFY(first.active);
    QCOMPARE(first.panelCount, 45);
    QCOMPARE(first.slotCount, 60);
    // Taking the request clears it: Reload now reads empty and Panels_num is reset to "0".
    QCOMPARE(settings.user(QStringLiteral("bob"), QStringLiteral("Reload")), QString());
    QCOMPARE(settings.user(QStringLiteral("bob"), QStringLiteral("Panels_num")), QStringLiteral("0"));

    // A second take in the same run finds no request, so one request affects only one load.
    QVERIFY(!UserView::takeReloadRequest(settings, QStringLiteral("bob")).active);
}

void SettingsAndViewTest::viewRow_data()
{
    QTest::addColumn<bool>("hasRow");
    // Organisation and Address1 are the raw tblOrg values inserted for the row. They are QVariants
    // so that the no-row case can carry nulls.
    QTest::addColumn<QVariant>("organisation");
    QTest::addColumn<QVariant>("address1");
    QTest::addColumn<QString>("dateView");
    QTest::addColumn<QString>("periodView");
    QTest::addColumn<bool>("deduceDate");
    QTest::addColumn<int>("interval");

    // Without a view row the defaults apply: " = " (date only), no period, deduce off and a 30000
    // ms refresh.
    QTest::newRow("no row: date only, no period, refresh every 30 s")
        << false << QVariant() << QVariant() << " = " << "" << false << 30000;
    QTest::newRow("week view, date and prior") << true << QVariant(" <= ") << QVariant("w") << " <= " << "w" << true
                                               << 45000;
    // An empty Organisation is read as the date-only operator " = ".
    QTest::newRow("empty operator reads date only") << true << QVariant("") << QVariant("m") << " = " << "m" << true
                                                    << 45000;
    // The insert always stores 'deddate', yet an unknown period "x" is cleared and deduceDate is
    // off, unlike the rows with a known period.
    QTest::newRow("unknown period x cleared, deduce off") << true << QVariant(" >= ") << QVariant("x") << " >= " << ""
                                                          << false << 45000;
}

void SettingsAndViewTest::viewRow()
{
    QFETCH(bool, hasRow);
    QFETCH(QVariant, organisation);
    QFETCH(QVariant, address1);
    QFETCH(QString, dateView);
    QFETCH(QString, periodView);
    QFETCH(bool, deduceDate);
    QFETCH(int, interval);

    TestProject project(QStringLiteral("carol"));
    if (hasRow) {
        // System_name is "zzzzzz" followed by the login, and Owner is the login.
        // Time_banding_units 45000 becomes the refresh interval in the rows that have a view row.
        project.db().exec(QStringLiteral("INSERT INTO tblOrg (System_name, Owner, Organisation, Address1, Address2,"
                                         " Address3, Time_banding, Time_banding_units, Warn_NoCards)"
                                         " VALUES ('zzzzzzcarol', 'carol', ?, ?, 'labelsinone', 'deddate', 1, 45000, 1)"),
                          {organisation, address1});
    }
    BoardDocument &document = project.document();
    UserView::restoreViewRow(project.db(), project.session().userId, document);
    QCOMPARE(document.dateView(), dateView);
    QCOMPARE(document.periodView(), periodView);
    QCOMPARE(document.options.deduceDate, deduceDate);
    QCOMPARE(document.options.refreshInterval, interval);
    // These three flags are on only when the view row exists. Without one they keep the document's
    // defaults.
    QCOMPARE(document.options.ignorePanel1, hasRow);
    QCOMPARE(document.options.showQueueTime, hasRow);
    QCOMPARE(document.options.useSmallFonts, hasRow);
    // The project's own settings are not disturbed by a view row.
    QCOMPARE(OrgSettingsStore::load(project.db()).organisation, QStringLiteral("Widgets R Us"));
}

void SettingsAndViewTest::viewPresentation_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("dateView");
    QTest::addColumn<bool>("useDate");
    QTest::addColumn<QString>("periodItem");
    QTest::addColumn<QString>("dateItem");
    QTest::addColumn<QString>("oper");
    QTest::addColumn<QString>("back");

    QTest::newRow("week") << "w" << " = " << true << "View by Week" << "" << "Week View" << "Backwards One Week";
    QTest::newRow("month") << "m" << " = " << false << "View by Month" << "" << "Month View" << "Backwards One Month";
    QTest::newRow("quarter") << "q" << " = " << true << "View by Quarter" << "" << "Quarter View"
                             << "Backwards One Quarter";
    QTest::newRow("year") << "y" << " = " << true << "View by Year" << "" << "Year View" << "Backwards One Year";
    QTest::newRow("date only") << "" << " = " << true << "" << "Date Only" << "Selected Date Only"
                               << "Backwards One Day";
    QTest::newRow("prior") << "" << " <= " << true << "" << "Date and Prior" << "Selected Date and Prior"
                           << "Backwards One Day";
    QTest::newRow("future") << "" << " >= " << true << "" << "Date and Future" << "Selected Date and Future"
                            << "Backwards One Day";
    QTest::newRow("prior only") << "" << " < " << true << "" << "Prior Only" << "Prior Only" << "Backwards One Day";
    QTest::newRow("future only") << "" << " > " << true << "" << "Future Only" << "Future Only" << "Backwards One Day";
    QTest::newRow("no dates") << "" << " = " << false << "" << "" << "No Date Selection" << "Backwards One Day";
}

void SettingsAndViewTest::viewPresentation()
{
    QFETCH(QString, period);
    QFETCH(QString, dateView);
    QFETCH(bool, useDate);
    QFETCH(QString, periodItem);
    QFETCH(QString, dateItem);
    QFETCH(QString, oper);
    QFETCH(QString, back);
    // A bare session is enough here: presentation reads only the document's views and the
    // settings' useDate.
    ProjectSession session;
    ProjectSettings &settings = session.settings;
    BoardDocument document;
    document.setPeriodView(period);
    document.setDateView(dateView);
    settings.useDate = useDate;
    const ViewPresentation view = UserView::presentation(document, settings);
    QCOMPARE(view.checkedPeriodItem, periodItem);
    QCOMPARE(view.checkedDateItem, dateItem);
    QCOMPARE(view.operText, oper);
    QCOMPARE(view.backTip, back);
    // The forward tip is the back tip with "Backwards" replaced by "Forwards", so one column
    // checks both tooltips.
    QCOMPARE(view.forwardTip, QString(back).replace(QStringLiteral("Backwards"), QStringLiteral("Forwards")));
}

void SettingsAndViewTest::saveUserViewCreatesThenUpdatesOneRow()
{
    TestProject project(QStringLiteral("dave"));
    BoardDocument &document = project.document();
    const QString &user = project.session().userId;
    document.setDateView(DateView::AndFuture);
    document.setPeriodView(PeriodView::Quarter);
    document.options.ignorePanel1 = true;
    document.options.showQueueTime = true;
    // The first save creates the user's row, and the second save below updates it.
    UserView::saveUserView(project.db(), user, document);

    document.setPeriodView(QString());
    document.options.deduceDate = true;
    document.options.ignorePanel1 = false;
    UserView::saveUserView(project.db(), user, document);

    // One row after two saves: the second save updated the row instead of inserting another.
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT count(*) FROM tblOrg WHERE System_name = 'zzzzzzdave'")).toInt(), 1);
    const auto row = project.db().first(QStringLiteral("SELECT * FROM tblOrg WHERE System_name = 'zzzzzzdave'"));
    QVERIFY(row);
    QCOMPARE(row->value("Owner").toString(), QStringLiteral("dave"));
    // AndFuture is stored as the operator text " >= ".
    QCOMPARE(row->value("Organisation").toString(), QStringLiteral(" >= "));
    // The period cleared before the second save is stored as NULL, not as an empty string.
    QVERIFY(row->value("Address1").isNull());
    QVERIFY(row->value("Address2").isNull());
    // Every value checked here is the one from the second save, which turned deduceDate on.
    QCOMPARE(row->value("Address3").toString(), QStringLiteral("deddate"));
    QCOMPARE(row->value("Time_banding").toInt(), 1);

    // The next load for the same user and project sees the same view.
    BoardDocument fresh;
    // A fresh document restored from the row gets back the date view, the empty period and the
    // flags as last saved.
    UserView::restoreViewRow(project.db(), QStringLiteral("dave"), fresh);
    QCOMPARE(fresh.dateView(), DateView::AndFuture);
    QVERIFY(fresh.periodView().isEmpty());
    QVERIFY(fresh.options.deduceDate && fresh.options.showQueueTime && !fresh.options.ignorePanel1);
}

void SettingsAndViewTest::saveUserViewKeepsOddLoginsIntact()
{
    // The apostrophe, percent sign and non-ASCII letter carry special meaning in SQL literals and
    // LIKE patterns or need encoding, so storing and matching them must keep them unchanged.
    const QString login = QStringLiteral("o'hara 100% ü");
    TestProject project(login);
    project.document().setPeriodView(PeriodView::Week);
    UserView::saveUserView(project.db(), project.session().userId, project.document());
    BoardDocument fresh;
    UserView::restoreViewRow(project.db(), login, fresh);
    QCOMPARE(fresh.periodView(), PeriodView::Week);
    // The System_name lookup is bound as a parameter and matches "zzzzzz" plus the login exactly.
    QCOMPARE(project.db().scalar(QStringLiteral("SELECT Owner FROM tblOrg WHERE System_name = ?"),
                                 {QStringLiteral("zzzzzz") + login}).toString(),
             login);
}

void SettingsAndViewTest::refreshIntervalStartsOnForANewUser()
{
    TestProject project(QStringLiteral("newcomer"));
    const QString user = QStringLiteral("newcomer");
    BoardDocument fresh;
    UserView::restoreViewRow(project.db(), user, fresh);
    // With no view row the refresh interval starts at 30000 ms.
    QCOMPARE(fresh.options.refreshInterval, 30000);

    // A view row saved before any interval was chosen still starts the refresh.
    UserView::saveUserView(project.db(), user, fresh);
    // The interval is zeroed first, so the 30000 checked next can only have come from
    // restoreViewRow.
    fresh.options.refreshInterval = 0;
    UserView::restoreViewRow(project.db(), user, fresh);
    QCOMPARE(fresh.options.refreshInterval, 30000);

    // An interval the user chose, including none, is kept.
    for (const int chosen : {0, 15000}) {
        // Writing the column directly stands for a user's choice. A stored 0 is kept as 0, not
        // replaced by the 30000 default.
        project.db().exec(QStringLiteral("UPDATE tblOrg SET Time_banding_units = ? WHERE System_name = ?"),
                          {chosen, QStringLiteral("zzzzzznewcomer")});
        UserView::restoreViewRow(project.db(), user, fresh);
        QCOMPARE(fresh.options.refreshInterval, chosen);
    }
}

void SettingsAndViewTest::viewRowIgnoresTheLoginsCase()
{
    // "Ann" and "ann" are one user, as in the settings and tblUsers.
    TestProject project(QStringLiteral("Ann"));
    BoardDocument &document = project.document();
    document.setPeriodView(PeriodView::Month);
    document.options.deduceDate = true;
    UserView::saveUserView(project.db(), project.session().userId, document);

    BoardDocument again;
    // The row saved under "Ann" is found when loading as "ann".
    UserView::restoreViewRow(project.db(), QStringLiteral("ann"), again);
    QCOMPARE(again.periodView(), PeriodView::Month);
    QVERIFY(again.options.deduceDate);

    again.setPeriodView(PeriodView::Year);
    UserView::saveUserView(project.db(), QStringLiteral("ann"), again);
    // Saving as "ann" updated the row written under "Ann": only one row has the "zzzzzz" prefix.
    QCOMPARE(project.db()
                 .scalar(QStringLiteral("SELECT count(*) FROM tblOrg WHERE System_name LIKE 'zzzzzz%'"))
                 .toInt(),
             1);
    BoardDocument third;
    UserView::restoreViewRow(project.db(), QStringLiteral("ANN"), third);
    QCOMPARE(third.periodView(), PeriodView::Year);
}

void SettingsAndViewTest::mruMenu_data()
{
    QTest::addColumn<QString>("maxMru");
    QTest::addColumn<QString>("list");
    // The four paths are written under the keys A to D in that order. An empty string leaves that
    // key empty.
    QTest::addColumn<QStringList>("paths");  // A, B, C, D
    QTest::addColumn<QStringList>("captions");

    // MRUList "AB" lists only A and B, so C is not shown even though it holds a path.
    QTest::newRow("AB with MaxMRU 4") << "4" << "AB" << QStringList{"/p/one.mdb", "/p/two.mdb", "/p/3.mdb", ""}
                                      << QStringList{"&1 /p/one.mdb", "&2 /p/two.mdb"};
    // An empty B is skipped, but the numbering is not closed up: C keeps "&3".
    QTest::newRow("empty key hidden") << "4" << "ABCD" << QStringList{"/p/one.mdb", "", "/p/3.mdb", ""}
                                      << QStringList{"&1 /p/one.mdb", "&3 /p/3.mdb"};
    // MaxMRU 1 limits the menu to the first entry, although B holds a path.
    QTest::newRow("MaxMRU 1") << "1" << "ABCD" << QStringList{"/p/one.mdb", "/p/two.mdb", "", ""}
                              << QStringList{"&1 /p/one.mdb"};
    // An empty MRUList gives no entries, even with A set.
    QTest::newRow("no list") << "4" << "" << QStringList{"/p/one.mdb", "", "", ""} << QStringList{};
}

void SettingsAndViewTest::mruMenu()
{
    QFETCH(QString, maxMru);
    QFETCH(QString, list);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, captions);
    TestProject project;
    SettingsStore &settings = project.settings();
    settings.setProgram(QStringLiteral("MaxMRU"), maxMru);
    settings.setProgram(QStringLiteral("MRUList"), list);
    const QString keys = QStringLiteral("ABCD");
    for (int i = 0; i < 4; ++i)
        settings.setProgram(keys.mid(i, 1), paths.at(i));
    QStringList actual;
    for (const MruEntry &entry : Mru::loadMruMenu(settings))
        actual << entry.caption;
    QCOMPARE(actual, captions);
}

void SettingsAndViewTest::mruWithBadMaxFails()
{
    TestProject project;
    project.settings().setProgram(QStringLiteral("MaxMRU"), QStringLiteral("four"));
    project.settings().setProgram(QStringLiteral("MRUList"), QStringLiteral("ABCD"));
    // A MaxMRU that is not a number makes loadMruMenu throw KivError instead of using some limit.
    QVERIFY_THROWS_EXCEPTION(KivError, Mru::loadMruMenu(project.settings()));
}

void SettingsAndViewTest::openingShiftsTheMruList()
{
    TestProject project;
    // Pushing /a, /b and then /a again leaves A=/a, B=/b and C=/a: the repeated path takes a slot
    // of its own, and D stays empty.
    Mru::pushProject(project.settings(), project.session(), QStringLiteral("/a.mdb"));
    Mru::pushProject(project.settings(), project.session(), QStringLiteral("/b.mdb"));
    Mru::pushProject(project.settings(), project.session(), QStringLiteral("/a.mdb"));
    QCOMPARE(project.settings().program(QStringLiteral("A")), QStringLiteral("/a.mdb"));
    QCOMPARE(project.settings().program(QStringLiteral("B")), QStringLiteral("/b.mdb"));
    QCOMPARE(project.settings().program(QStringLiteral("C")), QStringLiteral("/a.mdb"));
    QCOMPARE(project.settings().program(QStringLiteral("D")), QString());
    // Where nothing was stored before, pushing writes MRUList "ABCD" and MaxMRU "4".
    QCOMPARE(project.settings().program(QStringLiteral("MRUList")), QStringLiteral("ABCD"));
    QCOMPARE(project.settings().program(QStringLiteral("MaxMRU")), QStringLiteral("4"));
    // Three entries, because the empty D is left out of the menu.
    QCOMPARE(Mru::loadMruMenu(project.settings()).size(), 3);
}

KIVCARDS_TEST_GUILESS_MAIN(SettingsAndViewTest)
#include "tst_settingsandview.moc"
