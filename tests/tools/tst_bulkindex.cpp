// Writes of many cards keep the word index themselves, set-wise: after a
// delete, a replace or a transfer, every search answers as it would over an
// index built afresh from the cards; the texts of deleted cards are taken
// out later in short steps; another user's save during the write waits and
// stays; and a replace never writes over another user's change.
#include "support/testmain.h"
#include "store/bulkwrite.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "tools/deleterules.h"
#include "tools/findquery.h"
#include "tools/replacecommand.h"
#include "tools/transferrules.h"
#include "support/testproject.h"

#include <QFile>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

const QDate Shown(2031, 3, 14);

// Words spread over the cards so that every search below hits cards a bulk
// write changes and cards it leaves alone.
const QStringList Words{QStringLiteral("Boiler service"), QStringLiteral("Déjà vu at Zürich"),
                        QStringLiteral("Gutter clearance"), QStringLiteral("boiler repair"),
                        QStringLiteral("50% \"quoted\""), QStringLiteral("Chimney sweep")};
const QStringList Terms{QStringLiteral("boiler"), QStringLiteral("zürich"), QStringLiteral("gutter"),
                        QStringLiteral("repair"), QStringLiteral("sweep"), QStringLiteral("50% \""),
                        QStringLiteral("radiator"), QStringLiteral("card 1")};

// The cards of a search through the index, and of the same search by the
// exact test alone.
QList<qint64> found(ProjectDatabase &db, const QString &term)
{
    FindCriteria criteria;
    criteria.pressFind(term, FindScope::AllDates, Shown);
    QList<qint64> refs;
    for (const FindHit &hit : FindSearch::run(db, criteria, FindScope::AllDates, Shown))
        refs << hit.ref;
    return refs;
}

// The cards whose text holds a term, by the exact test alone.
QList<qint64> scanned(ProjectDatabase &db, const QString &term)
{
    QList<qint64> refs;
    QSqlQuery query = db.exec(QStringLiteral("SELECT Kiv_Ref FROM qryFindit WHERE Alltext LIKE ? ESCAPE '\\' ORDER BY Kiv_Ref"),
                              {FindSearch::containsPattern(term)});
    while (query.next())
        refs << query.value(0).toLongLong();
    return refs;
}

// The cards there are that the index names for a term: a missing entry
// shows here even where the exact test would hide it.
QList<qint64> candidates(ProjectDatabase &db, const QString &term)
{
    const auto condition = FullTextIndex::candidates(db, QStringLiteral("Kiv_Ref"), {{term}});
    if (!condition)
        return {};
    QList<qint64> refs;
    QSqlQuery query = db.exec(QStringLiteral("SELECT Kiv_Ref FROM tblKivCards WHERE %1 ORDER BY Kiv_Ref").arg(condition->sql),
                              {condition->value});
    while (query.next())
        refs << query.value(0).toLongLong();
    return refs;
}

void checkIndexAgrees(ProjectDatabase &db)
{
    db.exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)").arg(FullTextIndex::TableName));
}

qint64 waiting(ProjectDatabase &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(FullTextIndex::RemovalsTable)).toLongLong();
}

// A project of cards over a year and more, its index built.
class Fixture {
public:
    explicit Fixture(int cards = 240)
    {
        context.session.userId = QStringLiteral("tester");
        context.session.userStrength = QStringLiteral("3");
        context.session.localeLanguage = QStringLiteral("ENG");
        context.useProject(project.path());
        db().setUserLogin(QStringLiteral("tester"));
        Transaction transaction(db());
        for (int i = 0; i < cards; ++i)
            db().exec(QStringLiteral("INSERT INTO tblKivCards (Owning_Panel, Kiv_Start, Kiv_End, Kiv3, Kiv4, Kiv9,"
                                     " Kiv_memo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {1 + i % 4, Shown.addDays(-3 * i).toString(Qt::ISODate), Shown.addDays(-3 * i).toString(Qt::ISODate),
                       Words.at(i % Words.size()), QStringLiteral("Card %1").arg(i),
                       Words.at((i / 2) % Words.size()), i % 3 ? QVariant() : QVariant(Words.at((i + 1) % Words.size()))});
        transaction.commit();
        FullTextIndex::ensure(db());
        fields = ReplaceFields::load(db(), context.session);
    }

