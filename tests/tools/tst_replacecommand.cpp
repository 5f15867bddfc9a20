// Find and Replace without the window: the OK button's checks and messages,
// the rules of each kind of field, and the write: all cards or none, never
// over another user's change or open card, and never while a question shows.
#include "support/testmain.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "tools/findquery.h"
#include "tools/replacecommand.h"
#include "support/testproject.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QSqlRecord>
#include <QtTest>

#include <functional>

namespace {

// Every card the fixture adds starts and ends on this date, and every request carries it as the
// displayed day, so cards fall inside the displayed-date window unless a test moves them.
const QDate Shown(2031, 3, 14);
const QString ShownText = QStringLiteral("2031-03-14");

// Scripted dialogs that can run another user's work at the moment a given
// message shows.
class InterleavingDialogs : public ScriptedDialogs {
public:
    // Runs the test's hook with the message text before the scripted answer is returned, so
    // another connection can write while the command is waiting on its question.
    DialogAnswer message(const QString &title, const QString &text, MessageIcon icon, MessageButtons buttons) override
    {
        if (onMessage)
            onMessage(text);
        return ScriptedDialogs::message(title, text, icon, buttons);
    }
    std::function<void(const QString &)> onMessage;

    // Lists each recorded message as "title | text" in the order shown, the same shape that line()
    // builds for the expected lists.
    QStringList shown() const
    {
        QStringList list;
        for (const RecordedMessage &message : messages)
            list << message.title + QStringLiteral(" | ") + message.text;
        return list;
    }
};

class Fixture {
public:
    // The session becomes user tester at strength "3" with language ENG. The project is opened,
    // then the full-text index is made and the field list is loaded, in that order, because the
    // loaders read from the opened database.
    explicit Fixture(TestProject::Backend backend = TestProject::Backend::File) : project(backend)
    {
        context.session.userId = QStringLiteral("tester");
        context.session.userStrength = QStringLiteral("3");
        context.session.localeLanguage = QStringLiteral("ENG");
        context.useProject(project.path());
        FullTextIndex::ensure(context.db);
        fields = ReplaceFields::load(context.db, context.session);
    }

    ProjectDatabase &db() { return context.db; }

    // Starts from a card on the shown day and on panel 1, lets the given columns override those
    // values, and returns the new card's Kiv_Ref.
    qint64 add(const QVariantMap &columns)
    {
        QVariantMap all{{"Kiv_Start", ShownText}, {"Kiv_End", ShownText}, {"Owning_Panel", 1}};
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            all.insert(it.key(), it.value());
        return project.addCard(all);
    }

    QVariant value(qint64 ref, const QString &column)
    {
        // The column name is put into the SQL text while the ref is bound; the tests pass only
        // fixed column names.
        return db().scalar(QStringLiteral("SELECT %1 FROM tblKivCards WHERE Kiv_Ref = ?").arg(column), {ref});
    }

    // Takes the field whose column matches; an empty or unknown column leaves request.field as
    // constructed, which the "no field" row relies on.
    ReplaceRequest request(const QString &column, const QString &find, const QString &replace)
    {
        ReplaceRequest request;
        for (const ReplaceField &field : fields)
            if (field.column == column)
                request.field = field;
        request.displayed = Shown;
        request.find = find;
        request.replace = replace;
        return request;
    }

    ReplaceOutcome run(const ReplaceRequest &request) { return ReplaceCommand(context).run(request); }

    // Closes the connection first so the hash covers the file as it stands on disk, letting a test
    // prove that a refused or declined replace wrote no byte.
    QByteArray fileDigest()
    {
        db().close();
        QFile file(project.path());
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    // Each value is followed by 0x1f so neighbouring values cannot merge: "ab","c" and "a","bc"
    // hash differently. Rows are read in Kiv_Ref order, so the digest does not depend on storage
    // order.
    QByteArray cardsDigest()
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QSqlQuery query = db().exec(QStringLiteral("SELECT * FROM tblKivCards ORDER BY Kiv_Ref"));
        while (query.next())
            for (int i = 0; i < query.record().count(); ++i)
                hash.addData((query.value(i).toString() + QChar(0x1f)).toUtf8());
        return hash.result();
    }

    TestProject project;
    InterleavingDialogs dialogs;
    // Members are built in declaration order, so project and dialogs exist before context is made
    // from them.
    AppContext context{project.settings(), dialogs};
    QList<ReplaceField> fields;
};

QString line(const QString &title, const QString &text) { return title + QStringLiteral(" | ") + text; }

}  // namespace

class TestReplaceCommand : public QObject {
    Q_OBJECT

private slots:
    void fieldListFollowsTheAliases();
    void checksStopBeforeAnyCardIsRead_data();
    void checksStopBeforeAnyCardIsRead();
    void refusedInFlipModeAndForReadOnlyUsers();
    void percentReplacesEveryValueWhole();
    void replacesWhatTheSearchFoundAndCountsWhatChanged_data();
    void replacesWhatTheSearchFoundAndCountsWhatChanged();
    void anEmptiedTextIsStoredAsNull();
    void removedAndCompletedFlags();
    void ownerPanelMovesCardsInBulk();
    void windowReachesBack5000Days();
    void panelRestriction();
    void emptyFieldOptions();
    void datesAndTimesKeepTheirSpan_data();
    void datesAndTimesKeepTheirSpan();
    void answeringNoLeavesTheFileUnchanged();
    void badTimeChangesNothing();
    void hostileFindChangesOnlyWhatItSays();
    void overlongResultChangesNothing();
    void anotherUsersChangeStopsTheWholeReplace();
    void cardOpenElsewhereStopsTheWholeReplace();
    void projectLockedByAnotherUserChangesNothing();
    void replacedTextIsFoundAtOnce();
    void indexNarrowedSearchFindsTheSameCards();
};

