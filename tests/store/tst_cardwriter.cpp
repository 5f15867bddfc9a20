// The bulk card writer: what it inserts, changes and removes, the counts it
// keeps, the columns it refuses, and that nothing stays written unless it
// commits.
#include "support/testmain.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"

#include "store/orgsettings.h"
#include "store/schema.h"
#include "support/testproject.h"

#include <QtTest>

class TestCardWriter : public QObject {
    Q_OBJECT

private slots:
    void insertsCardsAsRecorded();
    void updatesByRefAndByBoundCondition();
    void removesByRefAndByCondition();
    void nothingStaysWithoutCommit();
    void aRefusedValueUndoesTheWholeBatch();
    void refusesColumnsThatAreNotCardColumns_data();
    void refusesColumnsThatAreNotCardColumns();
    void updatesOnlyOverTheVersionRead();
    void keepsReferencesPastThirtyTwoBits();
};

namespace {

int cardCount(TestProject &project)
{
    return project.db().scalar(QStringLiteral("SELECT count(*) FROM tblKivCards")).toInt();
}

// The column name is put into the SQL text, and the reference is bound. A Null value reads back as
// a null QString.
QString text(TestProject &project, qint64 ref, const char *column)
{
    return project.db()
        .scalar(QStringLiteral("SELECT %1 FROM tblKivCards WHERE Kiv_Ref = ?").arg(QLatin1String(column)), {ref})
        .toString();
}

}  // namespace

