// The report builder: the field choice and its refusals, the query of each
// criterion, the orientation by field count, grouping with a page per group,
// the saved query round trip through the user's view row, the colour table,
// and the CSV file read back field by field.
#include "support/testmain.h"
#include "dayfixture.h"
#include "reports/csvwriter.h"
#include "reports/reportbuilder.h"
#include "reports/rptbuilderdialog.h"
#include "reportsupport.h"
#include "store/orgsettings.h"
#include "store/schema.h"
#include "store/sqldialect.h"
#include "store/userview.h"
#include "support/recordingboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>

#include <algorithm>
#include <QtTest>

namespace {

// Parses RFC 4180 text: fields, quoted fields with doubled quotes and line
// breaks, records ended by CR LF.
QList<QStringList> parseCsv(const QString &text)
{
    // A small state machine: quoted is true from an opening quote to its closing quote, and inside
    // quotes commas and CR LF are kept as text. For example, "a""b",c followed by CR LF gives the
    // record ["a\"b", "c"]. Empty text gives an empty list.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote adds one quote character, and the index skips the
            // second one.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                // A lone quote only ends quoting. The field itself continues until the next comma
                // or CR LF outside quotes.
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote outside quotes opens quoting wherever it appears, including in the middle of
            // a field.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            // Skips the LF of the pair that ended the record.
            ++i;
        } else {
            field += c;
        }
    }
    // Text that does not end in CR LF loses its last unfinished record, so
    // csvReadsBackFieldByField checks for the final CR LF before parsing.
    return records;
}

// Builds a field from its display text and its table-qualified column, in that order, for choices
// made without the dialog.
BuilderField field(const QString &text, const QString &qualified) { return {text, qualified}; }

// Runs the built SQL with its bound values on the fixture's database and collects Kiv3 by name,
// keeping the query's row order so that callers compare order as well as content.
QStringList kiv3Rows(DayFixture &fixture, const BuilderQuery &query)
{
    QSqlQuery rows = fixture.project.db().exec(query.query.sql, query.query.values);
    QStringList values;
    while (rows.next())
        values << rows.value(QStringLiteral("Kiv3")).toString();
    return values;
}

// The report builder window over a fixture, driven as a user drives it.
struct Builder {
    // The board's date is set before the dialog is made. okWithNothingOrNoCards later moves this
    // date to a day with no cards, and OK then finds none.
    explicit Builder(DayFixture &f) : fixture(f)
    {
        board.date = DayFixture::Day;
        dialog = std::make_unique<RptBuilderDialog>(fixture.project.context(), board, printDialogs);
    }
    void choose(const QString &text)
    {
        // Finds the entry by its visible text and fails the test, printing that text, when it is
        // absent. Only activated drives the dialog as a user pick does, because setCurrentIndex
        // alone emits just currentIndexChanged.
        QComboBox *list = dialog->findChild<QComboBox *>(QStringLiteral("cboRptB"));
        const int index = list->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // Returns null when no box has that name; the callers use the result directly.
    QCheckBox *check(const char *name) { return dialog->findChild<QCheckBox *>(QLatin1String(name)); }
    // The label shows the user's view of the choice, for example "Job; Client; ".
    QString usrView() { return dialog->findChild<QLabel *>(QStringLiteral("lblUsrView"))->text(); }

    // The fixture must outlive the Builder. board and printDialogs are declared before dialog, so
    // they are constructed before the dialog that is given them and destroyed after it.
    DayFixture &fixture;
    RecordingBoard board;
    FilePrintDialogs printDialogs;
    std::unique_ptr<RptBuilderDialog> dialog;
};

}  // namespace

// Each slot is one case, and every _data slot supplies the rows of the slot that follows it.
class TestReportBuilder : public QObject {
    Q_OBJECT

private slots:
    void fieldListEntries();
    void containedNameIsRefused();
    void outputByFieldCount_data();
    void outputByFieldCount();
    void criteriaSelectCards_data();
    void criteriaSelectCards();
    void columnsComeOnlyFromTheFieldList();
    void groupedReportHasAPagePerGroup_data();
    void groupedReportHasAPagePerGroup();
    void landscapeHidesUnusedColumns();
    void savedQueryRoundTrip();
    void colourTableMadeOnFirstChoice();
    void csvReadsBackFieldByField();
    void csvOfAllFields();
    void csvCancelledOrUnwritable();
    void csvIsAChoiceForAnyFieldList();
    void okWithNothingOrNoCards();
};

