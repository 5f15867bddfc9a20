// Fast card create: the field list from the field aliases, the value list and
// its template cards, the list kept current after a save, and the two boxes
// of the bar, filled in the background.
#include "support/testmain.h"
#include "editor/fastcreate.h"
#include "editor/fastcreatebar.h"
#include "editor/fastcreateloader.h"
#include "store/projectgenerator.h"
#include "store/orgsettings.h"
#include "store/projectdatabase.h"
#include "support/testproject.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

class Project {
public:
    explicit Project(TestProject::Backend backend = TestProject::Backend::File) : project(backend)
    {
        OrgSettingsStore::loadInto(project.db(), session().settings);
    }

    ProjectSession &session() { return project.session(); }
    BoardDocument &document() { return project.document(); }
    ProjectDatabase &db() { return project.db(); }
    ScriptedDialogs &dialogs() { return project.dialogs; }

    // Cards whose Kiv_Ref is given, so that "the newest" is plain.
    void card(qint64 ref, const QString &kiv3, int panel = 2, const QVariantMap &more = {})
    {
        QVariantMap columns{{"Kiv_Ref", ref}, {"Owning_Panel", panel}, {"Kiv_Start", "2030-06-12"},
                            {"Kiv_End", "2030-06-12"}};
        if (!kiv3.isNull())
            columns.insert("Kiv3", kiv3);
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            columns.insert(it.key(), it.value());
        project.addCard(columns);
    }
    void alias(const char *cardName, const QVariant &display)
    {
        db().exec(QStringLiteral("UPDATE tblTCA SET Display_name = ? WHERE Kiv_Cardname = ?"),
                  {display, QString::fromLatin1(cardName)});
    }

    TestProject project;
};

QStringList valuesOf(const QList<FastCreateEntry> &entries)
{
    QStringList list;
    for (const FastCreateEntry &entry : entries)
        list << entry.value;
    return list;
}

QStringList itemsOf(const QComboBox &box)
{
    QStringList list;
    for (int i = 0; i < box.count(); ++i)
        list << box.itemText(i);
    return list;
}

// The two bar boxes with a bar working on them; openings are recorded.
class Bar {
public:
    explicit Bar(Project &p)
        : bar(p.project.context(), fieldBox, valueBox, [this](qint64 ref) { opened << ref; })
    {
    }
    void fill()
    {
        bar.fillFields();
        bar.waitForValues();
    }

    QComboBox fieldBox, valueBox;
    QList<qint64> opened;
    FastCreateBar bar;
};

}  // namespace

class TestFastCreate : public QObject {
    Q_OBJECT

private slots:
    void fieldsByDisplayOrShortName();
    void tooFewAliasRowsIsReported();
    void valuesWithTheNewestCardAsTemplate_data();
    void valuesWithTheNewestCardAsTemplate();
    void ignorePanelOneLeavesItsValuesOut();
    void orderMatchesTheQuery_data();
    void orderMatchesTheQuery();
    void mergeKeepsTheListCurrent();

    void barFillsInTheBackgroundAndOpensTheTemplate_data();
    void barFillsInTheBackgroundAndOpensTheTemplate();
    void barFollowsAFieldChoice();
    void barMergesASavedCardAtOnce_data();
    void barMergesASavedCardAtOnce();
    void cardSavedWhileReadingIsNotLost();
    void backgroundReadLetsOtherUsersSave();
};

