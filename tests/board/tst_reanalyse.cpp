// Re-analysis without a window: tblFlip rebuilt in one statement pair, the
// board regrouped by the real refresh, and every refusal and error box.
#include "support/testmain.h"
#include "board/boardrefresh.h"
#include "board/reanalyse.h"
#include "store/orgsettings.h"
#include "store/projectdatabase.h"
#include "support/testproject.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

namespace {

const QDate Displayed(2008, 3, 2);
const QString Day = QStringLiteral("2008-03-02");

// A project as the board load leaves it (dates in use, date only, a board of
// boardPanels panels, at most 32), regrouped through the real board refresh.
class Flip : public ReanalyseBoard::Board {
public:
    explicit Flip(int boardPanels = 8, TestProject::Backend backend = TestProject::Backend::File)
        : project(backend), panels(boardPanels)
    {
        OrgSettingsStore::loadInto(project.db(), session().settings);
        session().settings.panelsMax = 32;
        document().geometry.slotSpacing = 350;
        session().settings.useDate = true;
        document().setDateView(DateView::Equal);
        document().flipPaused = true;  // the pause has its own test
    }

    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }
    qint64 add(int panel, const QVariant &kiv5, const QVariantMap &more = {})
    {
        QVariantMap columns{{"Kiv_Start", Day}, {"Kiv_End", Day}, {"Owning_Panel", panel}, {"Kiv5", kiv5}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            columns.insert(it.key(), it.value());
        return project.addCard(columns);
    }

    ReanalyseBoard::Result run(const QString &field)
    {
        document().setFlipField(field);
        return ReanalyseBoard(project.context(), *this).run();
    }

    // The board the re-analysis regroups.
    bool refreshBoard() override
    {
        refreshedInFlipMode << document().flipMode();
        board = BoardRefresher(project.context()).refresh(Displayed, panels, 30).contents;
        return true;
    }
    int panelCount() const override { return panels; }
    void setHeading(int panel, const QString &heading) override { headings.insert(panel, heading); }
    void backAtBoard() override { ++resumed; }

    QList<QPair<QVariant, int>> flipRows()
    {
        QList<QPair<QVariant, int>> rows;
        QSqlQuery query = project.db().exec(QStringLiteral("SELECT flipfield, rank FROM tblFlip ORDER BY rank"));
        while (query.next())
            rows.append({query.value(0), query.value(1).toInt()});
        return rows;
    }

    int panelOf(qint64 ref) const
    {
        for (const PlacedCard &card : board.cards)
            if (card.ref == ref)
                return card.panel;
        return 0;
    }

    TestProject project;
    int panels;
    BoardContents board;
    QMap<int, QString> headings;
    QList<bool> refreshedInFlipMode;
    int resumed = 0;
};

}  // namespace

class TestReanalyse : public QObject {
    Q_OBJECT

private slots:
    void threeValuesGiveThreePanels_data();
    void threeValuesGiveThreePanels();
    void ignorePanel1LeavesPanel1Out();
    void valuesRankedAsStored_data();
    void valuesRankedAsStored();
    void fieldList();
    void onlyCardColumnsAreAccepted_data();
    void onlyCardColumnsAreAccepted();
    void panelsMaxBoundary_data();
    void panelsMaxBoundary();
    void nullValueEndsOnTheNormalBoard_data();
    void nullValueEndsOnTheNormalBoard();
    void moreValuesThanBoardPanels();
    void twoUsersReanalyseApart();
    void onlyTheFirstReanalysisWaits();
};

void TestReanalyse::threeValuesGiveThreePanels_data() { addBothBackendRows(); }