// With Kiv3 aliased to Customer the list has 27 fields in a fixed order: Kiv_Start first,
// Owning_Panel at 4, Kiv3 at 7 under its alias, Kiv20 at 24, then Colour and the memo. qualified()
// puts the table name before the column.
void TestReplaceCommand::fieldListFollowsTheAliases()
{
    Fixture f;
    f.db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Customer' WHERE Kiv_Cardname = 'lblKiv3'"));
    QList<ReplaceField> fields = ReplaceFields::load(f.db(), f.context.session);
    QCOMPARE(fields.size(), 27);
    QCOMPARE(fields.at(0).display, QStringLiteral("Kiv_Start"));
    QCOMPARE(fields.at(4).column, QStringLiteral("Owning_Panel"));
    QCOMPARE(fields.at(4).kind, ReplaceKind::Panel);
    QCOMPARE(fields.at(7).display, QStringLiteral("Customer"));
    QCOMPARE(fields.at(7).qualified(), QStringLiteral("tblKivCards.Kiv3"));
    QCOMPARE(fields.at(24).column, QStringLiteral("Kiv20"));
    QCOMPARE(fields.at(25).display, QStringLiteral("Colour"));
    QCOMPARE(fields.at(25).kind, ReplaceKind::Colour);
    QCOMPARE(fields.at(26).display, QStringLiteral("Memo field"));
    QCOMPARE(fields.at(26).qualified(), QStringLiteral("tblKivCards.Kiv_memo"));

    // Only the language changes the colour field's label: ENG gives Colour, ENU gives Color.
    f.context.session.localeLanguage = QStringLiteral("ENU");
    QCOMPARE(ReplaceFields::load(f.db(), f.context.session).at(25).display, QStringLiteral("Color"));
}

void TestReplaceCommand::checksStopBeforeAnyCardIsRead_data()
{
    // Each row names the field, the empty option, whether a panel is used, the two texts, every
    // message expected in order, and where focus should go after the stop.
    QTest::addColumn<QString>("column");  // empty: no field chosen
    QTest::addColumn<int>("empty");       // EmptyOption
    QTest::addColumn<bool>("usePanel");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("focus");  // ReplaceFocus

    const int none = int(EmptyOption::None), findEmpty = int(EmptyOption::FindEmpty),
              replaceEmpty = int(EmptyOption::ReplaceWithEmpty);
    // The empty column makes the request carry no field.
    QTest::newRow("no field") << "" << none << false << "a" << "b"
                              << QStringList{line("Find and Replace Error", "You must select a field or choose Cancel")}
                              << int(ReplaceFocus::FieldList);
    // An empty Find is refused for a date field and an empty Replace for Completed; neither moves
    // focus.
    QTest::newRow("empty with a date") << "Kiv_Start" << findEmpty << false << "" << "b"
                                       << QStringList{line("Find and Replace - Use of Empty",
                                                           "You can not use an empty value in with this field")}
                                       << int(ReplaceFocus::None);
    QTest::newRow("empty with Completed") << "Completed" << replaceEmpty << false << "N" << ""
                                          << QStringList{line("Find and Replace - Use of Empty",
                                                              "You can not use an empty value in with this field")}
                                          << int(ReplaceFocus::None);
    // usePanel is set while no panel is given.
    QTest::newRow("panel not chosen") << "Kiv3" << none << true << "a" << "b"
                                      << QStringList{line("Find and Replace - No panel",
                                                          "You have indicated to use a panel but have not chosen one")}
                                      << int(ReplaceFocus::None);
    QTest::newRow("no find") << "Kiv3" << none << false << "" << "b"
                             << QStringList{line("No Find supplied", "You must supply a value to Find with")}
                             << int(ReplaceFocus::FindBox);
    QTest::newRow("no replace") << "Kiv3" << none << false << "a" << ""
                                << QStringList{line("No Replace supplied", "You must supply a value to Replace with")}
                                << int(ReplaceFocus::ReplaceBox);
    // With Find empty chosen, the Find text draws a notice rather than a stop, and then the
    // missing Replace text stops the run; the next row is the mirror case.
    QTest::newRow("find ignored, then no replace")
        << "Kiv4" << findEmpty << false << "a" << ""
        << QStringList{line("Find and Replace - Use of empty",
                            "You have selected find null so the value in Find will be ignored"),
                       line("No Replace supplied", "You must supply a value to Replace with")}
        << int(ReplaceFocus::ReplaceBox);
    QTest::newRow("replace ignored, then no find")
        << "Kiv4" << replaceEmpty << false << "" << "b"
        << QStringList{line("Find and Replace - Use of empty",
                            "You have selected to replace with null so the value in Replace will be ignored"),
                       line("No Find supplied", "You must supply a value to Find with")}
        << int(ReplaceFocus::FindBox);
    // Panel and colour fields take only whole numbers, so text with spaces and operators, and
    // below that a negative number, are each refused, with focus on the box that holds the bad
    // value.
    QTest::newRow("panel find not a number")
        << "Owning_Panel" << none << false << "3 OR 1=1" << "5"
        << QStringList{line("Find and Replace - Whole Numbers Only",
                            "Owning_Panel takes whole numbers only, \"3 OR 1=1\" can not be used")}
        << int(ReplaceFocus::FindBox);
    QTest::newRow("panel replace negative")
        << "Owning_Panel" << none << false << "3" << "-1"
        << QStringList{line("Find and Replace - Whole Numbers Only",
                            "Owning_Panel takes whole numbers only, \"-1\" can not be used")}
        << int(ReplaceFocus::ReplaceBox);
    // "%" is accepted in Find but refused in Replace for a colour.
    QTest::newRow("colour replace percent") << "Colour" << none << false << "%" << "%"
                                            << QStringList{line("Find and Replace - Whole Numbers Only",
                                                                "Colour takes whole numbers only, \"%\" can not be used")}
                                            << int(ReplaceFocus::ReplaceBox);
    // 16777216 is one past 0xFFFFFF and is refused, while 255 in Find passes.
    QTest::newRow("colour too large") << "Colour" << none << false << "255" << "16777216"
                                      << QStringList{line("Find and Replace - Whole Numbers Only",
                                                          "Colour takes whole numbers only, \"16777216\" can not be used")}
                                      << int(ReplaceFocus::ReplaceBox);
}

