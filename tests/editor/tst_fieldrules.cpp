// The rules behind the editor's controls, called without a window: the date
// and time checks, the 30-character limit and its focus moves, the two
// drop-down boxes, the values a list offers, the label's open action and
// where the editor is placed.
#include "support/testmain.h"
#include "editor/carddraft.h"
#include "editor/dropdownlists.h"
#include "editor/editorplacement.h"
#include "editor/fieldrules.h"
#include "editor/opendocument.h"
#include "support/testproject.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Thirty = QStringLiteral("123456789012345678901234567890");
const QString ThirtyOne = Thirty + QStringLiteral("1");

}  // namespace

// Registering FieldLeave as a metatype lets it serve as a QTest data column through addColumn and
// QFETCH in leavingAField; without it those calls do not compile.
Q_DECLARE_METATYPE(FieldRules::FieldLeave)

class TestFieldRules : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs each slot with the slot of the same name plus _data, runs the _data slot first
    // and then the test once per row it added.
    void endChecks_data();
    void endChecks();
    void newCardEndFollowsStart();
    void datesOutsideWhatAProjectHolds_data();
    void datesOutsideWhatAProjectHolds();
    void leavingAField_data();
    void leavingAField();
    void dropDownBoxesDiffer_data();
    void dropDownBoxesDiffer();
    void beepFromThirtyCharacters();
    void listValues();
    void listKeepsTheFirstHundred();
    void listIgnoresPanelOne();
    void listColumnMustBeACardTextColumn_data();
    void listColumnMustBeACardTextColumn();
    void focusMovesAfterAChoice();
    void documentAddress_data();
    void documentAddress();
    void placementOverTheMainWindow();
    void placementKeptOnScreen_data();
    void placementKeptOnScreen();
};

void TestFieldRules::endChecks_data()
{
    QTest::addColumn<QDate>("startDate");
    QTest::addColumn<QDate>("endDate");
    QTest::addColumn<QTime>("startTime");
    QTest::addColumn<QTime>("endTime");
    QTest::addColumn<bool>("dateError");
    QTest::addColumn<bool>("timeError");
    // One fixed day, so each row changes only one thing by a single day or a single second on
    // either side of equal.
    const QDate d(2030, 6, 12);
    QTest::newRow("equal") << d << d << QTime(9, 0) << QTime(9, 0) << false << false;
    QTest::newRow("end after start") << d << d.addDays(1) << QTime(9, 0) << QTime(9, 0, 1) << false << false;
    // The date and time checks are independent: here the end time is later but the end date is a
    // day early, so only the date error is expected.
    QTest::newRow("end a day early") << d << d.addDays(-1) << QTime(9, 0) << QTime(10, 0) << true << false;
    // Same day, times one second apart: endTimeCheck is handed only the two times, so it flags the
    // time on its own.
    QTest::newRow("end a second early") << d << d << QTime(9, 0, 1) << QTime(9, 0) << false << true;
}

void TestFieldRules::endChecks()
{
    QFETCH(QDate, startDate);
    QFETCH(QDate, endDate);
    QFETCH(QTime, startTime);
    QFETCH(QTime, endTime);
    QFETCH(bool, dateError);
    QFETCH(bool, timeError);
    // Each check gives an optional Notice that is empty when there is no error, so has_value() is
    // compared with the expected flag before the notice text is checked.
    const auto date = FieldRules::endDateCheck(startDate, endDate);
    QCOMPARE(date.has_value(), dateError);
    if (date)
        QCOMPARE(*date, (Notice{"End Date Error", "Your End Date is before Your Start Date"}));
    const auto time = FieldRules::endTimeCheck(startTime, endTime);
    QCOMPARE(time.has_value(), timeError);
    if (time)
        QCOMPARE(*time, (Notice{"End Time Error", "Your End Time is before Your Start Time"}));
}