void TestFastCreate::fieldsByDisplayOrShortName()
{
    Project p;
    p.alias("lblKiv3", QStringLiteral("Customer"));
    p.alias("lblKiv5", QVariant(QMetaType(QMetaType::QString)));
    p.alias("lblKiv20", QStringLiteral("Ünïcode 'quoted' 100%"));
    const QList<FastCreateField> fields = FastCreate::fields(p.db());
    QCOMPARE(fields.size(), 18);
    QCOMPARE(fields.at(0), (FastCreateField{"Customer", "tblKivCards.Kiv3"}));
    QCOMPARE(fields.at(1), (FastCreateField{"Kiv4", "tblKivCards.Kiv4"}));
    QCOMPARE(fields.at(2), (FastCreateField{"Kiv5", "tblKivCards.Kiv5"}));
    QCOMPARE(fields.at(17), (FastCreateField{"Ünïcode 'quoted' 100%", "tblKivCards.Kiv20"}));

    // A row that names no free-text field never reaches the value query.
    p.db().exec(QStringLiteral("UPDATE tblTCA SET Kiv_Cardname = 'lblKiv3 FROM tblUsers --' WHERE Kiv_Cardname = 'lblKiv4'"));
    const QList<FastCreateField> guarded = FastCreate::fields(p.db());
    QCOMPARE(guarded.size(), 17);
    QCOMPARE(guarded.at(1).column, QStringLiteral("tblKivCards.Kiv5"));
    QVERIFY_THROWS_EXCEPTION(KivError, FastCreate::values(p.db(), QStringLiteral("Kiv3 FROM tblUsers --"), false));
}

void TestFastCreate::tooFewAliasRowsIsReported()
{
    Project p;
    p.db().exec(QStringLiteral("DELETE FROM tblTCA WHERE TCA_Order > (SELECT min(TCA_Order) + 6 FROM tblTCA)"));
    QCOMPARE(p.db().scalar(QStringLiteral("SELECT count(*) FROM tblTCA")).toInt(), 7);
    Bar bar(p);
    bar.fill();
    QCOMPARE(p.dialogs().messages.size(), 1);
    QVERIFY(p.dialogs().last().text.contains(QStringLiteral("Error found during module Populate Create Fast")));
    QCOMPARE(bar.fieldBox.count(), 0);
}

void TestFastCreate::valuesWithTheNewestCardAsTemplate_data() { addBothBackendRows(); }

void TestFastCreate::valuesWithTheNewestCardAsTemplate()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Project p(backend);
    p.card(12, QStringLiteral("Alpha"));
    p.card(33, QStringLiteral("Beta"), 3, {{"Removed", 1}, {"Completed", 1}});
    p.card(40, QStringLiteral("Alpha"), 4, {{"Kiv_Start", "2001-01-01"}});
    p.card(41, QString());
    p.card(42, QStringLiteral("O'Brien 100% \"x\""));
    const QList<FastCreateEntry> entries = FastCreate::values(p.db(), QStringLiteral("tblKivCards.Kiv3"), false);
    QCOMPARE(entries, (QList<FastCreateEntry>{{"Alpha", 40}, {"Beta", 33}, {"O'Brien 100% \"x\"", 42}}));
    // A field no card fills gives an empty list.
    QVERIFY(FastCreate::values(p.db(), QStringLiteral("tblKivCards.Kiv9"), false).isEmpty());
}

void TestFastCreate::ignorePanelOneLeavesItsValuesOut()
{
    Project p;
    p.card(5, QStringLiteral("Only in one"), 1);
    p.card(6, QStringLiteral("Both"), 2);
    p.card(7, QStringLiteral("Both"), 1);
    QCOMPARE(FastCreate::values(p.db(), QStringLiteral("Kiv3"), true), (QList<FastCreateEntry>{{"Both", 6}}));
    QCOMPARE(FastCreate::values(p.db(), QStringLiteral("Kiv3"), false),
             (QList<FastCreateEntry>{{"Both", 7}, {"Only in one", 5}}));
}