void TestReplaceCommand::checksStopBeforeAnyCardIsRead()
{
    QFETCH(QString, column);
    QFETCH(int, empty);
    QFETCH(bool, usePanel);
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(QStringList, messages);
    QFETCH(int, focus);

    Fixture f;
    // The card gives every check something it could have changed; the digests before and after
    // prove that each stop came before any write.
    f.add({{"Kiv3", "a"}, {"Kiv4", QVariant()}, {"Owning_Panel", 3}, {"Colour", 255}});
    const QByteArray before = f.cardsDigest();
    ReplaceRequest request = f.request(column, find, replace);
    request.empty = EmptyOption(empty);
    request.usePanel = usePanel;

    const ReplaceOutcome outcome = f.run(request);
    QCOMPARE(outcome.status, ReplaceOutcome::Status::Stopped);
    QCOMPARE(int(outcome.focus), focus);
    QCOMPARE(f.dialogs.shown(), messages);
    QCOMPARE(f.cardsDigest(), before);
}

void TestReplaceCommand::refusedInFlipModeAndForReadOnlyUsers()
{
    Fixture f;
    const qint64 ref = f.add({{"Kiv3", "abc"}});
    f.context.document.setFlipMode(true);
    // Flip mode and strength "1" each give Refused with their own message, and the card keeps its
    // text.
    QCOMPARE(f.run(f.request("Kiv3", "a", "b")).status, ReplaceOutcome::Status::Refused);
    f.context.document.setFlipMode(false);
    f.context.session.userStrength = QStringLiteral("1");
    QCOMPARE(f.run(f.request("Kiv3", "a", "b")).status, ReplaceOutcome::Status::Refused);
    QCOMPARE(f.dialogs.shown(),
             (QStringList{line("Sorry No Replace during Flip Mode", "It is inadvisable to Find and Replace in Flip Mode"),
                          line("Sorry No Replace in Read Only Mode",
                               "Sorry you are designated as Read Only you can not Replace")}));
    QCOMPARE(f.value(ref, "Kiv3").toString(), QStringLiteral("abc"));
}

// "%" replaces the whole value, not a part of it: the card holding "" is counted and changed, the
// NULL one is not, so the count is 2.
void TestReplaceCommand::percentReplacesEveryValueWhole()
{
    Fixture f;
    const qint64 a = f.add({{"Kiv5", "Mill Lane"}});
    const qint64 b = f.add({{"Kiv5", ""}});
    const qint64 empty = f.add({{"Kiv5", QVariant()}});
    ReplaceRequest request = f.request("Kiv5", "%", "Station Rd");
    const ReplaceOutcome outcome = f.run(request);
    QCOMPARE(outcome.status, ReplaceOutcome::Status::Replaced);
    QCOMPARE(outcome.count, 2);
    QCOMPARE(f.value(a, "Kiv5").toString(), QStringLiteral("Station Rd"));
    QCOMPARE(f.value(b, "Kiv5").toString(), QStringLiteral("Station Rd"));
    QVERIFY(f.value(empty, "Kiv5").isNull());
    QCOMPARE(f.dialogs.shown(), (QStringList{line("", "2 KivCards are about to be changed, Save all changes?"),
                                             line("Find and Replace", "2 KivCards have been replaced label Kiv5")}));
    // The first message is the Yes/No save question, asked before anything is written.
    QCOMPARE(f.dialogs.messages.first().buttons, MessageButtons::YesNo);

    // A colour: "%" recolours every card that has one.
    const qint64 blue = f.add({{"Colour", 0xFF0000}});
    // For a colour, "%" sets every card that has a value to 255 and leaves the NULL one as it is.
    const qint64 noColour = f.add({{"Colour", QVariant()}});
    f.dialogs.messages.clear();
    QCOMPARE(f.run(f.request("Colour", "%", "255")).status, ReplaceOutcome::Status::Replaced);
    QCOMPARE(f.value(blue, "Colour").toLongLong(), 255);
    QVERIFY(f.value(noColour, "Colour").isNull());
}