void TestFieldRules::datesOutsideWhatAProjectHolds_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("unreadable");
    QTest::newRow("a date") << QVariant(QStringLiteral("2030-06-12")) << QDate(2030, 6, 12) << QString();
    // 0001-01-01 and 9999-12-31 are the two ends of the range that is read; both must come back as
    // valid dates with nothing unreadable.
    QTest::newRow("the first day") << QVariant(QStringLiteral("0001-01-01")) << QDate(1, 1, 1) << QString();
    QTest::newRow("the last day") << QVariant(QStringLiteral("9999-12-31")) << QDate(9999, 12, 31) << QString();
    // A null string gives an invalid date but an empty unreadable text, so a missing date is not
    // treated as unreadable.
    QTest::newRow("Null") << QVariant(QMetaType(QMetaType::QString)) << QDate() << QString();
    // Out of range or impossible dates give an invalid date, and the stored text is kept as it is
    // in unreadable so it can be quoted back.
    QTest::newRow("year 10000") << QVariant(QStringLiteral("10000-01-01")) << QDate() << "10000-01-01";
    QTest::newRow("year before 1") << QVariant(QStringLiteral("-0001-01-01")) << QDate() << "-0001-01-01";
    QTest::newRow("year 0") << QVariant(QStringLiteral("0000-05-05")) << QDate() << "0000-05-05";
    QTest::newRow("month 13") << QVariant(QStringLiteral("2030-13-01")) << QDate() << "2030-13-01";
}

void TestFieldRules::datesOutsideWhatAProjectHolds()
{
    QFETCH(QVariant, stored);
    QFETCH(QDate, date);
    QFETCH(QString, unreadable);
    // storedDate splits a stored value into the date it could read and the text it could not.
    const FieldRules::StoredDate read = FieldRules::storedDate(stored);
    QCOMPARE(read.date, date);
    QCOMPARE(read.unreadable, unreadable);

    // The save refuses while the field still holds what could not be read,
    // and names the field.
    CardDraft draft;
    // A valid start with an end that holds only unreadable text: unreadableDateCheck must refuse
    // exactly when that text is non-empty, and the message quotes it.
    draft.startDate = QDate(2030, 6, 12);
    draft.unreadableEnd = read.unreadable;
    const auto refusal = FieldRules::unreadableDateCheck(draft);
    QCOMPARE(refusal.has_value(), !unreadable.isEmpty());
    if (refusal) {
        QCOMPARE(refusal->title, QStringLiteral("Date Out of Range"));
        QCOMPARE(refusal->text,
                 QStringLiteral("The End Date of this KivCard is stored as \"%1\", which is not a date KivCards can "
                                "read.\r\nChoose a date for the End Date; nothing has been saved.")
                     .arg(unreadable));
    }

    // A date given for a field is checked against the same range.
    QVERIFY(!FieldRules::dateRangeCheck(FieldRules::StartDateField, QDate(9999, 12, 31)));
    // dateRangeCheck takes the field so its message can name it: 9999-12-31 passes and one day
    // later is refused.
    const auto late = FieldRules::dateRangeCheck(FieldRules::StartDateField, QDate(10000, 1, 1));
    QVERIFY(late);
    QCOMPARE(late->text, QStringLiteral("The Start Date 10000-01-01 is outside the dates KivCards can hold "
                                        "(0001-01-01 to 9999-12-31)."));
}

void TestFieldRules::newCardEndFollowsStart()
{
    const QDate fifth(2030, 6, 5);
    // With the flag set the end date becomes the start date; with it cleared no end date is given
    // and the field is left alone.
    QCOMPARE(FieldRules::endDateAfterStart(true, fifth), std::optional<QDate>(fifth));
    QVERIFY(!FieldRules::endDateAfterStart(false, fifth));
    // The end time is the start plus the given length: 9:10:15 plus 0:30 is 9:40:15.
    QCOMPARE(FieldRules::endTimeAfterStart(true, QTime(9, 10, 15), QTime(0, 30)),
             std::optional<QTime>(QTime(9, 40, 15)));
    // 23:50 plus 30 minutes wraps past midnight to 00:20; only a QTime is returned, so no day is
    // carried over.
    QCOMPARE(FieldRules::endTimeAfterStart(true, QTime(23, 50), QTime(0, 30)), std::optional<QTime>(QTime(0, 20)));
    QVERIFY(!FieldRules::endTimeAfterStart(false, QTime(9, 0), QTime(0, 30)));
    // panelText shows the index plus one: -1 gives "0", 0 gives "1" and 39 gives "40".
    QCOMPARE(FieldRules::panelText(-1), QStringLiteral("0"));
    QCOMPARE(FieldRules::panelText(0), QStringLiteral("1"));
    QCOMPARE(FieldRules::panelText(39), QStringLiteral("40"));
}