void TestFastCreate::orderMatchesTheQuery_data()
{
    QTest::addColumn<QStringList>("values");
    addBackendColumn();
    for (const auto &[backend, suffix] : backendRows()) {
        QTest::addRow("case%s", suffix) << QStringList{"beta", "Alpha", "alpha", "Zed", "ALPHA", "b"} << backend;
        QTest::addRow("punctuation and digits%s", suffix) << QStringList{"_x", "[x", "10", "9", "a b", "ab", " lead"}
                                                          << backend;
        QTest::addRow("beyond ASCII%s", suffix)
            << QStringList{"Éclair", "eclair", "Zoë", "Zoe", "Łukasz", "😀", "ﬀ", "Ölaf"} << backend;
    }
}

void TestFastCreate::orderMatchesTheQuery()
{
    QFETCH(QStringList, values);
    KIVCARDS_FETCH_BACKEND(backend);
    Project p(backend);
    qint64 ref = 1;
    for (const QString &value : values)
        p.card(ref++, value);
    const QStringList fromQuery = valuesOf(FastCreate::values(p.db(), QStringLiteral("Kiv3"), false));
    QStringList sorted = values;
    std::sort(sorted.begin(), sorted.end(), FastCreate::before);
    QCOMPARE(sorted, fromQuery);
}

void TestFastCreate::mergeKeepsTheListCurrent()
{
    Project p;
    p.card(12, QStringLiteral("Alpha"));
    p.card(33, QStringLiteral("Beta"));
    p.card(40, QStringLiteral("Delta"));
    FastCreateList list;
    list.reset(QStringLiteral("tblKivCards.Kiv3"), true, FastCreate::values(p.db(), QStringLiteral("Kiv3"), true));

    p.card(50, QStringLiteral("charlie"));  // a new value
    FastCreateList::Merge merge = list.merge(p.db(), 50);
    QCOMPARE(merge.inserted, 2);
    QCOMPARE(list.entries().at(2), (FastCreateEntry{"charlie", 50}));

    p.card(51, QStringLiteral("Alpha"));  // a newer template for a listed value
    merge = list.merge(p.db(), 51);
    QCOMPARE(merge.updated, 0);
    QCOMPARE(list.templateAt(0), 51);

    // An older card saved again does not take the template's place.
    merge = list.merge(p.db(), 12);
    QCOMPARE(merge.updated, -1);
    QCOMPARE(merge.inserted, -1);
    QVERIFY(!merge.staleEntry);

    // Panel 1 stays out while Ignore Panel 1 is on.
    p.card(52, QStringLiteral("Echo"), 1);
    merge = list.merge(p.db(), 52);
    QCOMPARE(merge.inserted, -1);

    // The newest Delta card now says Foxtrot: Delta's template must be found again.
    p.db().exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'Foxtrot' WHERE Kiv_Ref = 40"));
    merge = list.merge(p.db(), 40);
    QVERIFY(merge.staleEntry);
    QCOMPARE(valuesOf(list.entries()), (QStringList{"Alpha", "Beta", "charlie", "Delta", "Foxtrot"}));
    // Read again, the list is what the query gives.
    QCOMPARE(FastCreate::values(p.db(), QStringLiteral("Kiv3"), true),
             (QList<FastCreateEntry>{{"Alpha", 51}, {"Beta", 33}, {"charlie", 50}, {"Foxtrot", 40}}));
}

void TestFastCreate::barFillsInTheBackgroundAndOpensTheTemplate_data() { addBothBackendRows(); }

