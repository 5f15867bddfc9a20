// Who changed a card, when, and what it was before: every change to a card is
// recorded in the transaction that makes it, whichever program makes it; an
// earlier version can be restored through the editor's save; a deleted card
// comes back under its reference.
#include "support/testmain.h"
#include "editor/carddraft.h"
#include "editor/cardloader.h"
#include "editor/cardrestore.h"
#include "editor/cardsave.h"
#include "board/boardsnapshot.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/projectdatabase.h"
#include "support/clirunner.h"
#include "support/testproject.h"

#include <QJsonArray>
#include <QSqlError>
#include <QtTest>

namespace {

// The editor is always handed this fixed date as its today, while the history stamps entries with
// the real clock, as the first test checks against the current UTC time.
const QDate Today(2031, 3, 3);
// Kept as ISO text so it can be compared directly with the text of the Kiv_Start column after a
// deleted card is brought back.
const QString Day = QStringLiteral("2031-03-10");

// Each test builds its own Fixture, so each gets a fresh project holding exactly one card made
// through the editor's save, whose Kiv_Ref is kept in ref.
class Fixture {
public:
    // A card made by the editor's save, as a planner makes one.
    Fixture()
    {
        testerSignsOn(project.context());
        // The login is set before the first save, so even the creation entry carries "tester";
        // every later entry the tests expect from this connection carries it too.
        project.db().setUserLogin(QStringLiteral("tester"));
        BoardSnapshotMaker(project.context()).layOut();
        EditorRequest request = EditorRequest::newCard(3);
        CardDraft draft = load(request);
        draft.owningPanel = QStringLiteral("3");
        // Start and end are the same day, so the card covers only 2031-03-10; the drop write later
        // moves Kiv_Start from exactly this value.
        draft.startDate = draft.endDate = QDate::fromString(Day, Qt::ISODate);
        // Text slots 3 and 4 land in columns Kiv3 and Kiv4, as the history descriptions "Kiv3:
        // Boiler → …" and "Kiv4: Smith → Jones" show.
        draft.text(3) = QStringLiteral("Boiler");
        draft.text(4) = QStringLiteral("Smith");
        const SaveOutcome outcome = save(draft);
        // qFatal stops the whole run: without a saved card ref would stay 0 and every test after
        // would fail for the wrong reason.
        if (!outcome.saved())
            qFatal("the fixture's card was not saved");
        ref = outcome.ref;
    }

    // Runs CardLoader with the fixed Today and Day as the first item of the second argument, and
    // keeps only the draft out of the EditorLoad it fills.
    CardDraft load(EditorRequest request)
    {
        EditorLoad loaded;
        CardLoader(project.context(), Today).load(request, {QDate::fromString(Day, Qt::ISODate), {}}, loaded);
        return loaded.draft;
    }
    // Loads an existing card by its reference through the same path as a new one.
    CardDraft load(qint64 cardRef) { return load(EditorRequest::card(cardRef)); }

    // Kind defaults to a plain save; restores pass Kind::Restore so the history records the entry
    // as a restore.
    SaveOutcome save(CardDraft &draft, const QString &kind = CardHistory::Kind::Save)
    {
        return CardSave(project.context(), Today, kind).save(draft);
    }

    // Reads one column of the fixture's card as text; the column name is put into the SQL text
    // while the reference is bound as a parameter.
    QString column(const QString &name)
    {
        return project.db().scalar(QStringLiteral("SELECT %1 FROM tblKivCards WHERE Kiv_Ref = ?").arg(name), {ref}).toString();
    }

    TestProject project;
    // Stays 0 until the constructor's save succeeds.
    qint64 ref = 0;
};

}  // namespace

// Every slot makes its own Fixture, so no test sees another's cards or history.
class TestCardHistory : public QObject {
    Q_OBJECT
private slots:
    void everyChangeIsRecordedWithItsUserAndValues();
    void anotherProgramsChangeIsRecordedWithoutALogin();
    void restoreBringsBackTheEarlierStateAndIsRecorded();
    void deletedCardComesBackWithItsReference();
    void commandLinePrintsTheHistory();
    void oldEntriesGoAfterTheProjectsDays();
};