void TestReportBuilder::fieldListEntries()
{
    DayFixture fixture;
    // The list takes its display names from the aliases stored in the fixture's organisation
    // settings, and "Colour" is the text given for the colour entry.
    const QList<BuilderField> fields =
        BuilderFields::list(OrgSettingsStore::load(fixture.project.db()).aliases, QStringLiteral("Colour"));
    // The count is 25 column entries and then the five fixed entries checked in the loop below.
    QCOMPARE(fields.size(), 30);
    QCOMPARE(fields.at(4).text, QStringLiteral("Engineer"));
    QCOMPARE(fields.at(4).qualified, QStringLiteral("tblPanel.Display_name"));
    QCOMPARE(fields.at(9).text, QStringLiteral("Town"));  // the display name, Showme or not
    QCOMPARE(fields.at(9).qualified, QStringLiteral("tblKivCards.Kiv5"));
    QCOMPARE(fields.at(1).text, QStringLiteral("Kiv_End"));
    // The five fixed entries fill positions 25 to 29, and All fields, the last, maps to "*".
    const QStringList tail{"As Entered", "Colour", "Col-Desc", "Memo field", "All fields"};
    for (int i = 0; i < tail.size(); ++i)
        QCOMPARE(fields.at(25 + i).text, tail.at(i));
    QCOMPARE(fields.last().qualified, QStringLiteral("*"));
}

void TestReportBuilder::containedNameIsRefused()
{
    const BuilderField townHall = field(QStringLiteral("Town Hall"), QStringLiteral("tblKivCards.Kiv3"));
    const BuilderField town = field(QStringLiteral("Town"), QStringLiteral("tblKivCards.Kiv4"));
    // Refusal depends on order: "Town" chosen after "Town Hall" is refused, but "Town Hall" chosen
    // after "Town" is added, as the second choice shows.
    ReportChoice first;
    QCOMPARE(first.choose(townHall), ReportChoice::Result::Added);
    QCOMPARE(first.choose(town), ReportChoice::Result::AlreadySelected);
    QCOMPARE(first.usrView(), QStringLiteral("Town Hall; "));
    // The refused field adds nothing, so the count and the view stay as they were after the first
    // choice.
    QCOMPARE(first.fieldCount(), 1);
    ReportChoice other;
    QCOMPARE(other.choose(town), ReportChoice::Result::Added);
    QCOMPARE(other.choose(townHall), ReportChoice::Result::Added);
    QCOMPARE(other.usrView(), QStringLiteral("Town; Town Hall; "));
    // The system view joins the qualified columns in the order they were chosen, each followed by
    // ", ".
    QCOMPARE(other.sysView(), QStringLiteral("tblKivCards.Kiv4, tblKivCards.Kiv3, "));

    // Through the window: the message, and nothing added.
    DayFixture fixture;
    // Gives one field the display text "Town Hall", so that it and the fixture's "Town" are both
    // in the dialog's list.
    fixture.alias("lblKiv6", "Town Hall", false);
    Builder builder(fixture);
    builder.choose(QStringLiteral("Town Hall"));
    builder.choose(QStringLiteral("Town"));
    // Exactly one message, the refusal; the first choice raised none.
    QCOMPARE(fixture.project.dialogs.messages.size(), 1);
    QCOMPARE(fixture.project.dialogs.last().title, QStringLiteral("Own sort selection error"));
    QCOMPARE(fixture.project.dialogs.last().text, QStringLiteral("You have already selected this field"));
    QCOMPARE(builder.usrView(), QStringLiteral("Town Hall; "));
}

void TestReportBuilder::outputByFieldCount_data()
{
    // texts is what is chosen, output the expected BuilderOutput, and grouped whether the query is
    // built grouped.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("output");
    QTest::addColumn<bool>("grouped");
    // Kiv7 to Kiv14 carry no aliases, so none of them contains another's text. mid(0, n) takes the
    // first n of them.
    const QStringList kivs{"Kiv7", "Kiv8", "Kiv9", "Kiv10", "Kiv11", "Kiv12", "Kiv13", "Kiv14"};
    // One to five fields print portrait, six or seven print landscape, and eight go to CSV. A memo
    // or All fields sends any count to CSV, and only the CSV rows are ungrouped.
    QTest::newRow("one") << kivs.mid(0, 1) << int(BuilderOutput::Portrait) << true;
    QTest::newRow("five") << kivs.mid(0, 5) << int(BuilderOutput::Portrait) << true;
    QTest::newRow("six") << kivs.mid(0, 6) << int(BuilderOutput::Landscape) << true;
    QTest::newRow("seven") << kivs.mid(0, 7) << int(BuilderOutput::Landscape) << true;
    QTest::newRow("eight") << kivs.mid(0, 8) << int(BuilderOutput::Csv) << false;
    QTest::newRow("memo") << QStringList{"Kiv7", "Memo field"} << int(BuilderOutput::Csv) << false;
    QTest::newRow("all fields") << QStringList{"All fields"} << int(BuilderOutput::Csv) << false;
}