void TestFieldRules::leavingAField_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kiv11");
    QTest::addColumn<bool>("kiv12HasList");
    QTest::addColumn<FieldRules::FieldLeave>("expected");

    // The notice title follows the field number: 3 gives KivCard Top and 13 gives KivCard Base.
    // The rows below show that 11 and 12 use the top notice and 13 and 20 use the base one.
    const Notice top = FieldRules::tooLongNotice(3);
    const Notice base = FieldRules::tooLongNotice(13);
    QCOMPARE(top.title, QStringLiteral("KivCard Top"));
    QCOMPARE(base.title, QStringLiteral("KivCard Base"));
    QCOMPARE(top.text, QStringLiteral("The data you have entered in this field is greater \r\n"
                                      "than 30 characters. Try inserting or pasting less data"));
    using Leave = FieldRules::FieldLeave;
    // Leave{} means no notice and no focus move. Leave{notice, n} pairs a notice with the field
    // number n that focus goes to.
    QTest::newRow("Kiv3, 30 characters") << 3 << Thirty << "" << false << Leave{};
    QTest::newRow("Kiv3, 31 characters") << 3 << ThirtyOne << "" << false << Leave{top, 3};
    QTest::newRow("Kiv11, 31 characters") << 11 << ThirtyOne << "" << false << Leave{top, 11};
    // Kiv12 at the limit and with no list sends focus on to Kiv13 without a notice; with a list
    // (next row) nothing happens.
    QTest::newRow("Kiv12 moves on to Kiv13") << 12 << Thirty << "" << false << Leave{std::nullopt, 13};
    QTest::newRow("Kiv12 with a list stays") << 12 << "x" << "" << true << Leave{};
    QTest::newRow("Kiv12, 31 characters") << 12 << ThirtyOne << "" << false << Leave{top, 12};
    // When Kiv11 holds 31 characters, leaving Kiv12 sends focus back to 11 with no notice, even
    // though Kiv12's own 31 characters would give a notice in the row above. Kiv11's length is
    // checked first.
    QTest::newRow("Kiv12 sends back to a long Kiv11")
        << 12 << ThirtyOne << ThirtyOne << false << Leave{std::nullopt, 11};
    QTest::newRow("Kiv13, 31 characters") << 13 << ThirtyOne << "" << false << Leave{base, 13};
    QTest::newRow("Kiv20, 30 characters") << 20 << Thirty << "" << false << Leave{};
    // The limit counts characters, not bytes: 31 copies of é exceed 30 even though each takes two
    // bytes in UTF-8.
    QTest::newRow("Kiv20, 31 non-ASCII characters") << 20 << QStringLiteral("é").repeated(31) << "" << false
                                                    << Leave{base, 20};
}

void TestFieldRules::leavingAField()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, kiv11);
    QFETCH(bool, kiv12HasList);
    QFETCH(FieldRules::FieldLeave, expected);
    QCOMPARE(FieldRules::leaveField(field, text, kiv11, kiv12HasList), expected);
}