void TestCardHistory::everyChangeIsRecordedWithItsUserAndValues()
{
    Fixture f;
    ProjectDatabase &db = f.project.db();
    // The card was made by the editor's save.
    QList<CardHistory::Entry> entries = CardHistory::forCard(db, f.ref);
    // Exactly one entry after creation: the save that made the card.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().kind, CardHistory::Kind::Save);
    QCOMPARE(entries.first().login, QStringLiteral("tester"));
    // The creation entry is described as "new card", yet it still carries the new values, as the
    // Kiv4 check below shows.
    QCOMPARE(CardHistory::describe(entries.first()), QStringLiteral("new card"));
    // change() is dereferenced directly, so the creation entry must list Kiv4 for this check to
    // run.
    QCOMPARE(entries.first().change(QStringLiteral("Kiv4"))->after.toString(), QStringLiteral("Smith"));

    // The editor's save: only what changed, with the user.
    CardDraft draft = f.load(f.ref);
    draft.text(4) = QStringLiteral("Jones");
    QVERIFY(f.save(draft).saved());
    // forCard returns entries newest first, so after this second save entries.first() is the
    // change just made and the creation entry is second.
    entries = CardHistory::forCard(db, f.ref);
    QCOMPARE(entries.size(), 2);
    const CardHistory::Entry &saved = entries.first();
    QCOMPARE(saved.kind, CardHistory::Kind::Save);
    QCOMPARE(saved.login, QStringLiteral("tester"));
    // Only the column that changed is described, as "column: before → after".
    QCOMPARE(CardHistory::describe(saved), QStringLiteral("Kiv4: Smith → Jones"));
    // Within a minute of the real current UTC time, not of the fixed Today.
    QVERIFY(qAbs(saved.at.secsTo(QDateTime::currentDateTimeUtc())) < 60);

    // A drop-like move and a bulk writer of each kind, in one writer each.
    const struct {
        QString kind;
        CardColumns columns;
        QString text;
    } writes[] = {
        {CardHistory::Kind::Drop, {{"Owning_Panel", 5}, {"Kiv_Start", "2031-03-11"}},
         QStringLiteral("moved from panel 3 to panel 5, 2031-03-10 → 2031-03-11")},
        {CardHistory::Kind::Replace, {{"Kiv3", "50% \"gas\" boiler"}}, QStringLiteral("Kiv3: Boiler → 50% \"gas\" boiler")},
        {CardHistory::Kind::Update, {{"Kiv_memo", QVariant()}, {"Kiv20", "Zürich"}}, QStringLiteral("Kiv20: (empty) → Zürich")},
    };
    for (const auto &write : writes) {
        // One writer per row, so each commit makes its own entry and the newest entry checked
        // below belongs to that row.
        CardWriter writer(db, write.kind);
        QCOMPARE(writer.update(f.ref, write.columns), 1);
        writer.commit();
        // A limit of 1 gives just the newest entry.
        const CardHistory::Entry last = CardHistory::forCard(db, f.ref, 1).first();
        QCOMPARE(last.kind, write.kind);
        QCOMPARE(last.login, QStringLiteral("tester"));
        QCOMPARE(CardHistory::describe(last), write.text);
    }
    // The writer's record does not outlive its transaction.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblHistoryWriter")).toInt(), 0);
    // A write that changes nothing leaves no entry.
    const int before = CardHistory::forCard(db, f.ref).size();
    {
        // Kiv20 already holds "Zürich" from the last row above, so this write changes no value.
        CardWriter writer(db, CardHistory::Kind::Replace);
        writer.update(f.ref, {{"Kiv20", "Zürich"}});
        writer.commit();
    }
    QCOMPARE(CardHistory::forCard(db, f.ref).size(), before);
}

// The change is made over a plain SQLite connection that never goes through the program's own
// writer, yet it is still recorded, without a login.
void TestCardHistory::anotherProgramsChangeIsRecordedWithoutALogin()
{
    Fixture f;
    // The project's own connection is closed so the other connection is the only one touching the
    // file.
    f.project.db().close();
    {
        // A separate connection name keeps this connection apart from the project's own in Qt's
        // connection registry.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("another-program"));
        other.setDatabaseName(f.project.path());
        QVERIFY(other.open());
        QSqlQuery query(other);
        // The SQL error text is printed if the update fails.
        QVERIFY2(query.exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'Changed elsewhere' WHERE Kiv_Ref = %1").arg(f.ref)),
                 qPrintable(query.lastError().text()));
        QVERIFY(query.exec(QStringLiteral("DELETE FROM tblKivCards WHERE Kiv_Ref = %1").arg(f.ref)));
        // The statement is finished and the connection closed, and both objects leave scope before
        // removeDatabase, which Qt warns about if the connection is still in use.
        query.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("another-program"));
    const QList<CardHistory::Entry> entries = CardHistory::forCard(f.project.db(), f.ref);
    // Three entries newest first: the delete, the update, then the creation.
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(1).kind, CardHistory::Kind::Update);
    // The other connection never set a login, so the entry has none and whoText names it "another
    // program".
    QVERIFY(entries.at(1).login.isEmpty());
    QCOMPARE(CardHistory::whoText(entries.at(1)), QStringLiteral("another program"));
    QCOMPARE(CardHistory::describe(entries.at(1)), QStringLiteral("Kiv3: Boiler → Changed elsewhere"));
    QCOMPARE(entries.at(0).kind, CardHistory::Kind::Delete);
    QCOMPARE(CardHistory::describe(entries.at(0)), QStringLiteral("deleted"));
}