    ProjectDatabase &db() { return context.db; }

    // The same project with its index dropped and built again from the cards.
    QString rebuiltCopy()
    {
        const QString copy = project.filePath(QStringLiteral("rebuilt-%1.mdb").arg(++m_copies));
        db().close();
        QFile::copy(project.path(), copy);
        ProjectDatabase rebuilt(copy);
        FullTextIndex::drop(rebuilt);
        const IndexBuild build = FullTextIndex::ensure(rebuilt);
        if (build.outcome != IndexBuild::Outcome::Built)
            qFatal("the index of the copy was not rebuilt: %s", qPrintable(build.reason));
        return copy;
    }

    // Every search answers as over the rebuilt index, and the index names
    // every card there is that the rebuilt one names (entries of deleted
    // cards may wait to be taken out; none may be missing).
    void checkSearchesAsRebuilt()
    {
        ProjectDatabase rebuilt(rebuiltCopy());
        for (const QString &term : Terms) {
            QCOMPARE(found(db(), term), found(rebuilt, term));
            QCOMPARE(candidates(db(), term), candidates(rebuilt, term));
        }
        QVERIFY(FindSearch::build(db(), criteriaFor(Terms.first()), FindScope::AllDates, Shown).narrowedByIndex);
    }

    static FindCriteria criteriaFor(const QString &term)
    {
        FindCriteria criteria;
        criteria.pressFind(term, FindScope::AllDates, Shown);
        return criteria;
    }

    ReplaceRequest request(const QString &column, const QString &find, const QString &replace)
    {
        ReplaceRequest request;
        for (const ReplaceField &field : fields)
            if (field.column == column)
                request.field = field;
        request.displayed = Shown;
        request.useDisplayedDate = false;
        request.find = find;
        request.replace = replace;
        return request;
    }

    ReplaceOutcome replace(const ReplaceRequest &request) { return ReplaceCommand(context).run(request); }

    CardDeletion::Outcome deleteRange(const QDate &from, const QDate &to)
    {
        CardDeletion::Request request;
        request.range = {true, -1, from, to};
        return CardDeletion::remove(db(), request, QStringLiteral("tester"),
                                    CardDeletion::count(db(), request, QStringLiteral("tester")));
    }

    qint64 value(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values).toLongLong(); }

    TestProject project;
    ScriptedDialogs dialogs;
    AppContext context{project.settings(), dialogs};
    QList<ReplaceField> fields;

private:
    int m_copies = 0;
};

}  // namespace

class TestBulkIndex : public QObject {
    Q_OBJECT
private slots:
    void deleteOfManyCardsSearchesAsARebuiltIndex();
    void deletedCardsTextsGoInShortSteps();
    void cardBroughtBackWhileItsTextWaitsIsFound();
    void replaceSearchesAsARebuiltIndex_data();
    void replaceSearchesAsARebuiltIndex();
    void replaceRecordsEachCardOnceUnderTheUser();
    void replaceOverAnotherUsersChangeWritesNothing_data();
    void replaceOverAnotherUsersChangeWritesNothing();
    void anotherUsersSaveDuringABulkWriteWaitsAndStays_data();
    void anotherUsersSaveDuringABulkWriteWaitsAndStays();
    void transferredCardsSearchAsARebuiltIndex();
};

void TestBulkIndex::deleteOfManyCardsSearchesAsARebuiltIndex()
{
    Fixture f;
    const CardDeletion::Outcome outcome = f.deleteRange(Shown.addYears(-1), Shown);
    QCOMPARE(outcome.deleted, 122);
    // The deleted cards' texts wait to be taken out; searches answer as if
    // they were gone already.
    QCOMPARE(waiting(f.db()), 122);
    f.checkSearchesAsRebuilt();
    // The history records each deleted card under the user.
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM tblCardHistory WHERE Change_Kind = 'delete'"
                                    " AND Changed_By = 'tester'")),
             122);

    // The next build steps take them out: the index is then the rebuilt one.
    QVERIFY(!FullTextIndex::isComplete(f.db()));
    QCOMPARE(FullTextIndex::ensure(f.db()).outcome, IndexBuild::Outcome::Present);
    QVERIFY(FullTextIndex::isComplete(f.db()));
    QCOMPARE(waiting(f.db()), 0);
    checkIndexAgrees(f.db());
    f.checkSearchesAsRebuilt();
}