// The writer opens a write transaction when it is made, and commit ends it. Two inserts in one
// writer get consecutive references. The second insert stores Y_Coord as Null because yCoordNull
// is set.
void TestCardWriter::insertsCardsAsRecorded()
{
    TestProject project;
    CardRecord card;
    card.owningPanel = 3;
    card.kivStart = QDate(2008, 3, 12);
    card.kivEnd = QDate(2008, 3, 14);
    card.startTime = QTime(9, 30);
    card.endTime = QTime(11, 0);
    card.text(3) = QStringLiteral("O'Brien 100% done");
    card.text(20) = QStringLiteral("Zoë");
    card.kivMemo = QStringLiteral("two\r\nlines");
    card.colour = 0x00FF80FF;
    card.completed = true;
    card.completedDate = QDate(2008, 3, 13);
    card.userId = QStringLiteral("ann");
    card.yCoord = 1300;
    card.yCoordNull = false;

    qint32 first = 0, second = 0;
    {
        CardWriter writer(project.db(), CardHistory::Kind::Update);
        QVERIFY(project.db().inWriteTransaction());
        first = writer.insert(card);
        card.text(3) = QStringLiteral("second");
        card.yCoordNull = true;
        second = writer.insert(card);
        QCOMPARE(writer.rowsChanged(), 2);
        writer.commit();
        QVERIFY(!project.db().inWriteTransaction());
    }
    QVERIFY(first > 0);
    QCOMPARE(second, first + 1);

    const CardRecord stored = CardRecord::fromRecord(
        *project.db().first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"), {first}));
    QCOMPARE(stored.owningPanel, 3);
    QCOMPARE(stored.kivStart, QDate(2008, 3, 12));
    QCOMPARE(stored.kivEnd, QDate(2008, 3, 14));
    QCOMPARE(stored.startTime, QTime(9, 30));
    QCOMPARE(stored.endTime, QTime(11, 0));
    QCOMPARE(stored.text(3), QStringLiteral("O'Brien 100% done"));
    QCOMPARE(stored.text(20), QStringLiteral("Zoë"));
    QCOMPARE(stored.kivMemo, QStringLiteral("two\r\nlines"));
    QCOMPARE(stored.colour, 0x00FF80FFu);
    QVERIFY(stored.completed);
    QCOMPARE(stored.userId, QStringLiteral("ann"));
    QCOMPARE(stored.yCoord, 1300.0);
    // Empty texts and missing dates are stored as Null, as the editor's save
    // stores them.
    QVERIFY(project.db().scalar(QStringLiteral("SELECT Kiv4 IS NULL AND Removed_Date IS NULL FROM tblKivCards "
                                               "WHERE Kiv_Ref = ?"),
                                {first})
                .toBool());
    QVERIFY(project.db().scalar(QStringLiteral("SELECT Y_Coord IS NULL FROM tblKivCards WHERE Kiv_Ref = ?"), {second})
                .toBool());
}

// The condition's value matches cards a and b but not c. The update by reference changes c alone.
// Card 999 does not exist, so that update changes nothing and is not an error. rowsChanged gives 2
// + 1 + 0 = 3.
void TestCardWriter::updatesByRefAndByBoundCondition()
{
    TestProject project;
    const qint64 a = project.addCard({{"Kiv3", "it's 50%"}, {"Owning_Panel", 1}});
    const qint64 b = project.addCard({{"Kiv3", "it's 50%"}, {"Owning_Panel", 2}});
    const qint64 c = project.addCard({{"Kiv3", "other"}, {"Owning_Panel", 2}});

    CardWriter writer(project.db(), CardHistory::Kind::Update);
    // The condition's value is bound, quotes and percent signs included.
    QCOMPARE(writer.updateWhere({{QStringLiteral("Kiv4"), QStringLiteral("matched")}}, QStringLiteral("Kiv3 = ?"),
                                {QStringLiteral("it's 50%")}),
             2);
    // Column names match without regard to case.
    QCOMPARE(writer.update(qint32(c), {{QStringLiteral("owning_panel"), 5}, {QStringLiteral("KIV5"), QVariant()}}), 1);
    QCOMPARE(writer.update(999, {{QStringLiteral("Kiv4"), QStringLiteral("gone")}}), 0);
    QCOMPARE(writer.rowsChanged(), 3);
    writer.commit();

    QCOMPARE(text(project, a, "Kiv4"), QStringLiteral("matched"));
    QCOMPARE(text(project, b, "Kiv4"), QStringLiteral("matched"));
    // Kiv4 of c was never set, so it reads back as a null string.
    QCOMPARE(text(project, c, "Kiv4"), QString());
    QCOMPARE(text(project, c, "Owning_Panel"), QStringLiteral("5"));
}

// Card a is removed by reference first. The condition then matches only the 2008-01-02 card, since
// a is already gone, and the 2009 card stays, so one card is left.
void TestCardWriter::removesByRefAndByCondition()
{
    TestProject project;
    const qint64 a = project.addCard({{"Kiv_Start", "2008-01-01"}});
    project.addCard({{"Kiv_Start", "2008-01-02"}});
    project.addCard({{"Kiv_Start", "2009-01-01"}});

    CardWriter writer(project.db(), CardHistory::Kind::Update);
    QCOMPARE(writer.remove(qint32(a)), 1);
    QCOMPARE(writer.removeWhere(QStringLiteral("Kiv_Start < ?"), {QStringLiteral("2008-12-31")}), 1);
    QCOMPARE(writer.rowsChanged(), 2);
    writer.commit();
    QCOMPARE(cardCount(project), 1);
}

// The writer leaves its scope without committing. Its insert, update and remove are all undone,
// and the write transaction is closed.
void TestCardWriter::nothingStaysWithoutCommit()
{
    TestProject project;
    const qint64 a = project.addCard({{"Kiv3", "keep"}});
    {
        CardWriter writer(project.db(), CardHistory::Kind::Update);
        writer.insert(CardRecord());
        writer.update(qint32(a), {{QStringLiteral("Kiv3"), QStringLiteral("changed")}});
        writer.remove(qint32(a));
    }
    QVERIFY(!project.db().inWriteTransaction());
    QCOMPARE(cardCount(project), 1);
    QCOMPARE(text(project, a, "Kiv3"), QStringLiteral("keep"));
    // The lock is free again: another connection can write.
    ProjectDatabase other(project.path());
    Transaction transaction(other);
    other.exec(QStringLiteral("UPDATE tblKivCards SET Kiv4 = 'x'"));
    transaction.commit();
}

// The third call throws ValueRejected, and the writer is destroyed without committing while the
// exception unwinds. The earlier update and insert are undone with it.
void TestCardWriter::aRefusedValueUndoesTheWholeBatch()
{
    TestProject project;
    const qint64 a = project.addCard({{"Kiv3", "before"}});
    try {
        CardWriter writer(project.db(), CardHistory::Kind::Update);
        writer.update(qint32(a), {{QStringLiteral("Kiv3"), QStringLiteral("after")}});
        writer.insert(CardRecord());
        // 31 characters: the project refuses it.
        writer.update(qint32(a), {{QStringLiteral("Kiv4"), QString(31, QLatin1Char('x'))}});
        writer.commit();
        QFAIL("the over-long text was written");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::ValueRejected);
    }
    QCOMPARE(cardCount(project), 1);
    QCOMPARE(text(project, a, "Kiv3"), QStringLiteral("before"));
}

// Every one of these, including an injection attempt, the reference column and an empty name, must
// be refused as ColumnMissing.
void TestCardWriter::refusesColumnsThatAreNotCardColumns_data()
{
    QTest::addColumn<QString>("column");
    QTest::newRow("unknown") << "Kiv21";
    QTest::newRow("injected") << "Kiv3 = 'x', Kiv4";
    QTest::newRow("the reference") << "Kiv_Ref";
    QTest::newRow("empty") << "";
}