void TestReportBuilder::outputByFieldCount()
{
    QFETCH(QStringList, texts);
    QFETCH(int, output);
    QFETCH(bool, grouped);
    // An empty alias list, used only to find the Memo field and All fields entries.
    const QList<BuilderField> fields = BuilderFields::list({}, QStringLiteral("Colour"));
    ReportChoice choice;
    for (const QString &text : texts) {
        // Kiv texts build their own column name. Any other text has to be in the list, because the
        // find_if result is dereferenced without a check.
        const BuilderField f = text.startsWith(QLatin1String("Kiv")) ? field(text, QStringLiteral("tblKivCards.") + text)
                                                                     : *std::find_if(fields.begin(), fields.end(),
                                                                                     [&](const BuilderField &e) {
                                                                                         return e.text == text;
                                                                                     });
        QCOMPARE(choice.choose(f), ReportChoice::Result::Added);
    }
    // The last argument is the ignore-panel-1 flag, as criteriaSelectCards passes it.
    const BuilderQuery query = ReportBuilder::build(SqlDialect::file(), choice, BuilderOptions{}, QDate(2008, 3, 15), false);
    QCOMPARE(int(query.output), output);
    QCOMPARE(query.grouped, grouped);
    // All fields is one choice but counts as 37 fields, which is past the seven that still print.
    if (texts == QStringList{"All fields"})
        QCOMPARE(choice.fieldCount(), 37);
}

void TestReportBuilder::criteriaSelectCards_data()
{
    // useDate turns the date criterion on, and criterion picks which one, by row name: 0 displayed
    // date, 1 week, 2 month, 3 quarter, 4 year.
    QTest::addColumn<bool>("useDate");
    QTest::addColumn<int>("criterion");
    QTest::addColumn<bool>("includeRemoved");
    QTest::addColumn<bool>("ignorePanel1");
    QTest::addColumn<QStringList>("expected");
    // Adds the backend column, which each row fills last.
    addBackendColumn();
    const auto file = TestProject::Backend::File;
    const auto server = TestProject::Backend::Server;
    // day holds the four live cards of the fixture's day. Gone is removed and is only added when
    // includeRemoved is set. Dunn is on panel 1 and is dropped when panel 1 is ignored.
    const QStringList day{"Acme", "Brown", "Carter", "Dunn"};
    const QStringList quarter{"Acme", "Brown", "Carter", "Dunn", "Earlier", "February", "Tomorrow"};
    const QStringList everyDate{"Acme", "Ancient", "Brown", "Carter", "Dunn", "Earlier", "February", "Tomorrow"};
    // Ordered by the chosen columns: Kiv3 alone. Orphan's panel has no row.
    QTest::newRow("displayed date") << true << 0 << false << false << day << file;
    QTest::newRow("with removed") << true << 0 << true << false << QStringList{"Acme", "Brown", "Carter", "Dunn", "Gone"}
                                  << file;
    QTest::newRow("ignore panel 1") << true << 0 << false << true << QStringList{"Acme", "Brown", "Carter"} << file;
    QTest::newRow("week") << true << 1 << false << false
                          << QStringList{"Acme", "Brown", "Carter", "Dunn", "Earlier", "Tomorrow"} << file;
    QTest::newRow("month") << true << 2 << false << false
                           << QStringList{"Acme", "Brown", "Carter", "Dunn", "Earlier", "Tomorrow"} << file;
    QTest::newRow("quarter") << true << 3 << false << false << quarter << file;
    QTest::newRow("year") << true << 4 << false << false << quarter << file;
    // Without a date criterion: every card after the date less 40000 days,
    // a 1920 card included (the window is not cut short by a two-digit year).
    QTest::newRow("no date criterion") << false << 0 << false << false << everyDate << file;
    // The same reads of a server project.
    QTest::newRow("displayed date, server") << true << 0 << false << false << day << server;
    QTest::newRow("quarter, server") << true << 3 << false << false << quarter << server;
    QTest::newRow("no date criterion, server") << false << 0 << false << false << everyDate << server;
}

void TestReportBuilder::criteriaSelectCards()
{
    QFETCH(bool, useDate);
    QFETCH(int, criterion);
    QFETCH(bool, includeRemoved);
    QFETCH(bool, ignorePanel1);
    QFETCH(QStringList, expected);
    KIVCARDS_FETCH_BACKEND(backend);
    DayFixture fixture(backend);
    // Day is 2008-03-15, and 40000 days is about 109.5 years, so the window opens in late 1898:
    // the 1920 card is in and the 1890 card is out.
    fixture.add(2, "1920-06-01", "Ancient", "", "", "", "09:00:00");
    fixture.add(2, "1890-01-01", "Victorian", "", "", "", "09:00:00");  // before the window
    ReportChoice choice;
    // Kiv3 is the only chosen column, so the query returns it alone and orders by it.
    choice.choose(field(QStringLiteral("Client"), QStringLiteral("tblKivCards.Kiv3")));
    BuilderOptions options;
    options.useDate = useDate;
    options.criterion = criterion;
    options.includeRemoved = includeRemoved;
    // The fixture's own dialect is used, so file and server projects each run their own SQL.
    const BuilderQuery query = ReportBuilder::build(fixture.project.db().dialect(), choice, options, DayFixture::Day, ignorePanel1);
    QCOMPARE(kiv3Rows(fixture, query), expected);
}