void TestFieldRules::dropDownBoxesDiffer_data()
{
    QTest::addColumn<bool>("top");
    QTest::addColumn<QString>("text");
    // An empty title in these columns means the call is expected to give no notice.
    QTest::addColumn<QString>("validateTitle");   // empty: no message
    QTest::addColumn<bool>("validateKeepsFocus");
    QTest::addColumn<QString>("lostTitle");
    QTest::addColumn<bool>("lostKeepsFocus");
    QTest::addColumn<bool>("lostCopiesBack");
    QTest::newRow("cboTop, 30") << true << Thirty << "" << false << "" << false << true;
    // At 31 characters the two boxes differ. The top box's validate gives "Drop Down Validation"
    // and lets focus go, and its lost focus keeps focus without copying back. The base box does
    // the reverse.
    QTest::newRow("cboTop, 31") << true << ThirtyOne << "Drop Down Validation" << false << "Drop Down Error" << true
                                << false;
    QTest::newRow("cboBase, 30") << false << Thirty << "" << false << "" << false << true;
    QTest::newRow("cboBase, 31") << false << ThirtyOne << "Drop Down Validate" << true << "Drop Down Error" << false
                                 << true;
}

void TestFieldRules::dropDownBoxesDiffer()
{
    QFETCH(bool, top);
    QFETCH(QString, text);
    QFETCH(QString, validateTitle);
    QFETCH(bool, validateKeepsFocus);
    QFETCH(QString, lostTitle);
    QFETCH(bool, lostKeepsFocus);
    QFETCH(bool, lostCopiesBack);
    // Both calls run on the same text for the chosen box, so each row checks validate and lost
    // focus side by side.
    const auto box = top ? DropDownRules::Box::Top : DropDownRules::Box::Base;

    const DropDownRules::Leave validated = DropDownRules::validate(box, text);
    QCOMPARE(validated.notice ? validated.notice->title : QString(), validateTitle);
    QCOMPARE(validated.keepFocus, validateKeepsFocus);
    // Both calls return the text cut to 30 characters; left(30) leaves the 30-character rows
    // unchanged.
    QCOMPARE(validated.text, text.left(30));

    const DropDownRules::Leave lost = DropDownRules::lostFocus(box, text);
    QCOMPARE(lost.notice ? lost.notice->title : QString(), lostTitle);
    QCOMPARE(lost.keepFocus, lostKeepsFocus);
    QCOMPARE(lost.copyBack, lostCopiesBack);
    QCOMPARE(lost.text, text.left(30));
    if (lost.notice)
        QCOMPARE(lost.notice->text,
                 QStringLiteral("The length of this field must not exceed 30 characters and will be trimmed"));
}

void TestFieldRules::beepFromThirtyCharacters()
{
    // The beep starts at 30 characters, not 31: 29 stays silent, while 30 and 31 both beep.
    QVERIFY(!DropDownRules::beepsOnKey(Thirty.left(29)));
    QVERIFY(DropDownRules::beepsOnKey(Thirty));
    QVERIFY(DropDownRules::beepsOnKey(ThirtyOne));
}

void TestFieldRules::listValues()
{
    TestProject project;
    // An empty project gives an empty list, not an error.
    QCOMPARE(FieldLists::values(project.db(), QStringLiteral("tblKivCards.Kiv5"), false), QStringList());

    // The duplicate "pear" collapses to one entry, but "Apple" and "apple" stay separate. The
    // empty string and the card with no Kiv5 do not appear in the expected list.
    for (const char *value : {"pear", "Apple", "banana", "apple", "pear", "Ünïcode"})
        project.addCard({{"Owning_Panel", 2}, {"Kiv5", QString::fromUtf8(value)}});
    project.addCard({{"Owning_Panel", 2}, {"Kiv5", "cherry"}, {"Removed", 1}});
    project.addCard({{"Owning_Panel", 2}, {"Kiv5", "damson"}, {"Completed", 1}, {"Kiv_Start", "1999-01-01"}});
    project.addCard({{"Owning_Panel", 2}, {"Kiv5", ""}});
    project.addCard({{"Owning_Panel", 2}});

    // Distinct, alphabetical whatever the case, removed and completed cards included.
    QCOMPARE(FieldLists::values(project.db(), QStringLiteral("tblKivCards.Kiv5"), false),
             (QStringList{"Apple", "apple", "banana", "cherry", "damson", "pear", QString::fromUtf8("Ünïcode")}));
}