void TestReplaceCommand::replacesWhatTheSearchFoundAndCountsWhatChanged_data()
{
    // Adds one data row per backend, which KIVCARDS_FETCH_BACKEND reads, so the same checks run on
    // both.
    addBothBackendRows();
}

void TestReplaceCommand::replacesWhatTheSearchFoundAndCountsWhatChanged()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Fixture f(backend);
    const qint64 upper = f.add({{"Kiv3", "Abc Ltd"}});
    const qint64 lower = f.add({{"Kiv3", "abc and ABC"}});
    // The search matches ASCII letters without regard to case, nothing more.
    const qint64 accented = f.add({{"Kiv3", "\u00c0bc and aBc"}});
    const qint64 other = f.add({{"Kiv3", "xyz"}});
    const ReplaceOutcome outcome = f.run(f.request("Kiv3", "abc", "Zed"));
    QCOMPARE(outcome.status, ReplaceOutcome::Status::Replaced);
    // Three cards match "abc" in ASCII letters of any case: the upper one, the lower one in both
    // places, and the aBc in the accented card, whose "Àbc" keeps its À.
    QCOMPARE(outcome.count, 3);
    QCOMPARE(f.value(upper, "Kiv3").toString(), QStringLiteral("Zed Ltd"));
    QCOMPARE(f.value(lower, "Kiv3").toString(), QStringLiteral("Zed and Zed"));
    QCOMPARE(f.value(accented, "Kiv3").toString(), QStringLiteral("\u00c0bc and Zed"));
    QCOMPARE(f.value(other, "Kiv3").toString(), QStringLiteral("xyz"));
    QCOMPARE(f.dialogs.shown(), (QStringList{line("", "3 KivCards are about to be changed, Save all changes?"),
                                             line("Find and Replace", "3 KivCards have been replaced label Kiv3")}));

    // Cards that already read as the replacement are found but not changed,
    // and not counted.
    f.add({{"Kiv3", "Bath Road"}});
    const qint64 lowerBath = f.add({{"Kiv3", "bath house"}});
    f.dialogs.messages.clear();
    // "Bath Road" is found for "bath", but replacing it gives the same text, so only "bath house"
    // counts and the count is 1.
    QCOMPARE(f.run(f.request("Kiv3", "bath", "Bath")).count, 1);
    QCOMPARE(f.value(lowerBath, "Kiv3").toString(), QStringLiteral("Bath house"));
    QCOMPARE(f.dialogs.last().text, QStringLiteral("1 KivCards have been replaced label Kiv3"));
    f.dialogs.messages.clear();
    const QByteArray before = f.cardsDigest();
    // Replacing "BATH" with "Bath" leaves both cards' texts as they are, so the outcome is
    // NothingFound with NothingChangesText, no save question is asked, and the digest is
    // unchanged.
    const ReplaceOutcome none = f.run(f.request("Kiv3", "BATH", "Bath"));
    QCOMPARE(none.status, ReplaceOutcome::Status::NothingFound);
    QCOMPARE(none.count, 0);
    QCOMPARE(f.dialogs.shown(), QStringList{line("Find and Replace", ReplaceRules::NothingChangesText)});
    QCOMPARE(f.cardsDigest(), before);
}

void TestReplaceCommand::anEmptiedTextIsStoredAsNull()
{
    Fixture f;
    ReplaceRequest request = f.request("Kiv4", "Boiler", QString());
    // newValue gives a card's new value: removing the whole text, in any case, gives NULL rather
    // than "", while removing a part keeps the rest with its leading space; memo fields follow the
    // same rule.
    QVERIFY(ReplaceRules::newValue(request, QStringLiteral("boiler"))->isNull());
    QCOMPARE(ReplaceRules::newValue(request, QStringLiteral("Boiler room"))->toString(), QStringLiteral(" room"));
    request = f.request("Kiv_memo", "ring", QString());
    QVERIFY(ReplaceRules::newValue(request, QStringLiteral("RING"))->isNull());
}

void TestReplaceCommand::removedAndCompletedFlags()
{
    Fixture f;
    const qint64 live = f.add({{"Removed", 0}});
    const qint64 gone = f.add({{"Removed", 1}});
    // live and gone are on the shown day; elsewhere starts a day later and so lies outside the
    // displayed-date window.
    const qint64 elsewhere = f.add({{"Removed", 0}, {"Kiv_Start", "2031-03-15"}});

    // N to Y removes every card in the window.
    QCOMPARE(f.run(f.request("Removed", "N", "Y")).count, 1);
    // gone is already Y, so only live counts, and elsewhere stays out of the window.
    QCOMPARE(f.dialogs.shown().first(),
             line("Change Removed Status", "This action will set every qualifying KivCard to Removed, Continue?"));
    QCOMPARE(f.value(live, "Removed").toInt(), 1);
    QCOMPARE(f.value(elsewhere, "Removed").toInt(), 0);

    // Removed cards are found for the Removed field; a lower-case y means No.
    QCOMPARE(f.run(f.request("Removed", "Y", "y")).count, 2);
    // Both cards now Removed were found and set back to No by the lower-case y.
    QCOMPARE(f.value(live, "Removed").toInt(), 0);
    QCOMPARE(f.value(gone, "Removed").toInt(), 0);

    // Completed: removed cards stay out of it; No to the question stops.
    f.dialogs.clear();
    // The No answers the confirm question, so the run stops with Completed unchanged.
    f.dialogs.answers = {DialogAnswer::No};
    QCOMPARE(f.run(f.request("Completed", "N", "Y")).status, ReplaceOutcome::Status::Stopped);
    QCOMPARE(f.dialogs.shown(),
             (QStringList{line("Change Complete Status",
                               "This action will set every qualifying KivCard to Complete, Continue?")}));
    QCOMPARE(f.value(live, "Completed").toInt(), 0);
    // gone was put back to not removed above, so both cards on the shown day are completed: the
    // count is 2.
    QCOMPARE(f.run(f.request("Completed", "N", "Y")).count, 2);
    QCOMPARE(f.value(live, "Completed").toInt(), 1);
}