void TestReportBuilder::columnsComeOnlyFromTheFieldList()
{
    DayFixture fixture;
    // The panel count taken before shows that no statement in a tampered view ever ran.
    const QString before = fixture.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblPanel")).toString();
    // Each loaded view has to be refused: one adds a statement after a real column, one names a
    // column that does not exist, one names a system table, and one names a panel column that is
    // not in the field list.
    for (const QString &tampered : {QStringLiteral("tblKivCards.Kiv3, (SELECT 1); DROP TABLE tblPanel, "),
                                    QStringLiteral("tblKivCards.Nothing, "), QStringLiteral("sqlite_master.sql, "),
                                    QStringLiteral("tblPanel.Slots_Number, ")}) {
        ReportChoice choice;
        // load takes a saved triple of field count, system view and user view, as they are kept in
        // the view row.
        choice.load({1, tampered, QStringLiteral("Client; ")});
        try {
            ReportBuilder::build(fixture.project.db().dialect(), choice, BuilderOptions{}, DayFixture::Day, false);
            // Reached only when build returned instead of throwing.
            QFAIL(qPrintable(QStringLiteral("accepted: ") + tampered));
        } catch (const KivError &error) {
            QCOMPARE(error.number(), ErrorNumber::ColumnMissing);
        }
    }
    QCOMPARE(fixture.project.db().scalar(QStringLiteral("SELECT count(*) FROM tblPanel")).toString(), before);
    // Any spelling of a list column is taken, spelt the table's way.
    ReportChoice choice;
    // A column spelt in any case is matched against the list and written back as tblKivCards.Kiv3.
    choice.load({1, QStringLiteral("TBLKIVCARDS.kiv3, "), QStringLiteral("Client; ")});
    QVERIFY(ReportBuilder::build(fixture.project.db().dialect(), choice, BuilderOptions{}, DayFixture::Day, false)
                .query.sql.startsWith(QStringLiteral("SELECT tblKivCards.Kiv3 FROM")));
}

void TestReportBuilder::groupedReportHasAPagePerGroup_data()
{
    QTest::addColumn<bool>("supress");
    QTest::newRow("Supress Col 1 on") << true;
    QTest::newRow("Supress Col 1 off") << false;
}

void TestReportBuilder::groupedReportHasAPagePerGroup()
{
    QFETCH(bool, supress);
    DayFixture fixture;
    // The date criterion and the removed box together give the title its "Displayed Date Only with
    // Removed" ending.
    fixture.session().settings.useDate = true;
    Builder builder(fixture);
    // Job is chosen first, so it is the grouping column, and Client follows it.
    builder.choose(QStringLiteral("Job"));
    builder.choose(QStringLiteral("Client"));
    builder.check("chkSupress")->setChecked(supress);
    builder.check("chkRem")->setChecked(true);
    builder.dialog->ok();
    // OK hands one report to printDialogs, which records it and the path of its preview PDF.
    QCOMPARE(builder.printDialogs.reports.size(), 1);
    const Report &report = *builder.printDialogs.reports.first();
    QCOMPARE(report.design.name, QStringLiteral("rptUserPGroup"));
    const QString path = builder.printDialogs.previews.first();
    // Alarm: Brown, Dunn, Gone; Boiler: Acme, Carter.
    QCOMPARE(Pdf::pageCount(path), 2);
    const QString title = QStringLiteral("Works Board - %1 - Displayed Date Only with Removed")
                              .arg(QLocale::system().toString(DayFixture::Day, QLocale::ShortFormat));
    const struct {
        QString group;
        QStringList clients;
    } pages[] = {{QStringLiteral("Alarm"), {"Brown", "Dunn", "Gone"}}, {QStringLiteral("Boiler"), {"Acme", "Carter"}}};
    const QList<Pdf::Word> words = Pdf::words(path);
    for (int page = 1; page <= 2; ++page) {
        const QString text = Pdf::text(path, page);
        // The title as far as its place on the page goes: whole, or its
        // beginning ended with an ellipsis where the date beside it leaves
        // no more room.
        const QRegularExpressionMatch titleShown =
            QRegularExpression(QStringLiteral("(Works Board - [^\\n]*?)(…|   |\\n)")).match(text);
        QVERIFY2(titleShown.hasMatch(), qPrintable(text));
        // Either the whole title is shown, or a prefix of at least 30 characters ending in an
        // ellipsis. The 30 is more than "Works Board - " (14 characters), so some of the date
        // always shows.
        QVERIFY2(titleShown.captured(1) == title || (titleShown.captured(2) == QStringLiteral("…") && title.startsWith(titleShown.captured(1))
                                                && titleShown.captured(1).size() >= 30),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("%1 of 2").arg(page)));
        QVERIFY(text.contains(QStringLiteral("User Defined Report")));
        const QStringList &clients = pages[page - 1].clients;
        for (const QString &client : clients)
            QVERIFY(text.contains(client));
        // The group value in the group header, and in the first column only
        // when it is not supressed.
        const int shown = int(std::count_if(words.begin(), words.end(), [&](const Pdf::Word &w) {
            return w.page == page && w.text == pages[page - 1].group;
        }));
        QCOMPARE(shown, supress ? 1 : 1 + int(clients.size()));
        // The headings in their columns.
        const auto job = Pdf::word(words, QStringLiteral("Job"), page);
        const auto client = Pdf::word(words, QStringLiteral("Client"), page);
        QVERIFY(job && client);
        // The Client heading must start where the second column begins plus the renderer's text
        // padding, to within 2 points.
        QVERIFY(qAbs(client->box.left() - sheetPoints(1872 + ReportRenderer::TextPadding)) < 2.0);
    }
    // A printed report raises no message.
    QVERIFY(fixture.project.dialogs.messages.isEmpty());
}