void TestCardWriter::refusesColumnsThatAreNotCardColumns()
{
    QFETCH(QString, column);
    TestProject project;
    const qint64 a = project.addCard({{"Kiv3", "before"}});
    // Gives 0 when nothing is thrown, so a column that is not refused fails the comparison.
    const auto errorOf = [](const std::function<void()> &call) -> qint32 {
        try {
            call();
        } catch (const KivError &error) {
            return error.number();
        }
        return 0;
    };
    CardWriter writer(project.db(), CardHistory::Kind::Update);
    QCOMPARE(errorOf([&] { writer.update(qint32(a), {{column, QStringLiteral("x")}}); }), ErrorNumber::ColumnMissing);
    QCOMPARE(errorOf([&] { writer.updateWhere({{column, 1}}, QStringLiteral("1 = 1")); }), ErrorNumber::ColumnMissing);
    // A refused column changes no row, so committing afterwards leaves the card as it was.
    QCOMPARE(writer.rowsChanged(), 0);
    writer.commit();
    QCOMPARE(text(project, a, "Kiv3"), QStringLiteral("before"));
}

// A guarded update made over an older version changes nothing and returns 0 rather than throwing.
// After reading again, it lands, and only the named column changes, so the other user's Kiv4
// stays.
void TestCardWriter::updatesOnlyOverTheVersionRead()
{
    TestProject project;
    const qint64 ref = project.addCard({{"Kiv3", "read"}, {"Kiv4", "theirs before"}});
    const auto versionNow = [&] {
        return project.db()
            .scalar(QStringLiteral("SELECT %1 FROM tblKivCards WHERE Kiv_Ref = ?").arg(Schema::RowVersionColumn), {ref})
            .toLongLong();
    };
    const qint64 read = versionNow();

    // Another user saves the card after this one read it.
    ProjectDatabase other(project.path());
    {
        Transaction transaction(other);
        other.exec(QStringLiteral("UPDATE tblKivCards SET Kiv4 = 'theirs' WHERE Kiv_Ref = ?"), {ref});
        transaction.commit();
    }
    {
        CardWriter writer(project.db(), CardHistory::Kind::Update);
        QCOMPARE(writer.update(ref, {{QStringLiteral("Kiv3"), QStringLiteral("mine")}}, read), 0);
        writer.commit();
    }
    QCOMPARE(text(project, ref, "Kiv3"), QStringLiteral("read"));
    QCOMPARE(text(project, ref, "Kiv4"), QStringLiteral("theirs"));

    // Read again, the change goes over theirs and keeps it.
    CardWriter writer(project.db(), CardHistory::Kind::Update);
    QCOMPARE(writer.update(ref, {{QStringLiteral("Kiv3"), QStringLiteral("mine")}}, versionNow()), 1);
    writer.commit();
    QCOMPARE(text(project, ref, "Kiv3"), QStringLiteral("mine"));
    QCOMPARE(text(project, ref, "Kiv4"), QStringLiteral("theirs"));
}

// The reference 5,000,000,000 is past 2^32. The next insert gets large + 1, and a guard of -1
// behaves as no guard, so both updates land.
void TestCardWriter::keepsReferencesPastThirtyTwoBits()
{
    TestProject project;
    // A project whose numbering has passed 2^32 (cards imported with their
    // own large references, say).
    const qint64 large = Q_INT64_C(5000000000);
    project.db().exec(QStringLiteral("INSERT INTO tblKivCards (Kiv_Ref, Kiv3) VALUES (?, 'large')"), {large});

    CardWriter writer(project.db(), CardHistory::Kind::Update);
    const qint64 next = writer.insert(CardRecord());
    QCOMPARE(next, large + 1);
    QCOMPARE(writer.update(large, {{QStringLiteral("Kiv4"), QStringLiteral("found")}}), 1);
    QCOMPARE(writer.update(large, {{QStringLiteral("Kiv5"), QStringLiteral("found too")}}, -1), 1);
    QCOMPARE(writer.remove(next), 1);
    writer.commit();
    QCOMPARE(text(project, large, "Kiv4"), QStringLiteral("found"));
    QCOMPARE(text(project, large, "Kiv5"), QStringLiteral("found too"));
    QCOMPARE(cardCount(project), 1);
}

KIVCARDS_TEST_MAIN(TestCardWriter)
#include "tst_cardwriter.moc"