void TestFastCreate::barFillsInTheBackgroundAndOpensTheTemplate()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Project p(backend);
    p.alias("lblKiv3", QStringLiteral("Customer"));
    p.card(12, QStringLiteral("Alpha"));
    p.card(33, QStringLiteral("Beta"));
    p.card(40, QStringLiteral("Alpha"));
    Bar bar(p);
    QSignalSpy filled(&bar.bar, &FastCreateBar::valuesFilled);
    bar.bar.fillFields();
    // The field box is there at once; the values follow from the reading thread.
    QCOMPARE(bar.fieldBox.itemText(0), QStringLiteral("Customer"));
    QCOMPARE(bar.fieldBox.itemText(1), QStringLiteral("Kiv4"));
    QCOMPARE(bar.fieldBox.currentIndex(), 0);
    QCOMPARE(bar.bar.field(), QStringLiteral("tblKivCards.Kiv3"));
    QCOMPARE(bar.bar.fields().size(), 18);
    QVERIFY(filled.wait(10000));
    QCOMPARE(itemsOf(bar.valueBox), (QStringList{"Alpha", "Beta"}));
    QCOMPARE(bar.bar.templateRefs(), (QList<qint64>{40, 33}));

    bar.bar.chooseValue(0);
    QCOMPARE(bar.opened, QList<qint64>{40});
    bar.bar.chooseValue(-1);  // nothing chosen
    QCOMPARE(bar.opened, QList<qint64>{40});
}

void TestFastCreate::barFollowsAFieldChoice()
{
    Project p;
    p.card(12, QStringLiteral("Alpha"), 2, {{"Kiv7", "Seven"}});
    Bar bar(p);
    bar.fill();
    bar.bar.chooseField(4);
    QCOMPARE(bar.bar.field(), QStringLiteral("tblKivCards.Kiv7"));
    bar.bar.waitForValues();
    QCOMPARE(itemsOf(bar.valueBox), QStringList{"Seven"});
    // A field no card fills: an empty value box.
    bar.bar.chooseField(5);
    bar.bar.waitForValues();
    QCOMPARE(bar.valueBox.count(), 0);
    // A board load goes back to the first field.
    bar.fill();
    QCOMPARE(bar.bar.field(), QStringLiteral("tblKivCards.Kiv3"));
    QCOMPARE(itemsOf(bar.valueBox), QStringList{"Alpha"});
}

void TestFastCreate::barMergesASavedCardAtOnce_data() { addBothBackendRows(); }

void TestFastCreate::barMergesASavedCardAtOnce()
{
    KIVCARDS_FETCH_BACKEND(backend);
    Project p(backend);
    p.card(12, QStringLiteral("Alpha"));
    p.card(33, QStringLiteral("Beta"));
    Bar bar(p);
    bar.fill();
    bar.valueBox.setCurrentIndex(1);

    p.card(60, QStringLiteral("Aardvark"));
    bar.bar.cardSaved(60);
    QVERIFY(!bar.bar.isLoading());
    QCOMPARE(itemsOf(bar.valueBox), (QStringList{"Aardvark", "Alpha", "Beta"}));
    QCOMPARE(bar.bar.templateRefs(), (QList<qint64>{60, 12, 33}));
    QCOMPARE(bar.valueBox.currentText(), QStringLiteral("Beta"));

    p.card(61, QStringLiteral("Beta"));
    bar.bar.cardSaved(61);
    QCOMPARE(bar.bar.templateRefs(), (QList<qint64>{60, 12, 61}));
    bar.bar.chooseValue(2);
    QCOMPARE(bar.opened, QList<qint64>{61});

    // The newest Alpha card becomes Gamma: the list is read again.
    p.db().exec(QStringLiteral("UPDATE tblKivCards SET Kiv3 = 'Gamma' WHERE Kiv_Ref = 12"));
    bar.bar.cardSaved(12);
    bar.bar.waitForValues();
    QCOMPARE(itemsOf(bar.valueBox), (QStringList{"Aardvark", "Beta", "Gamma"}));
}

void TestFastCreate::cardSavedWhileReadingIsNotLost()
{
    Project p;
    p.card(12, QStringLiteral("Alpha"));
    Bar bar(p);
    bar.bar.fillFields();
    QVERIFY(bar.bar.isLoading());
    // The read may or may not have seen it: either way the card is offered.
    p.card(70, QStringLiteral("Zulu"));
    bar.bar.cardSaved(70);
    bar.bar.waitForValues();
    QCOMPARE(itemsOf(bar.valueBox), (QStringList{"Alpha", "Zulu"}));
    QCOMPARE(bar.bar.templateRefs(), (QList<qint64>{12, 70}));
}