void TestReportBuilder::landscapeHidesUnusedColumns()
{
    DayFixture fixture;
    Builder builder(fixture);
    // Grouping is turned off, so six fields give the plain landscape design.
    builder.check("chkGroup")->setChecked(false);
    for (const char *text : {"Client", "Job", "Town", "Kiv6", "Kiv7", "As Entered"})
        builder.choose(QString::fromLatin1(text));
    builder.dialog->ok();
    QCOMPARE(builder.printDialogs.reports.size(), 1);
    const Report &report = *builder.printDialogs.reports.first();
    QCOMPARE(report.design.name, QStringLiteral("rptUserL"));
    QCOMPARE(report.design.orientation, ReportOrientation::Landscape);
    // Six shown, the seventh bound to the last field and hidden.
    const ReportBand &detail = report.design.detail;
    // The landscape detail band has at least seven items. Those past the chosen count are hidden
    // and bound to the last chosen field, not left without one.
    for (int n = 0; n < 6; ++n)
        QVERIFY(detail.items.at(n).visible);
    QVERIFY(!detail.items.at(6).visible);
    QCOMPARE(detail.items.at(6).dataField, detail.items.at(5).dataField);
    const QString path = builder.printDialogs.previews.first();
    const QSizeF sheet = Pdf::pageSize(path);
    QVERIFY(sheet.width() > sheet.height());
    QVERIFY(Pdf::text(path).contains(QStringLiteral("Usr Defined Report")));
    // The title here has no "with Removed", because the removed box was not ticked.
    QVERIFY(Pdf::text(path).contains(QStringLiteral("Works Board - Displayed Date Only")));
}