void TestCardHistory::restoreBringsBackTheEarlierStateAndIsRecorded()
{
    Fixture f;
    ProjectDatabase &db = f.project.db();
    // Two saves: "Jones", then "Brown", which also moves the card to panel 6.
    for (const QString &text : {QStringLiteral("Jones"), QStringLiteral("Brown")}) {
        CardDraft draft = f.load(f.ref);
        draft.text(4) = text;
        draft.owningPanel = text == QStringLiteral("Brown") ? QStringLiteral("6") : draft.owningPanel;
        QVERIFY(f.save(draft).saved());
    }
    QCOMPARE(f.column(QStringLiteral("Kiv4")), QStringLiteral("Brown"));
    // The version before "Smith → Jones".
    const QList<CardHistory::Entry> entries = CardHistory::forCard(db, f.ref);
    const CardHistory::Entry &first = entries.at(1);
    QCOMPARE(CardHistory::describe(first), QStringLiteral("Kiv4: Smith → Jones"));
    CardDraft draft = f.load(f.ref);
    // stateBefore gives the card as it stood before that entry (Kiv4 "Smith", panel 3), applied to
    // a freshly loaded draft and saved as a restore.
    CardRestore::applyEarlierState(draft, CardHistory::stateBefore(db, f.ref, first.id));
    QVERIFY(f.save(draft, CardHistory::Kind::Restore).saved());
    QCOMPARE(f.column(QStringLiteral("Kiv4")), QStringLiteral("Smith"));
    // The later move to panel 6 is undone too, since the earlier state predates both saves.
    QCOMPARE(f.column(QStringLiteral("Owning_Panel")), QStringLiteral("3"));
    // A column neither later save touched keeps its value.
    QCOMPARE(f.column(QStringLiteral("Kiv3")), QStringLiteral("Boiler"));
    const CardHistory::Entry restored = CardHistory::forCard(db, f.ref, 1).first();
    QCOMPARE(restored.kind, CardHistory::Kind::Restore);
    // The restore entry records the value it replaced, "Brown", not the one it brought back.
    QCOMPARE(restored.change(QStringLiteral("Kiv4"))->before.toString(), QStringLiteral("Brown"));

    // A restore over a card another user changed since it was read asks,
    // as every save does.
    CardDraft stale = f.load(f.ref);
    CardRestore::applyEarlierState(stale, CardHistory::stateBefore(db, f.ref, first.id));
    {
        // A second ProjectDatabase on the same file, in its own block so it is gone before the
        // save below.
        ProjectDatabase other(f.project.path());
        CardWriter writer(other, CardHistory::Kind::Save);
        writer.update(f.ref, {{"Kiv5", "Meanwhile"}});
        writer.commit();
    }
    // The save asks about the intervening change; the queued Cancel answers that dialog.
    f.project.dialogs.answers.push_back(DialogAnswer::Cancel);
    // The cancelled restore is not saved, and the other connection's Kiv5 stays.
    QVERIFY(!f.save(stale, CardHistory::Kind::Restore).saved());
    QCOMPARE(f.project.dialogs.last().title, CardSave::ChangedTitle);
    QCOMPARE(f.column(QStringLiteral("Kiv5")), QStringLiteral("Meanwhile"));
}