// A large project: the value list is read while another user saves again
// and again with a short busy timeout. Each save gets through at once, the
// list is the one a single GROUP BY gives, and of two requests made one after
// the other only the newer is answered.
void TestFastCreate::backgroundReadLetsOtherUsersSave()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.mdb"));
    GeneratorOptions options;
    options.cards = 300000;
    options.panels = 20;
    options.days = 400;
    ProjectGenerator(options).generate(path);

    QList<FastCreateEntry> whole;
    qint64 wholeMs = 0;
    {
        ProjectDatabase db(path);
        QElapsedTimer clock;
        clock.start();
        QSqlQuery query = db.exec(QStringLiteral("SELECT Kiv3, max(Kiv_Ref) FROM tblKivCards WHERE Kiv3 IS NOT NULL "
                                                 "GROUP BY Kiv3 ORDER BY Kiv3 COLLATE NOCASE, Kiv3"));
        while (query.next())
            whole.append({query.value(0).toString(), query.value(1).toLongLong()});
        wholeMs = clock.elapsed();
    }

    // Read in slices: the file is free between two slices, and no slice holds
    // it for long (the callback runs between two statements).
    {
        ProjectDatabase db(path);
        db.setReadOnly(true);
        QElapsedTimer clock;
        clock.start();
        qint64 previous = 0;
        qint64 longestSlice = 0;
        int slices = 0;
        const auto sliced = FastCreate::values(db, QStringLiteral("tblKivCards.Kiv3"), false, [&] {
            longestSlice = std::max(longestSlice, clock.elapsed() - previous);
            previous = clock.elapsed();
            ++slices;
            return false;
        });
        QCOMPARE(sliced.value_or(QList<FastCreateEntry>()), whole);
        QVERIFY2(slices > 10, qPrintable(QString::number(slices)));
        QVERIFY2(longestSlice < 150, qPrintable(QStringLiteral("a slice took %1 ms").arg(longestSlice)));
    }

    FastCreateLoader loader;
    QList<QString> answered;
    QList<FastCreateEntry> entries;
    connect(&loader, &FastCreateLoader::loaded, this, [&](const QString &column, const QList<FastCreateEntry> &list) {
        answered << column;
        entries = list;
    });
    loader.load(path, QStringLiteral("tblKivCards.Kiv4"), false);
    loader.load(path, QStringLiteral("tblKivCards.Kiv3"), false);

    // Another user saves again and again while the list is read: each save
    // waits at most for the slice being read, so several get through before
    // the answer comes (a read of every card in one statement would keep
    // them all waiting until it ends).
    ProjectDatabase other(path);
    other.exec(QStringLiteral("PRAGMA busy_timeout = 2000"));
    QElapsedTimer running;
    running.start();
    int saves = 0;
    int savesDuringTheRead = 0;
    while (answered.isEmpty() && running.elapsed() < 60000) {
        Transaction transaction(other);
        other.exec(QStringLiteral("UPDATE tblKivCards SET Kiv5 = ? WHERE Kiv_Ref = 7"), {QString::number(saves++)});
        transaction.commit();
        QCoreApplication::processEvents();
        if (answered.isEmpty())
            ++savesDuringTheRead;
        QThread::msleep(5);
    }
    QVERIFY2(savesDuringTheRead >= 2,
             qPrintable(QStringLiteral("%1 saves during a read of %2 ms").arg(savesDuringTheRead).arg(wholeMs)));

    loader.waitForIdle();
    QCOMPARE(answered, QList<QString>{QStringLiteral("tblKivCards.Kiv3")});
    QCOMPARE(entries.size(), whole.size());
    QCOMPARE(entries, whole);
}

KIVCARDS_TEST_MAIN(TestFastCreate)
#include "tst_fastcreate.moc"