void TestBulkIndex::deletedCardsTextsGoInShortSteps()
{
    Fixture f;
    f.deleteRange(Shown.addDays(-300), Shown);
    const qint64 deleted = waiting(f.db());
    QCOMPARE(deleted, 101);
    // Each step takes out at most what it is given, and searches answer
    // rightly between the steps.
    qint64 taken = 0;
    int steps = 0;
    for (;;) {
        const FullTextIndex::Step step = FullTextIndex::buildStep(f.db(), 40);
        QCOMPARE(step.cards, 0);
        QVERIFY(step.removed <= 40);
        taken += step.removed;
        ++steps;
        QCOMPARE(waiting(f.db()), deleted - taken);
        if (step.complete)
            break;
        QCOMPARE(found(f.db(), QStringLiteral("boiler")), scanned(f.db(), QStringLiteral("boiler")));
    }
    QCOMPARE(taken, deleted);
    QCOMPARE(steps, 3);
    checkIndexAgrees(f.db());
    f.checkSearchesAsRebuilt();
}

void TestBulkIndex::cardBroughtBackWhileItsTextWaitsIsFound()
{
    // A card brought back keeps its reference: its old entries must be gone
    // before the new ones go in, or taking them out later takes both.
    Fixture f;
    f.deleteRange(Shown.addDays(-30), Shown);
    const QList<CardHistory::Entry> deleted = CardHistory::deletedCards(f.db());
    QCOMPARE(deleted.size(), 11);
    const qint64 waitingBefore = waiting(f.db());
    CardHistory::bringBack(f.db(), deleted.first());
    QCOMPARE(waiting(f.db()), waitingBefore - 1);
    const qint64 ref = deleted.first().ref;
    const QString text =
        f.db().scalar(QStringLiteral("SELECT Kiv4 FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}).toString();
    QVERIFY(found(f.db(), text).contains(ref));
    FullTextIndex::ensure(f.db());
    QCOMPARE(waiting(f.db()), 0);
    QVERIFY(candidates(f.db(), text).contains(ref));
    QVERIFY(found(f.db(), text).contains(ref));
    checkIndexAgrees(f.db());
    f.checkSearchesAsRebuilt();
}

void TestBulkIndex::replaceSearchesAsARebuiltIndex_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<int>("changed");
    QTest::newRow("a text field") << "Kiv3" << "boiler" << "Radiator" << 80;
    QTest::newRow("a text field, emptied") << "Kiv9" << "Gutter" << "" << 40;
    QTest::newRow("the memo") << "Kiv_memo" << "Zürich" << "Zürich and Bern" << 40;
    QTest::newRow("the panel, not indexed") << "Owning_Panel" << "2" << "3" << 60;
}

void TestBulkIndex::replaceSearchesAsARebuiltIndex()
{
    QFETCH(QString, column);
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(int, changed);
    Fixture f;
    ReplaceRequest request = f.request(column, find, replace);
    if (replace.isEmpty())
        request.empty = EmptyOption::ReplaceWithEmpty;
    const ReplaceOutcome outcome = f.replace(request);
    QCOMPARE(outcome.status, ReplaceOutcome::Status::Replaced);
    QCOMPARE(outcome.count, qsizetype(changed));
    QCOMPARE(f.dialogs.last().text, ReplaceRules::doneText(changed, request.field->display));
    QCOMPARE(waiting(f.db()), 0);
    checkIndexAgrees(f.db());
    f.checkSearchesAsRebuilt();
    // A single save after it is indexed by the triggers again.
    {
        CardWriter writer(f.db(), CardHistory::Kind::Save);
        QCOMPARE(writer.update(1, {{QStringLiteral("Kiv5"), QStringLiteral("Radiator bleed")}}), 1);
        writer.commit();
    }
    QVERIFY(found(f.db(), QStringLiteral("bleed")) == QList<qint64>{1});
    checkIndexAgrees(f.db());
}

void TestBulkIndex::replaceRecordsEachCardOnceUnderTheUser()
{
    Fixture f(12);
    const qint64 versionsBefore = f.value(QStringLiteral("SELECT sum(Row_Version) FROM tblKivCards"));
    QCOMPARE(f.replace(f.request("Kiv3", "boiler", "Radiator")).status, ReplaceOutcome::Status::Replaced);
    // Four cards, each one entry of the replace, one step up its change marker.
    QSqlQuery entries = f.db().exec(QStringLiteral("SELECT h.Kiv_Ref, h.Changed_By, h.Changes, k.Row_Version, k.Kiv3"
                                                   " FROM tblCardHistory h JOIN tblKivCards k USING (Kiv_Ref)"
                                                   " WHERE h.Change_Kind = 'replace' ORDER BY h.Kiv_Ref"));
    QStringList seen;
    while (entries.next()) {
        QCOMPARE(entries.value(1).toString(), QStringLiteral("tester"));
        QCOMPARE(entries.value(3).toInt(), 1);
        seen << entries.value(2).toString();
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("{\"Kiv3\":[\"Boiler service\",\"Radiator service\"]}"),
                                QStringLiteral("{\"Kiv3\":[\"boiler repair\",\"Radiator repair\"]}"),
                                QStringLiteral("{\"Kiv3\":[\"Boiler service\",\"Radiator service\"]}"),
                                QStringLiteral("{\"Kiv3\":[\"boiler repair\",\"Radiator repair\"]}")}));
    QCOMPARE(f.value(QStringLiteral("SELECT sum(Row_Version) FROM tblKivCards")), versionsBefore + 4);
}