void TestReportBuilder::savedQueryRoundTrip()
{
    DayFixture fixture;
    // The user's view row is found by this id, as the lookups of "zzzzzztester" below show.
    fixture.session().userId = QStringLiteral("tester");
    // A second connection to the same file sees only what the dialog has written and committed.
    ProjectDatabase other(fixture.project.path());  // another user's connection
    UserView::saveUserView(fixture.project.db(), fixture.session().userId, fixture.document());
    other.exec(QStringLiteral("INSERT INTO tblOrg (System_name, Owner, Use_CustomQry, CustomQry, UserVerofQry, Slots_Num)"
                              " VALUES ('zzzzzzkate', 'kate', 1, 'tblKivCards.Kiv9, ', 'Kiv9; ', 1)"));
    // The first row by Org_Id is the project's row, whose values must survive the save and the
    // clear.
    const QString projectRow = QStringLiteral("SELECT System_name, Use_CustomQry, CustomQry, Slots_Num FROM tblOrg ORDER BY Org_Id LIMIT 1");
    const QSqlRecord projectBefore = *other.first(projectRow);
    const QString viewRow = QStringLiteral("SELECT Use_CustomQry, Slots_Num, CustomQry, UserVerofQry, Owner, Organisation"
                                           " FROM tblOrg WHERE System_name = ?");

    {
        Builder builder(fixture);
        // No query is saved yet, so the box starts unticked.
        QVERIFY(!builder.check("chkSaveQry")->isChecked());
        builder.choose(QStringLiteral("Job"));
        builder.choose(QStringLiteral("Client"));
        builder.check("chkSaveQry")->setChecked(true);
        // Exit with the box ticked writes the choice into the user's row.
        builder.dialog->exitDialog();
    }
    auto row = other.first(viewRow, {QStringLiteral("zzzzzztester")});
    QVERIFY(row);
    QCOMPARE(row->value(0).toInt(), 1);
    QCOMPARE(row->value(1).toInt(), 2);
    // The count is 2 and the system view follows the choose order: Job is Kiv4, Client is Kiv3.
    QCOMPARE(row->value(2).toString(), QStringLiteral("tblKivCards.Kiv4, tblKivCards.Kiv3, "));
    QCOMPARE(row->value(3).toString(), QStringLiteral("Job; Client; "));
    QCOMPARE(row->value(4).toString(), QStringLiteral("tester"));
    QCOMPARE(row->value(5).toString(), DateView::Equal);  // the view itself kept

    {
        // Back next time: ticked, shown, and a report straight away.
        Builder builder(fixture);
        // A new dialog reads the saved row back, so the box is ticked and the choice is loaded
        // with no picks made.
        QVERIFY(builder.check("chkSaveQry")->isChecked());
        QCOMPARE(builder.usrView(), QStringLiteral("Job; Client; "));
        QCOMPARE(builder.dialog->choice().headings(), (QStringList{"Job", "Client"}));
        builder.dialog->ok();
        QCOMPARE(builder.printDialogs.reports.size(), 1);
        const ReportDesign &design = builder.printDialogs.reports.first()->design;
        // Controls 4 and 5 of the page header take the headings in order, and control 6, past the
        // chosen count, has an empty caption.
        QCOMPARE(design.pageHeader.control(4)->caption, QStringLiteral("Job"));
        QCOMPARE(design.pageHeader.control(5)->caption, QStringLiteral("Client"));
        QCOMPARE(design.pageHeader.control(6)->caption, QString());
        // Unticked, Exit clears it; Escape is Exit.
        builder.check("chkSaveQry")->setChecked(false);
        QTest::keyClick(builder.dialog.get(), Qt::Key_Escape);
    }
    row = other.first(viewRow, {QStringLiteral("zzzzzztester")});
    // With the box unticked, Exit resets the flag and count to 0 and nulls both views.
    QCOMPARE(row->value(0).toInt(), 0);
    QCOMPARE(row->value(1).toInt(), 0);
    QVERIFY(row->value(2).isNull());
    QVERIFY(row->value(3).isNull());
    // Nobody else's row changed.
    const auto kate = other.first(viewRow, {QStringLiteral("zzzzzzkate")});
    QCOMPARE(kate->value(2).toString(), QStringLiteral("tblKivCards.Kiv9, "));
    const QSqlRecord projectAfter = *other.first(projectRow);
    // Every column of the project row is compared as it was before.
    for (int i = 0; i < projectBefore.count(); ++i)
        QCOMPARE(projectAfter.value(i), projectBefore.value(i));
    QVERIFY(fixture.project.dialogs.messages.isEmpty());
}

void TestReportBuilder::colourTableMadeOnFirstChoice()
{
    DayFixture fixture;
    QTemporaryDir programFolder;
    // The temporary folder acts as the program folder, holding its own colours database with one
    // known row.
    Schema::createColoursDatabase(programFolder.filePath(QStringLiteral("Colours.vlx")));
    ProjectDatabase side(programFolder.filePath(QStringLiteral("Colours.vlx")));
    side.exec(QStringLiteral("INSERT OR REPLACE INTO tblColours (ColNum, ColDesc) VALUES (8454143, 'Pale Yellow Card')"));
    // The side connection is closed before the project copies from the file.
    side.close();
    // The project loses its colour table so that the first choice has to make it again.
    fixture.project.db().exec(QStringLiteral("DROP TABLE tblColours"));
    fixture.session().iconPath = programFolder.path();

    Builder builder(fixture);
    // Opening the dialog alone does not make the table.
    QVERIFY(!fixture.project.db().tableExists(QStringLiteral("tblColours")));
    builder.choose(QStringLiteral("Client"));
    // The first choice makes the table, filled from the program folder's database, as the colour
    // description read later shows.
    QVERIFY(fixture.project.db().tableExists(QStringLiteral("tblColours")));
    builder.choose(QStringLiteral("Col-Desc"));
    builder.check("chkGroup")->setChecked(false);
    // Set after the dialog is made and before OK.
    fixture.session().settings.useDate = true;
    builder.dialog->ok();
    QCOMPARE(builder.printDialogs.reports.size(), 1);
    const ReportData &data = builder.printDialogs.reports.first()->data;
    // The first data row carries the description inserted into the program folder's table.
    QCOMPARE(data.value(0, QStringLiteral("ColDesc")), QStringLiteral("Pale Yellow Card"));
    QVERIFY(fixture.project.dialogs.messages.isEmpty());
}