void TestFieldRules::listKeepsTheFirstHundred()
{
    TestProject project;
    // One transaction around the 150 inserts, so they are committed together.
    Transaction transaction(project.db());
    // Inserted from 150 down to 1, zero-padded so text order matches number order. Getting 001 to
    // 100 back shows the hundred are cut after sorting, not in insertion order.
    for (int i = 150; i >= 1; --i)
        project.addCard({{"Owning_Panel", 2}, {"Kiv7", QStringLiteral("value %1").arg(i, 3, 10, QLatin1Char('0'))}});
    transaction.commit();
    const QStringList list = FieldLists::values(project.db(), QStringLiteral("tblKivCards.Kiv7"), false);
    QCOMPARE(list.size(), 100);
    QCOMPARE(list.first(), QStringLiteral("value 001"));
    QCOMPARE(list.last(), QStringLiteral("value 100"));
}

void TestFieldRules::listIgnoresPanelOne()
{
    TestProject project;
    project.addCard({{"Owning_Panel", 1}, {"Kiv9", "panel one only"}});
    project.addCard({{"Owning_Panel", 2}, {"Kiv9", "panel two"}});
    // With the flag on, cards owned by panel 1 are left out; with it off, both panels' values are
    // listed.
    QCOMPARE(FieldLists::values(project.db(), QStringLiteral("Kiv9"), true), QStringList{"panel two"});
    QCOMPARE(FieldLists::values(project.db(), QStringLiteral("Kiv9"), false),
             (QStringList{"panel one only", "panel two"}));
}

void TestFieldRules::listColumnMustBeACardTextColumn_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("accepted");  // empty: refused
    // checkedColumn accepts a bare or qualified name in any case and returns the bare name in its
    // canonical case. The memo and reference columns, text carrying a statement, and Kiv21 are
    // refused.
    QTest::newRow("qualified") << "tblKivCards.Kiv20" << "Kiv20";
    QTest::newRow("bare, other case") << "kiv3" << "Kiv3";
    QTest::newRow("memo") << "tblKivCards.Kiv_memo" << "";
    QTest::newRow("reference") << "Kiv_Ref" << "";
    QTest::newRow("statement") << "Kiv3 FROM tblUsers; --" << "";
    QTest::newRow("Kiv21") << "Kiv21" << "";
}

void TestFieldRules::listColumnMustBeACardTextColumn()
{
    QFETCH(QString, column);
    QFETCH(QString, accepted);
    // An accepted column must be returned, and the QVERIFY stops a refused row from passing by
    // returning an empty string. A refusal must throw KivError with ColumnMissing.
    try {
        QCOMPARE(FieldLists::checkedColumn(column), accepted);
        QVERIFY(!accepted.isEmpty());
    } catch (const KivError &error) {
        QVERIFY(accepted.isEmpty());
        QCOMPARE(error.number(), ErrorNumber::ColumnMissing);
    }
}

void TestFieldRules::focusMovesAfterAChoice()
{
    // nextControl(n) names the text box of field n+1, and after Kiv20 it goes to the memo box.
    // qualifiedColumn prefixes the card table.
    QCOMPARE(FieldLists::nextControl(3), QStringLiteral("txtKiv4"));
    QCOMPARE(FieldLists::nextControl(12), QStringLiteral("txtKiv13"));
    QCOMPARE(FieldLists::nextControl(19), QStringLiteral("txtKiv20"));
    QCOMPARE(FieldLists::nextControl(20), QStringLiteral("txtMemo"));
    QCOMPARE(FieldLists::qualifiedColumn(9), QStringLiteral("tblKivCards.Kiv9"));
}