void TestBulkIndex::replaceOverAnotherUsersChangeWritesNothing_data()
{
    // What another user does to one found card while the question shows.
    QTest::addColumn<QString>("change");
    QTest::newRow("the same field") << "UPDATE tblKivCards SET Kiv3 = 'Boiler fixed' WHERE Kiv_Ref = ?";
    QTest::newRow("another field") << "UPDATE tblKivCards SET Kiv9 = 'Call first' WHERE Kiv_Ref = ?";
    QTest::newRow("removed it") << "UPDATE tblKivCards SET Removed = 1 WHERE Kiv_Ref = ?";
    QTest::newRow("deleted it") << "DELETE FROM tblKivCards WHERE Kiv_Ref = ?";
}

void TestBulkIndex::replaceOverAnotherUsersChangeWritesNothing()
{
    QFETCH(QString, change);
    Fixture f(60);
    const qint64 target = 31;  // a "Boiler service" card the search finds
    ProjectDatabase other(f.project.path());
    f.dialogs.whileShown = [&](const RecordedMessage &message) {
        if (message.text.endsWith(QStringLiteral("Save all changes?")))
            other.exec(change, {target});
    };
    const ReplaceOutcome outcome = f.replace(f.request("Kiv3", "boiler", "Radiator"));
    QCOMPARE(outcome.status, ReplaceOutcome::Status::Conflict);
    QCOMPARE(f.dialogs.last().text, ReplaceCommand::ConflictText);
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM tblKivCards WHERE Kiv3 LIKE 'Radiator%'")), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM tblCardHistory WHERE Change_Kind = 'replace'")), 0);
    // The other user's change stands.
    const QVariant kiv9 = f.db().scalar(QStringLiteral("SELECT Kiv9 FROM tblKivCards WHERE Kiv_Ref = ?"), {target});
    if (change.contains(QStringLiteral("Kiv9")))
        QCOMPARE(kiv9.toString(), QStringLiteral("Call first"));
    if (change.startsWith(QStringLiteral("DELETE")))
        QVERIFY(!kiv9.isValid());
    checkIndexAgrees(f.db());
    f.checkSearchesAsRebuilt();
}