void TestReportBuilder::csvReadsBackFieldByField()
{
    DayFixture fixture;
    // The memo holds quotes, a comma, a CR LF and non-ASCII letters, and Brown's client holds a
    // comma and quotes, so every quoting rule is written and read back.
    const QString memo = QStringLiteral("Say \"hello\", then\r\nleave; naïve café – Łódź");
    fixture.project.db().exec(QStringLiteral("UPDATE tblKivCards SET Kiv_memo = ?, Kiv3 = ? WHERE Kiv_Ref = ?"),
                              {memo, QStringLiteral("Ørsted, \"A\""), fixture.brown});
    Builder builder(fixture);
    builder.choose(QStringLiteral("Client"));
    builder.choose(QStringLiteral("Start"));
    builder.choose(QStringLiteral("From"));
    // The Memo field sends these four fields to CSV, although four alone would print portrait.
    builder.choose(QStringLiteral("Memo field"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.csv"));
    // The queued path answers the save dialog that OK opens.
    fixture.project.dialogs.files.push_back(path);
    builder.dialog->ok();
    QCOMPARE(fixture.project.dialogs.messages.size(), 1);
    QCOMPARE(fixture.project.dialogs.last().title, QStringLiteral("KivCards Report Designer"));
    QCOMPARE(fixture.project.dialogs.last().text,
             QStringLiteral("The CSV file has been saved as:\r\n") + QDir::toNativeSeparators(path));
    QVERIFY(builder.printDialogs.reports.isEmpty());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The first three bytes are the UTF-8 byte order mark, which mid(3) strips before decoding.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes.mid(3)));
    QCOMPARE(records.first(), (QStringList{"Client", "Start", "From", "Memo field"}));

    // Every card of the day but the removed one and the one without a panel
    // row, by panel then number; each field as stored.
    QSqlQuery expected = fixture.project.db().exec(QStringLiteral(
        "SELECT tblKivCards.Kiv3, Kiv_Start, Start_Time, Kiv_memo FROM tblKivCards JOIN tblPanel ON Owning_Panel = Panel"
        " WHERE Kiv_Start = '2008-03-15' AND Removed = 0 ORDER BY Owning_Panel, Kiv_Ref"));
    int row = 1;
    while (expected.next()) {
        // records includes the heading row, so data rows start at 1.
        QVERIFY(row < records.size());
        QCOMPARE(records.at(row).size(), 4);
        for (int column = 0; column < 4; ++column)
            QCOMPARE(records.at(row).at(column), expected.value(column).toString());
        ++row;
    }
    // Every record was matched, with none left over: four cards.
    QCOMPARE(row, records.size());
    QCOMPARE(row - 1, 4);
    // Brown's record comes back whole, with the comma, the doubled quotes and the memo's CR LF
    // inside their fields.
    QVERIFY(records.contains(QStringList{QStringLiteral("Ørsted, \"A\""), "2008-03-15", "11:00:00", memo}));
}

void TestReportBuilder::csvOfAllFields()
{
    DayFixture fixture;
    Builder builder(fixture);
    builder.choose(QStringLiteral("All fields"));
    // The single All fields choice counts as 37 fields.
    QCOMPARE(builder.dialog->choice().fieldCount(), 37);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("all.csv"));
    fixture.project.dialogs.files.push_back(path);
    builder.dialog->ok();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QStringList> records = parseCsv(QString::fromUtf8(file.readAll().mid(3)));
    QCOMPARE(records.first(), BuilderFields::allFieldHeadings());
    // The heading row plus the day's four cards.
    QCOMPARE(records.size(), 1 + 4);
    // The first card (panel 1): Dunn, every column in the headings' order.
    const QSqlRecord dunn = *fixture.project.db().first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"),
                                                        {fixture.dunn});
    const QStringList &first = records.at(1);
    QCOMPARE(first.size(), 37);
    for (int i = 0; i < 37; ++i) {
        const QString column = BuilderFields::allFieldColumns().at(i);
        QString stored = dunn.value(column).toString();
        // Removed and Completed are written as True or False; every other column is written as the
        // stored value's text.
        if (column == QLatin1String("Removed") || column == QLatin1String("Completed"))
            stored = dunn.value(column).toInt() ? QStringLiteral("True") : QStringLiteral("False");
        QCOMPARE(first.at(i), stored);
    }
}