void TestReanalyse::threeValuesGiveThreePanels()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Flip flip(8, backend);
    const qint64 leeds = flip.add(1, QStringLiteral("Leeds"));
    const qint64 bath = flip.add(4, QStringLiteral("Bath"));
    const qint64 york = flip.add(2, QStringLiteral("York"));
    const qint64 bath2 = flip.add(7, QStringLiteral("Bath"));
    // A removed card's value never counts, whatever its date.
    flip.add(3, QStringLiteral("Zurich"), {{"Removed", 1}, {"Kiv_Start", "2001-01-01"}});
    // Quotes, percent signs and non-ASCII are values like any other.
    const qint64 odd = flip.add(5, QStringLiteral("O'Brien 50% Ærø"));

    QCOMPARE(flip.run(QStringLiteral("Kiv5")), ReanalyseBoard::Result::Regrouped);
    QVERIFY(flip.document().flipMode());
    QCOMPARE(flip.document().flipField(), QStringLiteral("Kiv5"));
    const QList<QPair<QVariant, int>> rows = flip.flipRows();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0), qMakePair(QVariant(QStringLiteral("Bath")), 1));
    QCOMPARE(rows.at(1), qMakePair(QVariant(QStringLiteral("Leeds")), 2));
    QCOMPARE(rows.at(2), qMakePair(QVariant(QStringLiteral("O'Brien 50% Ærø")), 3));
    QCOMPARE(rows.at(3), qMakePair(QVariant(QStringLiteral("York")), 4));

    QCOMPARE(flip.headings, (QMap<int, QString>{{1, "Bath"}, {2, "Leeds"}, {3, "O'Brien 50% Ærø"}, {4, "York"}}));
    QCOMPARE(flip.refreshedInFlipMode, QList<bool>{true});
    QCOMPARE(flip.resumed, 1);
    QCOMPARE(flip.board.cards.size(), 5);
    QCOMPARE(flip.panelOf(bath), 1);
    QCOMPARE(flip.panelOf(bath2), 1);
    QCOMPARE(flip.panelOf(leeds), 2);
    QCOMPARE(flip.panelOf(odd), 3);
    QCOMPARE(flip.panelOf(york), 4);
    QVERIFY(flip.project.dialogs.messages.isEmpty());

    // The cards themselves are not touched.
    QCOMPARE(flip.project.db().scalar(QStringLiteral("SELECT Owning_Panel FROM tblKivCards WHERE Kiv_Ref = ?"), {york}).toInt(), 2);
}

void TestReanalyse::ignorePanel1LeavesPanel1Out()
{
    Flip flip;
    flip.add(1, QStringLiteral("Apple"));
    const qint64 pear = flip.add(2, QStringLiteral("Pear"));
    const qint64 plum = flip.add(3, QStringLiteral("Plum"));
    flip.document().options.ignorePanel1 = true;

    QCOMPARE(flip.run(QStringLiteral("kiv5")), ReanalyseBoard::Result::Regrouped);
    QCOMPARE(flip.flipRows().size(), 2);
    QCOMPARE(flip.headings, (QMap<int, QString>{{1, "Pear"}, {2, "Plum"}}));
    QCOMPARE(flip.board.cards.size(), 2);
    QCOMPARE(flip.panelOf(pear), 1);
    QCOMPARE(flip.panelOf(plum), 2);
}

// The values a field can hold that sort or compare in ways of their own: a
// Null, an empty text and a blank, digits (compared as text), case and
// trailing blanks (different values), non-ASCII (by its UTF-8 bytes) and a
// blob that another program left (after every text). Each distinct value is
// ranked once, in SQLite's order, whichever cards carry it.
void TestReanalyse::valuesRankedAsStored_data()
{
    QTest::addColumn<QVariantList>("stored");
    QTest::addColumn<bool>("ignorePanel1");
    QTest::addColumn<QStringList>("ranked");
    addBackendColumn();
    const QVariantList texts{QStringLiteral("bath"), QStringLiteral("Bath "), QStringLiteral(""), QStringLiteral("10"),
                             QStringLiteral("\u00c6r\u00f8"), QStringLiteral("Bath"), QStringLiteral(" "),
                             QVariant(), QStringLiteral("9"), QStringLiteral("Bath"), QVariant(), QStringLiteral("")};
    const QStringList textsRanked{"null", "''", "' '", "'10'", "'9'", "'Bath'", "'Bath '", "'bath'", "'\u00c6r\u00f8'"};
    // A file may hold a blob where text belongs (another program wrote it).
    QTest::newRow("every kind of value") << (QVariantList(texts) << QByteArray("A")) << false
                                         << (QStringList(textsRanked) << "blob 41") << TestProject::Backend::File;
    // The server ranks the Null first too.
    QTest::newRow("every kind of text, server") << texts << false << textsRanked << TestProject::Backend::Server;
    // The values on panel 1 only (the first two cards) are left out.
    QTest::newRow("without panel 1")
        << QVariantList{QStringLiteral("Leeds"), QVariant(), QStringLiteral("York"), QStringLiteral("Leeds")} << true
        << QStringList{"'Leeds'", "'York'"} << TestProject::Backend::File;
}