void TestBulkIndex::anotherUsersSaveDuringABulkWriteWaitsAndStays_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::newRow("delete") << true;
    QTest::newRow("replace") << false;
}

void TestBulkIndex::anotherUsersSaveDuringABulkWriteWaitsAndStays()
{
    QFETCH(bool, deleting);
    Fixture f;
    const qint64 kept = 200;  // a card neither bulk write touches
    std::atomic<bool> saved{false};
    QString failure;
    QThread *otherUser = nullptr;
    // The other user saves while the bulk write holds the project.
    const auto startOtherSave = [&] {
        otherUser = QThread::create([&] {
            try {
                ProjectDatabase db(f.project.path());
                db.setUserLogin(QStringLiteral("jsmith"));
                CardWriter writer(db, CardHistory::Kind::Save);
                if (writer.update(kept, {{QStringLiteral("Kiv5"), QStringLiteral("Thermostat swap")}}) != 1)
                    failure = QStringLiteral("the card was not there");
                writer.commit();
                saved = true;
            } catch (const KivError &error) {
                failure = error.description();
            }
        });
        otherUser->start();
        QThread::msleep(200);
        // It waits for the bulk write's lock.
        QVERIFY(!saved);
    };
    {
        CardWriter writer(f.db(), deleting ? CardHistory::Kind::Delete : CardHistory::Kind::Replace);
        if (deleting) {
            QCOMPARE(writer.removeMany(QStringLiteral("Kiv_Start > ?"), {Shown.addYears(-1).toString(Qt::ISODate)}), 122);
        } else {
            QList<BulkWrite::GuardedChange> changes;
            QSqlQuery rows = f.db().exec(QStringLiteral("SELECT Kiv_Ref, Row_Version, Kiv4 FROM tblKivCards"
                                                        " WHERE Kiv_Ref <= 100"));
            while (rows.next())
                changes.append({rows.value(0).toLongLong(), rows.value(1).toLongLong(), {rows.value(2)},
                                {rows.value(2).toString() + QStringLiteral(" radiator")}});
            QCOMPARE(writer.updateEach({QStringLiteral("Kiv4")}, changes).value_or(-1), 100);
        }
        startOtherSave();
        writer.commit();
    }
    QVERIFY(otherUser->wait(10000));
    delete otherUser;
    QCOMPARE(failure, QString());
    QVERIFY(saved);
    // Both stand, and the other user's save was indexed by the triggers:
    // the bulk writer's standing aside never reached another connection.
    QCOMPARE(found(f.db(), QStringLiteral("thermostat")), QList<qint64>{kept});
    QCOMPARE(found(f.db(), QStringLiteral("radiator")).size(), deleting ? 0 : 100);
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM tblKivCards")), deleting ? 118 : 240);
    f.checkSearchesAsRebuilt();
}

void TestBulkIndex::transferredCardsSearchAsARebuiltIndex()
{
    Fixture f;
    const QString destinationPath = f.project.filePath(QStringLiteral("Destination.mdb"));
    Schema::createProject(destinationPath, QStringLiteral("other"));
    CardTransfer::Request request;
    request.range = {true, -1, Shown.addYears(-1), Shown};
    const int copied = CardTransfer::copy(f.db(), destinationPath, request, {QStringLiteral("tester"), Shown},
                                          CardTransfer::count(f.db(), request));
    QCOMPARE(copied, 122);
    ProjectDatabase destination(destinationPath);
    checkIndexAgrees(destination);
    const QString copy = f.project.filePath(QStringLiteral("Destination rebuilt.mdb"));
    destination.close();
    QFile::copy(destinationPath, copy);
    ProjectDatabase rebuilt(copy);
    FullTextIndex::drop(rebuilt);
    FullTextIndex::ensure(rebuilt);
    for (const QString &term : Terms) {
        QCOMPARE(found(destination, term), found(rebuilt, term));
        QCOMPARE(candidates(destination, term), candidates(rebuilt, term));
    }
    QVERIFY(!found(destination, QStringLiteral("boiler")).isEmpty());
}

KIVCARDS_TEST_MAIN(TestBulkIndex)
#include "tst_bulkindex.moc"