void TestReportBuilder::csvCancelledOrUnwritable()
{
    DayFixture fixture;
    Builder builder(fixture);
    for (int n = 7; n <= 14; ++n)
        builder.choose(QStringLiteral("Kiv%1").arg(n));  // eight fields: a CSV file
    // An empty optional answers the save dialog as cancelled: a message with an empty title and no
    // file.
    fixture.project.dialogs.files.push_back(std::nullopt);
    builder.dialog->ok();
    QCOMPARE(fixture.project.dialogs.messages.size(), 1);
    QCOMPARE(fixture.project.dialogs.last().title, QString());
    QCOMPARE(fixture.project.dialogs.last().text, QStringLiteral("Create CSV file abandoned"));

    QTemporaryDir dir;
    // A path in folders that do not exist cannot be created, so the user gets the message and no
    // file is left.
    const QString nowhere = dir.filePath(QStringLiteral("missing/folder/cards.csv"));
    fixture.project.dialogs.files.push_back(nowhere);
    builder.dialog->ok();
    QCOMPARE(fixture.project.dialogs.messages.size(), 2);
    QCOMPARE(fixture.project.dialogs.last().title, QStringLiteral("KivCards Report Designer"));
    QCOMPARE(fixture.project.dialogs.last().text,
             QStringLiteral("Can't create the file. The file may already be in use.\r\n"
                            "If it is, close it and try again, or try a different name"));
    QVERIFY(!QFile::exists(nowhere));

    // A write that fails half-way leaves the old file as it was and no
    // half-written one: the rows go to a temporary file first.
    const QString existing = dir.filePath(QStringLiteral("kept.csv"));
    {
        QFile keep(existing);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("old contents\r\n");
    }
    {
        // The writer puts rows in a temporary file, and only commit() replaces the target.
        CsvWriter writer(existing);
        writer.writeRow({QStringLiteral("new")});
        // Dropped without commit(): an error stopped the export.
    }
    QFile kept(existing);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old contents\r\n"));
    // Apart from the kept file, the folder holds nothing, so the temporary file is gone as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.csv")});
}

void TestReportBuilder::csvIsAChoiceForAnyFieldList()
{
    DayFixture fixture;
    Builder builder(fixture);
    QCheckBox *csv = builder.check("chkCsv");
    // The box is shown from the start, before any field is chosen.
    QVERIFY(csv && csv->isVisibleTo(builder.dialog.get()));
    builder.choose(QStringLiteral("Client"));
    builder.choose(QStringLiteral("Start"));
    QVERIFY(csv->isEnabled() && !csv->isChecked());

    // Two fields, printed unless the box is ticked.
    QTest::mouseClick(csv, Qt::LeftButton, {}, QPoint(4, csv->height() / 2));
    QVERIFY(csv->isChecked());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.csv"));
    fixture.project.dialogs.files.push_back(path);
    // With the box ticked, two fields go to CSV instead of printing, so no report is recorded.
    builder.dialog->ok();
    QVERIFY(builder.printDialogs.reports.isEmpty());
    QCOMPARE(fixture.project.dialogs.last().text,
             QStringLiteral("The CSV file has been saved as:\r\n") + QDir::toNativeSeparators(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QStringList> records = parseCsv(QString::fromUtf8(file.readAll().mid(3)));
    QCOMPARE(records.first(), (QStringList{"Client", "Start"}));
    QCOMPARE(records.size(), 1 + 4);

    // The memo can only go to a file: the box says so and cannot be cleared;
    // a new choice gives the choice back.
    builder.choose(QStringLiteral("Memo field"));
    QVERIFY(csv->isChecked() && !csv->isEnabled());
    QVERIFY(!csv->toolTip().isEmpty());
    QTest::mouseClick(builder.dialog->findChild<QPushButton *>(QStringLiteral("cmdMain2")), Qt::LeftButton);
    QVERIFY(csv->isEnabled() && !csv->isChecked());
}

void TestReportBuilder::okWithNothingOrNoCards()
{
    DayFixture fixture;
    Builder builder(fixture);
    // OK with nothing chosen only shows the error and builds nothing.
    builder.dialog->ok();
    QCOMPARE(fixture.project.dialogs.last().title, QStringLiteral("Report Builder Error"));
    QCOMPARE(fixture.project.dialogs.last().text, QStringLiteral("You must select something or choose Cancel"));

    // The fixture has no cards on this date, so a query with one field finds none.
    builder.board.date = QDate(2009, 1, 1);
    builder.choose(QStringLiteral("Client"));
    builder.dialog->ok();
    QCOMPARE(fixture.project.dialogs.last().title, QStringLiteral("Report Builder"));
    // The message text begins with a space, and the comparison includes it.
    QCOMPARE(fixture.project.dialogs.last().text, QStringLiteral(" No KivCards found. Try again"));
    QVERIFY(builder.printDialogs.reports.isEmpty());

    // Clear empties the choice.
    builder.dialog->findChild<QPushButton *>(QStringLiteral("cmdMain2"))->click();
    QCOMPARE(builder.usrView(), QString());
    QCOMPARE(builder.dialog->choice().fieldCount(), 0);
}

KIVCARDS_TEST_MAIN(TestReportBuilder)
#include "tst_reportbuilder.moc"