void TestReanalyse::valuesRankedAsStored()
{
    QFETCH(QVariantList, stored);
    QFETCH(bool, ignorePanel1);
    QFETCH(QStringList, ranked);
    KIVCARDS_FETCH_BACKEND(backend);
    Flip flip(8, backend);
    for (int i = 0; i < stored.size(); ++i) {
        const qint64 ref = flip.add(i < 2 ? 1 : 2 + i % 5, stored.at(i).typeId() == QMetaType::QByteArray ? QVariant() : stored.at(i));
        if (stored.at(i).typeId() == QMetaType::QByteArray)
            flip.project.db().exec(QStringLiteral("UPDATE tblKivCards SET Kiv5 = ? WHERE Kiv_Ref = ?"), {stored.at(i), ref});
    }
    // A removed card's value is never ranked.
    flip.add(3, QStringLiteral("Removed value"), {{"Removed", 1}});

    const auto describe = [](const QVariant &value) {
        if (value.isNull())
            return QStringLiteral("null");
        if (value.typeId() == QMetaType::QByteArray)
            return QStringLiteral("blob ") + QString::fromLatin1(value.toByteArray().toHex());
        return QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
    };
    QStringList values;
    for (const QVariant &value : ReanalyseBoard::regroup(flip.project.db(), QStringLiteral("Kiv5"), ignorePanel1))
        values << describe(value);
    QCOMPARE(values, ranked);
    // tblFlip holds the same values, ranked 1, 2, 3 ...
    const QList<QPair<QVariant, int>> rows = flip.flipRows();
    QCOMPARE(rows.size(), ranked.size());
    for (int rank = 1; rank <= rows.size(); ++rank) {
        QCOMPARE(rows.at(rank - 1).second, rank);
        QCOMPARE(describe(rows.at(rank - 1).first), ranked.at(rank - 1));
    }
}

void TestReanalyse::fieldList()
{
    TestProject project;
    project.db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Customer' WHERE Kiv_Cardname = 'lblKiv3'"));
    project.db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = 'Start' WHERE Kiv_Cardname = 'lblKiv_Start'"));
    const QList<FlipFieldEntry> fields = ReanalyseBoard::fieldList(project.db());
    // The seven fixed fields are left out; the eighteen text fields follow in order.
    QCOMPARE(fields.size(), 18);
    QCOMPARE(fields.first().caption, QStringLiteral("Customer"));
    QCOMPARE(fields.first().column, QStringLiteral("Kiv3"));
    QCOMPARE(fields.at(1).caption, QStringLiteral("Kiv4"));
    QCOMPARE(fields.last().column, QStringLiteral("Kiv20"));
}

void TestReanalyse::onlyCardColumnsAreAccepted_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("not a column") << QStringLiteral("Colours");
    QTest::newRow("sql in the name") << QStringLiteral("Kiv5) FROM tblKivCards; DROP TABLE tblKivCards; --");
    QTest::newRow("empty") << QString();
}

void TestReanalyse::onlyCardColumnsAreAccepted()
{
    QFETCH(QString, field);
    Flip flip;
    flip.add(2, QStringLiteral("Bath"));
    QCOMPARE(flip.run(QStringLiteral("Kiv5")), ReanalyseBoard::Result::Regrouped);
    flip.document().setFlipMode(false);
    flip.refreshedInFlipMode.clear();

    try {
        ReanalyseBoard::regroup(flip.project.db(), field, false);
        QFAIL("accepted a field that is not a card column");
    } catch (const KivError &error) {
        QCOMPARE(error.number(), ErrorNumber::ColumnMissing);
    }
    // Through the command: the unexpected-error box, and the normal board.
    QCOMPARE(flip.run(field), ReanalyseBoard::Result::Failed);
    QCOMPARE(flip.project.dialogs.last().title, QStringLiteral("Re Analyse error "));
    QVERIFY(flip.project.dialogs.last().text.startsWith(
        QStringLiteral("An unexpected error has occurred whilst you \r\nwere trying to Re analyse your data.\r\n"
                       "It is possible that you have populated a field with spurios data\r\n")));
    QVERIFY(flip.project.dialogs.last().text.endsWith(QString::number(ErrorNumber::ColumnMissing)));
    QVERIFY(!flip.document().flipMode());
    QCOMPARE(flip.refreshedInFlipMode, QList<bool>{false});
    // Nothing was written: the last re-analysis's rows stay.
    QCOMPARE(flip.flipRows().size(), 1);
    QVERIFY(flip.project.db().tableExists(QStringLiteral("tblKivCards")));
}