void TestReplaceCommand::ownerPanelMovesCardsInBulk()
{
    Fixture f;
    const qint64 three = f.add({{"Owning_Panel", 3}});
    const qint64 threeAgain = f.add({{"Owning_Panel", 3}, {"Kiv3", "x"}});
    const qint64 thirteen = f.add({{"Owning_Panel", 13}});
    const qint64 removed = f.add({{"Owning_Panel", 3}, {"Removed", 1}});
    ReplaceRequest request = f.request("Owning_Panel", "3", "5");
    // With the displayed date off the search covers the wider window; Find "3" matches panel 3
    // exactly, not 13, and the removed card is skipped.
    request.useDisplayedDate = false;
    QCOMPARE(f.run(request).count, 2);
    QCOMPARE(f.value(three, "Owning_Panel").toInt(), 5);
    QCOMPARE(f.value(threeAgain, "Owning_Panel").toInt(), 5);
    QCOMPARE(f.value(thirteen, "Owning_Panel").toInt(), 13);
    QCOMPARE(f.value(removed, "Owning_Panel").toInt(), 3);
}

void TestReplaceCommand::windowReachesBack5000Days()
{
    Fixture f;
    // With the displayed date off the window reaches back from the shown day: 4999 days back is
    // in, 5000 days back is out, and a card 400 days ahead is still in.
    const qint64 inside = f.add({{"Kiv3", "old"}, {"Kiv_Start", Shown.addDays(-4999).toString(Qt::ISODate)}});
    const qint64 edge = f.add({{"Kiv3", "old"}, {"Kiv_Start", Shown.addDays(-5000).toString(Qt::ISODate)}});
    const qint64 future = f.add({{"Kiv3", "old"}, {"Kiv_Start", Shown.addDays(400).toString(Qt::ISODate)}});
    ReplaceRequest request = f.request("Kiv3", "old", "new");
    request.useDisplayedDate = false;
    QCOMPARE(f.run(request).count, 2);
    QCOMPARE(f.value(inside, "Kiv3").toString(), QStringLiteral("new"));
    QCOMPARE(f.value(edge, "Kiv3").toString(), QStringLiteral("old"));
    QCOMPARE(f.value(future, "Kiv3").toString(), QStringLiteral("new"));
}

void TestReplaceCommand::panelRestriction()
{
    Fixture f;
    const qint64 two = f.add({{"Kiv4", "job"}, {"Owning_Panel", 2}});
    const qint64 one = f.add({{"Kiv4", "job"}, {"Owning_Panel", 1}});
    ReplaceRequest request = f.request("Kiv4", "job", "task");
    request.usePanel = true;
    request.panel = 2;
    // Only the card on the chosen panel 2 is changed.
    QCOMPARE(f.run(request).count, 1);
    QCOMPARE(f.value(two, "Kiv4").toString(), QStringLiteral("task"));
    QCOMPARE(f.value(one, "Kiv4").toString(), QStringLiteral("job"));
}

void TestReplaceCommand::emptyFieldOptions()
{
    Fixture f;
    // empty has a NULL memo and a Kiv6 value; full has the reverse.
    const qint64 empty = f.add({{"Kiv_memo", QVariant()}, {"Kiv6", "01632 960001"}});
    const qint64 full = f.add({{"Kiv_memo", "ring twice"}, {"Kiv6", QVariant()}});

    ReplaceRequest fill = f.request("Kiv_memo", "ignored", "Dog on site");
    // FindEmpty ignores the Find text and fills only NULL memos, after a notice saying so.
    fill.empty = EmptyOption::FindEmpty;
    QCOMPARE(f.run(fill).count, 1);
    QCOMPARE(f.dialogs.shown().first(), line("Find and Replace - Use of empty",
                                             "You have selected find null so the value in Find will be ignored"));
    QCOMPARE(f.value(empty, "Kiv_memo").toString(), QStringLiteral("Dog on site"));
    QCOMPARE(f.value(full, "Kiv_memo").toString(), QStringLiteral("ring twice"));

    ReplaceRequest clear = f.request("Kiv6", "01632", "");
    // ReplaceWithEmpty sets the matching Kiv6 to NULL.
    clear.empty = EmptyOption::ReplaceWithEmpty;
    QCOMPARE(f.run(clear).count, 1);
    QVERIFY(f.value(empty, "Kiv6").isNull());
}