void TestFieldRules::documentAddress_data()
{
    // %DIR% stands for a folder holding plan.pdf, run.sh (executable) and
    // setup.exe.
    QTest::addColumn<QString>("text");
    // An empty url means urlFor gives nothing and open hands nothing over.
    QTest::addColumn<QString>("url");  // empty: nothing to open
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << "   " << "";
    QTest::newRow("plain name") << "Smith" << "";
    QTest::newRow("mail") << "bob@example.org" << "mailto:bob@example.org";
    QTest::newRow("web") << "https://example.org/a b" << "https://example.org/a%20b";
    QTest::newRow("www") << "www.example.org" << "http://www.example.org";
    QTest::newRow("existing file") << "%DIR%/plan.pdf" << "file://%DIR%/plan.pdf";
    QTest::newRow("file address") << "file://%DIR%/plan.pdf" << "file://%DIR%/plan.pdf";
    QTest::newRow("missing file") << "%DIR%/gone.pdf" << "";
    QTest::newRow("executable file") << "%DIR%/run.sh" << "";
    QTest::newRow("program") << "%DIR%/setup.exe" << "";
    QTest::newRow("program by address") << "file://%DIR%/setup.exe" << "";
    QTest::newRow("folder") << "%DIR%" << "";
    QTest::newRow("relative path") << "plan.pdf" << "";
    QTest::newRow("script address") << "javascript:alert(1)" << "";
}