void TestCardHistory::deletedCardComesBackWithItsReference()
{
    Fixture f;
    ProjectDatabase &db = f.project.db();
    {
        CardWriter writer(db, CardHistory::Kind::Delete);
        // remove() returns the number of cards removed, here 1.
        QCOMPARE(writer.remove(f.ref), 1);
        writer.commit();
    }
    // Exactly one deleted card is listed, and its entry carries the card's reference.
    const QList<CardHistory::Entry> deleted = CardHistory::deletedCards(db);
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first().ref, f.ref);
    // The card is rebuilt from its history under the same reference, with its text and dates as
    // the fixture made them.
    CardHistory::bringBack(db, deleted.first());
    QCOMPARE(f.column(QStringLiteral("Kiv4")), QStringLiteral("Smith"));
    QCOMPARE(f.column(QStringLiteral("Kiv_Start")), Day);
    // Once back, the card no longer counts as deleted, and its newest entry is a restore.
    QVERIFY(CardHistory::deletedCards(db).isEmpty());
    QCOMPARE(CardHistory::forCard(db, f.ref, 1).first().kind, CardHistory::Kind::Restore);
    // Twice: the card is there again.
    QVERIFY_THROWS_EXCEPTION(KivError, CardHistory::bringBack(db, deleted.first()));
    // New cards never take a deleted card's reference.
    const qint64 next = f.project.addCard({{"Owning_Panel", 1}, {"Kiv3", "Next"}});
    QVERIFY(next > f.ref);
}

void TestCardHistory::commandLinePrintsTheHistory()
{
    Fixture f;
    CardDraft draft = f.load(f.ref);
    draft.text(4) = QStringLiteral("Jones");
    QVERIFY(f.save(draft).saved());
    // The test's connection is closed before the separate command-line program opens the file.
    f.project.db().close();
    CliRunner cli;
    const CliRun run = cli.run({QStringLiteral("history"), f.project.path(), QStringLiteral("--ref"), QString::number(f.ref)});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject json = run.json();
    // Two entries for the card: its creation and the Kiv4 change.
    QCOMPARE(json.value("count").toInt(), 2);
    const QJsonObject newest = json.value("entries").toArray().first().toObject();
    QCOMPARE(newest.value("user").toString(), QStringLiteral("tester"));
    QCOMPARE(newest.value("kind").toString(), QStringLiteral("save"));
    QCOMPARE(newest.value("text").toString(), QStringLiteral("Kiv4: Smith → Jones"));
    // Each changed column maps to a [before, after] pair.
    QCOMPARE(newest.value("changes").toObject().value("Kiv4").toArray(), (QJsonArray{"Smith", "Jones"}));

    // "TESTER" in capitals still matches the login "tester", so the user filter ignores case; the
    // real date is used because entries carry the real clock.
    const CliRun since = cli.run({QStringLiteral("history"), f.project.path(), QStringLiteral("--since"),
                                  QDate::currentDate().toString(Qt::ISODate), QStringLiteral("--user"), QStringLiteral("TESTER")});
    QCOMPARE(since.exitCode, 0);
    // Both entries of the day are counted, the creation included.
    QCOMPARE(since.json().value("count").toInt(), 2);  // the new card and the change
    const CliRun someoneElse = cli.run({QStringLiteral("history"), f.project.path(), QStringLiteral("--since"),
                                        QDate::currentDate().toString(Qt::ISODate), QStringLiteral("--user"), QStringLiteral("carol")});
    QCOMPARE(someoneElse.json().value("count").toInt(), 0);
    // No entry can be dated tomorrow, so the count is 0.
    const CliRun tomorrow = cli.run({QStringLiteral("history"), f.project.path(), QStringLiteral("--since"),
                                     QDate::currentDate().addDays(1).toString(Qt::ISODate)});
    QCOMPARE(tomorrow.json().value("count").toInt(), 0);
    // With no --ref, --since or --user the command is refused with exit code 2.
    QCOMPARE(cli.run({QStringLiteral("history"), f.project.path()}).exitCode, 2);
}

void TestCardHistory::oldEntriesGoAfterTheProjectsDays()
{
    Fixture f;
    ProjectDatabase &db = f.project.db();
    // Every entry so far, only the creation one here, is moved 40 days into the past, written as
    // ISO text with fractional seconds.
    db.exec(QStringLiteral("UPDATE tblCardHistory SET Changed_At = strftime('%Y-%m-%dT%H:%M:%f', 'now', '-40 days')"));
    CardDraft draft = f.load(f.ref);
    draft.text(4) = QStringLiteral("Jones");
    // This save adds a fresh entry dated now, so one old and one new entry exist.
    QVERIFY(f.save(draft).saved());
    // The old entry is 40 days old and the default keeps a year, so nothing goes.
    QCOMPARE(CardHistory::removeOlderEntries(db), 0);  // kept a year by default
    db.exec(QStringLiteral("UPDATE tblOrg SET History_Days = 30"));
    // With 30 days kept, the 40-day-old creation entry goes and the new change stays.
    QCOMPARE(CardHistory::removeOlderEntries(db), 1);
    QCOMPARE(CardHistory::forCard(db, f.ref).size(), 1);
}

KIVCARDS_TEST_MAIN(TestCardHistory)
#include "tst_cardhistory.moc"