void TestReplaceCommand::datesAndTimesKeepTheirSpan_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<bool>("maintain");
    QTest::addColumn<QStringList>("expected");  // Kiv_Start, Kiv_End, Start_Time, End_Time

    // The card runs from the 14th to the 16th, 09:00 to 10:30. Keeping the span moves the start to
    // 1 April and the end two days later, to the 3rd.
    QTest::newRow("start date kept span") << "Kiv_Start" << "%" << "2031-04-01" << true
                                          << QStringList{"2031-04-01", "2031-04-03", "09:00:00", "10:30:00"};
    // Without the span the end stays on the 16th.
    QTest::newRow("start date alone") << "Kiv_Start" << "%" << "2031-03-13" << false
                                      << QStringList{"2031-03-13", "2031-03-16", "09:00:00", "10:30:00"};
    // A Find written in the system's short date format still matches the stored ISO date.
    QTest::newRow("start date found as the user writes it")
        << "Kiv_Start" << QLocale::system().toString(QDate(2031, 3, 14), QLocale::ShortFormat) << "2031-04-01" << true
        << QStringList{"2031-04-01", "2031-04-03", "09:00:00", "10:30:00"};
    // The end goes from the 16th to the 20th and, keeping the span, the start moves the same four
    // days, to the 18th.
    QTest::newRow("end date kept span") << "Kiv_End" << "03-16" << "03-20" << true
                                        << QStringList{"2031-03-18", "2031-03-20", "09:00:00", "10:30:00"};
    // "09" to "13" moves the start to 13:00, and the end keeps its 90 minutes, reaching 14:30.
    QTest::newRow("start time kept span") << "Start_Time" << "09" << "13" << true
                                          << QStringList{"2031-03-14", "2031-03-16", "13:00:00", "14:30:00"};
    // The end becomes 12:00 and the start moves back 90 minutes, to 10:30.
    QTest::newRow("end time kept span") << "End_Time" << "%" << "12:00" << true
                                        << QStringList{"2031-03-14", "2031-03-16", "10:30:00", "12:00:00"};
}

void TestReplaceCommand::datesAndTimesKeepTheirSpan()
{
    QFETCH(QString, column);
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(bool, maintain);
    QFETCH(QStringList, expected);

    Fixture f;
    const qint64 ref = f.add({{"Kiv_End", "2031-03-16"}, {"Start_Time", "09:00:00"}, {"End_Time", "10:30:00"}});
    // The first answer goes to the Maintain question, the second to the save question.
    f.dialogs.answers = {maintain ? DialogAnswer::Yes : DialogAnswer::No, DialogAnswer::Yes};
    QCOMPARE(f.run(f.request(column, find, replace)).status, ReplaceOutcome::Status::Replaced);
    QCOMPARE(f.dialogs.shown().first(), line("", "Maintain Date/Time Difference?"));
    QStringList values;
    for (const char *name : {"Kiv_Start", "Kiv_End", "Start_Time", "End_Time"})
        values << f.value(ref, QString::fromLatin1(name)).toString();
    QCOMPARE(values, expected);
}

void TestReplaceCommand::answeringNoLeavesTheFileUnchanged()
{
    Fixture f;
    f.add({{"Kiv3", "abc"}});
    f.add({{"Kiv3", "abcabc"}});
    const QByteArray before = f.fileDigest();
    f.dialogs.answers = {DialogAnswer::No};
    const ReplaceOutcome outcome = f.run(f.request("Kiv3", "abc", "x"));
    QCOMPARE(outcome.status, ReplaceOutcome::Status::Declined);
    QVERIFY(outcome.refreshBoard());
    QCOMPARE(f.dialogs.shown(), (QStringList{line("", "2 KivCards are about to be changed, Save all changes?")}));
    // The file hash, taken with the connection closed, is the same after No.
    QCOMPARE(f.fileDigest(), before);
}

void TestReplaceCommand::badTimeChangesNothing()
{
    Fixture f;
    // The first card's new time is good, the second's is not.
    f.add({{"Start_Time", "13:00:00"}, {"End_Time", "14:00:00"}});
    // Every "3" becomes "7": 13:00:00 gives 17:00:00, but 08:30:00 gives 08:70:00, which is no
    // time, so the whole run is a Mismatch and neither card is written.
    f.add({{"Start_Time", "08:30:00"}, {"End_Time", "09:00:00"}});
    const QByteArray before = f.fileDigest();
    f.dialogs.answers = {DialogAnswer::Yes};
    const ReplaceOutcome outcome = f.run(f.request("Start_Time", "3", "7"));
    QCOMPARE(outcome.status, ReplaceOutcome::Status::Mismatch);
    QCOMPARE(f.dialogs.shown(),
             (QStringList{line("", "Maintain Date/Time Difference?"),
                          line("Find and Replace Mismatch",
                               "Make sure that the value you have entered in Replace is appropriate e.g. Time")}));
    QCOMPARE(f.fileDigest(), before);

    // An impossible date likewise.
    f.dialogs.clear();
    // 30 February does not exist, so this is a Mismatch too.
    QCOMPARE(f.run(f.request("Kiv_Start", "%", "2031-02-30")).status, ReplaceOutcome::Status::Mismatch);
    QCOMPARE(f.fileDigest(), before);
}