void TestFieldRules::documentAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    QTemporaryDir dir;
    // Each file gets one byte, so all three exist for the rows that name them.
    for (const char *name : {"plan.pdf", "run.sh", "setup.exe"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Only run.sh gets the owner execute bit; setup.exe keeps the permissions it was created with,
    // yet it is still refused.
    QFile::setPermissions(dir.filePath(QStringLiteral("run.sh")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // %DIR% is replaced in both the text and the expected address, so the rows do not depend on
    // the temporary path.
    text.replace(QStringLiteral("%DIR%"), dir.path());
    url.replace(QStringLiteral("%DIR%"), dir.path());

    // FullyEncoded makes the space in the web row compare as %20.
    QCOMPARE(OpenDocument::urlFor(text).toString(QUrl::FullyEncoded), url);

    ScriptedDialogs dialogs;
    QList<QUrl> opened;
    // The opener records the address instead of launching anything, and returns true to report
    // that the handover worked.
    const bool handedOver = OpenDocument::open(dialogs, text, [&](const QUrl &address) {
        opened << address;
        return true;
    });
    // open reports a handover exactly when urlFor gives an address, and it calls the opener just
    // once then.
    QCOMPARE(handedOver, !url.isEmpty());
    QCOMPARE(opened.size(), url.isEmpty() ? 0 : 1);
    // Nothing to open is said, except for an empty text.
    QCOMPARE(dialogs.messages.size(), url.isEmpty() && !text.trimmed().isEmpty() ? 1 : 0);
}

void TestFieldRules::placementOverTheMainWindow()
{
    // In a 12000 by 9000 area the centre is (6000, 4500). The top rectangle sits 1700 left of it
    // and 2040 above it, and the base starts 100 left of the centre at its height. That puts
    // base.left 1600 to the right of top.left (5900 - 4300).
    const EditorPlacement placement = EditorPlacement::centredIn({12000, 9000});
    QCOMPARE(placement.top, QRect(6000 - 1700, 4500 - 2040, 7005, 2025));
    QCOMPARE(placement.topShadow.topLeft() - placement.top.topLeft(), QPoint(100, 130));
    QCOMPARE(placement.base, QRect(6000 - 100, 4500, 3885, 4590));
    QCOMPARE(placement.baseShadow, QRect(6000, 4600, 3885, 4605));
    QCOMPARE(placement.base.left() - placement.top.left(), 1600);
    const EditorPlacement local = placement.local();
    // local() moves everything so the top's corner is the origin. The height 6745 runs from
    // top.top at 2460 to the bottom of the base shadow at 4600 + 4605 = 9205.
    QCOMPARE(local.top.topLeft(), QPoint(0, 0));
    QCOMPARE(local.bounds().size(), QSize(7105, 6745));
}

void TestFieldRules::placementKeptOnScreen_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("kept");
    QTest::addColumn<int>("scrollBar");
    // A 474 by 450 editor on 800 by 600 can start at most at x = 800 - 474 = 326 and y = 600 - 450
    // = 150.
    const QSize editor(474, 450);
    const QRect screen(0, 0, 800, 600);
    QTest::newRow("inside") << QRect(QPoint(100, 100), editor) << screen << QRect(QPoint(100, 100), editor) << 0;
    QTest::newRow("touching the corner") << QRect(QPoint(326, 150), editor) << screen << QRect(QPoint(326, 150), editor) << 0;
    // 164 + 450 = 614 passes 600 by 14, so the top is pulled back to 150 while x stays.
    QTest::newRow("14 below") << QRect(QPoint(163, 164), editor) << screen << QRect(QPoint(163, 150), editor) << 0;
    QTest::newRow("off right and bottom") << QRect(QPoint(500, 300), editor) << screen << QRect(QPoint(326, 150), editor) << 0;
    QTest::newRow("off left and top") << QRect(QPoint(-20, -5), editor) << screen << QRect(QPoint(0, 0), editor) << 0;
    // The available area starts at y = 30, so a window at y = 10 is moved down to 30.
    QTest::newRow("under a top panel") << QRect(QPoint(10, 10), editor) << QRect(0, 30, 800, 570)
                                       << QRect(QPoint(10, 30), editor) << 0;
    // On the second screen the right edge is 800 + 1024 = 1824, so x becomes 1824 - 474 = 1350 and
    // y becomes 768 - 450 = 318.
    QTest::newRow("second screen") << QRect(QPoint(1700, 500), editor) << QRect(800, 0, 1024, 768)
                                   << QRect(QPoint(1350, 318), editor) << 0;
    // At 450 tall the window exceeds the 400 available, so it is cut to 400 at y = 0. x = 80 is
    // kept because 80 + 474 fits within 640.
    QTest::newRow("taller than the screen") << QRect(QPoint(80, 20), editor) << QRect(0, 0, 640, 400)
                                            << QRect(80, 0, 474, 400) << 0;
    // Too large both ways, the window becomes the available rectangle itself.
    QTest::newRow("larger both ways") << QRect(QPoint(50, 50), editor) << QRect(10, 20, 400, 300)
                                      << QRect(10, 20, 400, 300) << 0;
    // With an empty available rectangle the window comes back unchanged.
    QTest::newRow("no screen") << QRect(QPoint(-20, 900), editor) << QRect() << QRect(QPoint(-20, 900), editor) << 0;
    // Cut to the screen, the window makes room for its scroll bar where it can.
    QTest::newRow("taller, bar beside") << QRect(QPoint(80, 20), editor) << QRect(0, 0, 640, 400)
                                        << QRect(80, 0, 488, 400) << 14;
    // With the bar the width becomes 474 + 14 = 488. 600 + 488 passes 640, so x is moved to 640 -
    // 488 = 152.
    QTest::newRow("taller, bar at the right edge") << QRect(QPoint(600, 20), editor) << QRect(0, 0, 640, 400)
                                                   << QRect(152, 0, 488, 400) << 14;
    // Cut from 474 to 400 wide, the window grows 14 taller to 464 for the bar below, and x = -30
    // is moved to 0.
    QTest::newRow("wider, bar below") << QRect(QPoint(-30, 50), editor) << QRect(0, 0, 400, 800)
                                      << QRect(0, 50, 400, 464) << 14;
    // 450 + 14 = 464 exceeds the 460 available, so the height is cut back to 460.
    QTest::newRow("wider, the bar makes it too tall") << QRect(QPoint(0, 0), editor) << QRect(0, 0, 400, 460)
                                                      << QRect(0, 0, 400, 460) << 14;
    // A window that fits needs no bar, so no room is added for it.
    QTest::newRow("fits: no room taken") << QRect(QPoint(10, 10), editor) << screen << QRect(QPoint(10, 10), editor)
                                         << 14;
}

void TestFieldRules::placementKeptOnScreen()
{
    QFETCH(QRect, window);
    QFETCH(QRect, available);
    QFETCH(QRect, kept);
    QFETCH(int, scrollBar);
    // keptInside receives the scroll bar size; 0 means the window never makes room for one.
    QCOMPARE(EditorPlacement::keptInside(window, available, scrollBar), kept);
}

KIVCARDS_TEST_MAIN(TestFieldRules)
#include "tst_fieldrules.moc"