void TestReanalyse::panelsMaxBoundary_data()
{
    QTest::addColumn<int>("values");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("exactly panelsMax") << 20 << true;
    QTest::newRow("one more") << 21 << false;
}

void TestReanalyse::panelsMaxBoundary()
{
    QFETCH(int, values);
    QFETCH(bool, accepted);
    Flip flip(20);
    flip.session().settings.panelsMax = 20;
    Transaction transaction(flip.project.db());
    for (int i = 0; i < values; ++i)
        flip.add(2, QStringLiteral("Value %1").arg(i, 2, 10, QLatin1Char('0')), {{"Kiv4", "same"}});
    transaction.commit();

    const ReanalyseBoard::Result result = flip.run(QStringLiteral("Kiv5"));
    if (accepted) {
        QCOMPARE(result, ReanalyseBoard::Result::Regrouped);
        QVERIFY(flip.document().flipMode());
        QCOMPARE(flip.headings.size(), 20);
        QCOMPARE(flip.headings.value(20), QStringLiteral("Value 19"));
        QVERIFY(flip.project.dialogs.messages.isEmpty());
        return;
    }
    QCOMPARE(result, ReanalyseBoard::Result::TooManyPanels);
    QCOMPARE(flip.project.dialogs.messages.size(), 1);
    QCOMPARE(flip.project.dialogs.last().title, QStringLiteral("Re analyse data - Flip max"));
    QCOMPARE(flip.project.dialogs.last().text,
             QStringLiteral("Sorry the field you are trying to analyse on\r\nwill result in 21 Panels. The maximum "
                            "allowed is 20\r\nYou could try analysing by another field."));
    // Off again, the board as it was: another field can be chosen at once.
    QVERIFY(!flip.document().flipMode());
    QVERIFY(flip.refreshedInFlipMode.isEmpty());
    QVERIFY(flip.headings.isEmpty());
    QCOMPARE(flip.run(QStringLiteral("Kiv4")), ReanalyseBoard::Result::Regrouped);
    QCOMPARE(flip.headings, (QMap<int, QString>{{1, "same"}}));
}

void TestReanalyse::nullValueEndsOnTheNormalBoard_data() { addBothBackendRows(); }

void TestReanalyse::nullValueEndsOnTheNormalBoard()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Flip flip(8, backend);
    const qint64 filled = flip.add(3, QStringLiteral("Bath"));
    flip.add(4, QVariant());  // Kiv5 empty on this card

    QCOMPARE(flip.run(QStringLiteral("Kiv5")), ReanalyseBoard::Result::Failed);
    QCOMPARE(flip.project.dialogs.messages.size(), 1);
    QCOMPARE(flip.project.dialogs.last().title, QStringLiteral("Re Analyse error use of a null"));
    QCOMPARE(flip.project.dialogs.last().text,
             QStringLiteral("An error occurred because you tried to \r\nRe analyse your data by a field which "
                            "contained Null values\r\nRe Open your project before trying again!"));
    QVERIFY(!flip.document().flipMode());
    // The normal board: every card in its own panel, the headings untouched.
    QCOMPARE(flip.refreshedInFlipMode, QList<bool>{false});
    QCOMPARE(flip.resumed, 1);
    QCOMPARE(flip.panelOf(filled), 3);
    QCOMPARE(flip.board.cards.size(), 2);
    QVERIFY(flip.headings.isEmpty());
}