void TestReplaceCommand::hostileFindChangesOnlyWhatItSays()
{
    Fixture f;
    const qint64 hostile = f.add({{"Kiv3", "'; DROP TABLE tblKivCards; --"}});
    const qint64 percent = f.add({{"Kiv4", "50% off"}});
    const qint64 plain = f.add({{"Kiv3", "plain"}, {"Kiv4", "5000 off"}});
    // Find texts are matched as plain text: the quote and semicolons are just characters, so only
    // the card holding that exact text changes.
    QCOMPARE(f.run(f.request("Kiv3", "'; DROP TABLE tblKivCards; --", "safe")).count, 1);
    QCOMPARE(f.value(hostile, "Kiv3").toString(), QStringLiteral("safe"));
    QCOMPARE(f.value(plain, "Kiv3").toString(), QStringLiteral("plain"));

    // The "%" in Find is a literal percent, not a wildcard, so "5000 off" does not match.
    QCOMPARE(f.run(f.request("Kiv4", "0%", "0 percent")).count, 1);
    QCOMPARE(f.value(percent, "Kiv4").toString(), QStringLiteral("50 percent off"));
    QCOMPARE(f.value(plain, "Kiv4").toString(), QStringLiteral("5000 off"));

    f.dialogs.clear();
    // "_" is literal too; no card holds it, and the table still has all three cards.
    QCOMPARE(f.run(f.request("Kiv4", "_", "-")).status, ReplaceOutcome::Status::NothingFound);
    QCOMPARE(f.dialogs.shown(), (QStringList{line("Find and Replace", " No KivCards found. Try again")}));
    QCOMPARE(f.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt(), 3);
}

void TestReplaceCommand::overlongResultChangesNothing()
{
    Fixture f;
    f.add({{"Kiv3", "short"}});
    // This text is 30 characters; each of its three "abc" becomes "abcd", giving 33, above Kiv3's
    // limit of 30, so the run stops before the save question.
    const qint64 longer = f.add({{"Kiv3", "abcdefghij abcdefghij abcdefgh"}});
    const QByteArray before = f.cardsDigest();
    const ReplaceOutcome outcome = f.run(f.request("Kiv3", "abc", "abcd"));
    QCOMPARE(outcome.status, ReplaceOutcome::Status::Mismatch);
    // Said plainly, before any question, and nothing written.
    QCOMPARE(f.dialogs.shown(),
             QStringList{line("Find and Replace - Too Long",
                              QStringLiteral("Kiv3 on KivCard %1 would become \"abcddefghij abcddefghij abcddefgh\", "
                                             "33 characters long;\r\nKiv3 holds at most 30 characters.\r\n"
                                             "Nothing has been changed.")
                                  .arg(longer))});
    QCOMPARE(f.cardsDigest(), before);
}

void TestReplaceCommand::anotherUsersChangeStopsTheWholeReplace()
{
    Fixture f;
    const qint64 first = f.add({{"Kiv3", "Boiler"}});
    const qint64 second = f.add({{"Kiv3", "Boiler service"}});
    ProjectDatabase other(f.project.path());
    // Another user saves the second card while the question shows.
    f.dialogs.onMessage = [&](const QString &text) {
        if (text.endsWith(QStringLiteral("Save all changes?")))
            other.exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'Boiler repair' WHERE Kiv_Ref = ?"), {second});
    };
    // The change to the second card is seen after the question, so neither card is replaced; the
    // first keeps its old text even though nobody else touched it.
    const ReplaceOutcome outcome = f.run(f.request("Kiv3", "Boiler", "Gas boiler"));
    QCOMPARE(outcome.status, ReplaceOutcome::Status::Conflict);
    QCOMPARE(f.dialogs.last().title, QStringLiteral("Find and Replace"));
    QCOMPARE(f.dialogs.last().text, ReplaceCommand::ConflictText);
    QCOMPARE(f.value(first, "Kiv3").toString(), QStringLiteral("Boiler"));
    QCOMPARE(f.value(second, "Kiv3").toString(), QStringLiteral("Boiler repair"));
}

void TestReplaceCommand::cardOpenElsewhereStopsTheWholeReplace()
{
    Fixture f;
    const qint64 first = f.add({{"Kiv3", "Boiler"}});
    const qint64 second = f.add({{"Kiv3", "Boiler"}});
    // A tblUsers row marks a card as open by that user; another user's open card blocks the run.
    f.db().exec(QStringLiteral("INSERT INTO tblUsers (userId, userdate, kivrefopen) VALUES ('jsmith', ?, ?)"),
                {ShownText, second});
    // The user's own open card does not count.
    f.db().exec(QStringLiteral("INSERT INTO tblUsers (userId, userdate, kivrefopen) VALUES ('TESTER', ?, ?)"),
                {ShownText, first});
    // The test expects TESTER to match the session's tester, so the user's own open card is
    // ignored and only jsmith's causes the Conflict.
    QCOMPARE(f.run(f.request("Kiv3", "Boiler", "Gas")).status, ReplaceOutcome::Status::Conflict);
    QCOMPARE(f.value(first, "Kiv3").toString(), QStringLiteral("Boiler"));
    // With kivrefopen set to 0 no card is marked open for jsmith, and the same request then
    // replaces both cards.
    f.db().exec(QStringLiteral("UPDATE tblUsers SET kivrefopen = 0 WHERE userId = 'jsmith'"));
    QCOMPARE(f.run(f.request("Kiv3", "Boiler", "Gas")).status, ReplaceOutcome::Status::Replaced);
    QCOMPARE(f.value(second, "Kiv3").toString(), QStringLiteral("Gas"));
}

void TestReplaceCommand::projectLockedByAnotherUserChangesNothing()
{
    Fixture f;
    f.add({{"Kiv3", "Boiler"}});
    const QByteArray before = f.cardsDigest();
    ProjectDatabase other(f.project.path());
    // A short busy timeout makes the write give up quickly on the other connection's lock.
    f.db().exec(QStringLiteral("PRAGMA busy_timeout = 100"));
    std::optional<Transaction> held;
    // The lock is taken only when the save question shows, after the cards have been read.
    f.dialogs.onMessage = [&](const QString &text) {
        if (text.endsWith(QStringLiteral("Save all changes?")))
            held.emplace(other);
    };
    // The run must throw a KivError with RecordLocked instead of returning.
    try {
        f.run(f.request("Kiv3", "Boiler", "Gas"));
        QFAIL("the replace wrote past another user's lock");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::RecordLocked);
    }
    // Nothing was shown after the question: the error goes to the caller's report.
    QCOMPARE(f.dialogs.messages.size(), 1);
    // Ending the other transaction lets the digest read the table and shows that nothing changed.
    held.reset();
    QCOMPARE(f.cardsDigest(), before);
}

void TestReplaceCommand::replacedTextIsFoundAtOnce()
{
    Fixture f;
    const qint64 ref = f.add({{"Kiv3", "Rewire kitchen"}});
    ReplaceRequest request = f.request("Kiv3", "kitchen", "bathroom");
    request.useDisplayedDate = false;
    f.run(request);
    FindCriteria criteria;
    criteria.pressFind(QStringLiteral("bathroom"), FindScope::AllDates, Shown);
    // narrowedByIndex is true, so the hit comes through the full-text index, which must already
    // hold the new text; the old word is no longer found.
    QVERIFY(FindSearch::build(f.db(), criteria, FindScope::AllDates, Shown).narrowedByIndex);
    const QList<FindHit> hits = FindSearch::run(f.db(), criteria, FindScope::AllDates, Shown);
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.first().ref, ref);
    criteria.clear();
    criteria.pressFind(QStringLiteral("kitchen"), FindScope::AllDates, Shown);
    QVERIFY(FindSearch::run(f.db(), criteria, FindScope::AllDates, Shown).isEmpty());
}

void TestReplaceCommand::indexNarrowedSearchFindsTheSameCards()
{
    Fixture f;
    const QStringList texts{QStringLiteral("Rewire KITCHEN"), QStringLiteral("kitchen tap"),
                            QStringLiteral("Café \"The Works\""), QStringLiteral("CAFÉ"),
                            QStringLiteral("50% deposit"), QStringLiteral("Kit chen")};
    // Each text goes in once in Kiv5 and once in the memo, where that card's Kiv3 also says
    // kitchen, so a search must keep to its chosen field.
    for (const QString &text : texts) {
        f.add({{"Kiv5", text}});
        f.add({{"Kiv_memo", text}, {"Kiv3", QStringLiteral("kitchen in Kiv3 only")}});
    }
    // The terms cover case, accents, a percent sign, a quote, part of a word and a split word.
    const QList<QPair<QString, QString>> searches{
        {"Kiv5", "kitchen"}, {"Kiv5", "Café"}, {"Kiv5", "café"}, {"Kiv5", "% dep"},
        {"Kiv5", "\"the"},  {"Kiv5", "ki"},   {"Kiv_memo", "kitchen"}, {"Kiv_memo", "works"}};
    for (const auto &[column, term] : searches) {
        ReplaceRequest request = f.request(column, term, QStringLiteral("x"));
        request.useDisplayedDate = false;
        // The same request is run with the index, then again after dropping it, and the index is
        // made again; both runs must return the same refs in the same order.
        const QList<ReplaceRules::FoundCard> narrowed = ReplaceRules::find(f.db(), request);
        FullTextIndex::drop(f.db());
        const QList<ReplaceRules::FoundCard> scanned = ReplaceRules::find(f.db(), request);
        FullTextIndex::ensure(f.db());
        QCOMPARE(narrowed.size(), scanned.size());
        for (qsizetype i = 0; i < scanned.size(); ++i)
            QCOMPARE(narrowed.at(i).ref, scanned.at(i).ref);
    }
    // The index is really asked: a card taken out of it is no longer found.
    ReplaceRequest request = f.request("Kiv5", "kitchen", "x");
    request.useDisplayedDate = false;
    const QList<ReplaceRules::FoundCard> before = ReplaceRules::find(f.db(), request);
    QCOMPARE(before.size(), 2);
    // The test takes the index's rowid to be the card's Kiv_Ref, so deleting that row hides the
    // first card from the narrowed search.
    f.db().exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(FullTextIndex::TableName), {before.first().ref});
    QCOMPARE(ReplaceRules::find(f.db(), request).size(), 1);
}

KIVCARDS_TEST_MAIN(TestReplaceCommand)
#include "tst_replacecommand.moc"