void TestReanalyse::moreValuesThanBoardPanels()
{
    Flip flip(2);
    for (const char *value : {"a", "b", "c"})
        flip.add(2, QString::fromLatin1(value));
    QCOMPARE(flip.run(QStringLiteral("Kiv5")), ReanalyseBoard::Result::Failed);
    QCOMPARE(flip.project.dialogs.last().title, QStringLiteral("Re Analyse error "));
    QCOMPARE(flip.project.dialogs.last().text,
             QStringLiteral("It is possible there are not enough panels for this operation,\r\n"
                            "Try increasing the number of panels\r\nPanel 3 is not on the board 340"));
    QVERIFY(!flip.document().flipMode());
    QCOMPARE(flip.refreshedInFlipMode, QList<bool>{false});
}

// Alice and Bob (each with a connection of their own) re-analyse the same
// project at once, by different fields: each keeps their own board, the
// project file is not written, and another user's write in progress does not
// stop a re-analysis.
void TestReanalyse::twoUsersReanalyseApart()
{
    Flip alice;
    const qint64 bath = alice.add(2, QStringLiteral("Bath"), {{"Kiv4", "Smith"}});
    const qint64 wells = alice.add(3, QStringLiteral("Wells"), {{"Kiv4", "Jones"}});
    const qint64 bath2 = alice.add(4, QStringLiteral("Bath"), {{"Kiv4", "Jones"}});
    Flip bob;
    bob.project.context().useProject(alice.project.path());
    auto fileBytes = [&] {
        QFile file(alice.project.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();

    QCOMPARE(alice.run(QStringLiteral("Kiv5")), ReanalyseBoard::Result::Regrouped);
    QCOMPARE(bob.run(QStringLiteral("Kiv4")), ReanalyseBoard::Result::Regrouped);
    QCOMPARE(bob.headings, (QMap<int, QString>{{1, "Jones"}, {2, "Smith"}}));
    QCOMPARE(bob.panelOf(bath), 2);
    QCOMPARE(bob.panelOf(wells), 1);

    // Alice's next refresh still shows her own grouping.
    alice.board = BoardRefresher(alice.project.context()).refresh(Displayed, alice.panels, 30).contents;
    QCOMPARE(alice.board.cards.size(), 3);
    QCOMPARE(alice.panelOf(bath), 1);
    QCOMPARE(alice.panelOf(bath2), 1);
    QCOMPARE(alice.panelOf(wells), 2);
    QCOMPARE(alice.flipRows().size(), 2);
    QVERIFY(alice.project.dialogs.messages.isEmpty() && bob.project.dialogs.messages.isEmpty());
    // Nothing of either reached the file.
    QCOMPARE(fileBytes(), before);

    // Carol is writing to the project meanwhile: Bob re-analyses all the same.
    ProjectDatabase carol(alice.project.path());
    Transaction theirs(carol);
    carol.exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'theirs'"));
    bob.document().setFlipMode(false);
    QCOMPARE(bob.run(QStringLiteral("Kiv5")), ReanalyseBoard::Result::Regrouped);
    theirs.commit();
    QCOMPARE(bob.headings.value(1), QStringLiteral("Bath"));
}

void TestReanalyse::onlyTheFirstReanalysisWaits()
{
    Flip flip;
    flip.add(2, QStringLiteral("Bath"));
    flip.document().flipPaused = false;
    // Events run during the wait, and the busy pointer is up throughout it,
    // from its start to its last moment, and gone after.
    const auto busy = [] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::WaitCursor;
    };
    QList<bool> busyDuringPause;
    for (const int at : {0, 100, ReanalyseBoard::FirstPauseMs - 100})
        QTimer::singleShot(at, [&] { busyDuringPause << busy(); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(flip.run(QStringLiteral("Kiv5")), ReanalyseBoard::Result::Regrouped);
    QVERIFY(clock.elapsed() >= ReanalyseBoard::FirstPauseMs);
    QCOMPARE(busyDuringPause, (QList<bool>{true, true, true}));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(flip.document().flipPaused);

    flip.document().setFlipMode(false);
    clock.restart();
    QCOMPARE(flip.run(QStringLiteral("Kiv5")), ReanalyseBoard::Result::Regrouped);
    QVERIFY(clock.elapsed() < ReanalyseBoard::FirstPauseMs);
}

KIVCARDS_TEST_MAIN(TestReanalyse)
#include "tst_reanalyse.moc"
