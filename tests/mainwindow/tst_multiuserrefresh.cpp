// Several users on one project file: another user's connection adds, moves
// and removes cards while this user's board refreshes on its timer; each
// change shows at the next refresh, nothing is lost and nothing is reported.
#include "support/testmain.h"
#include "board/boardcanvas.h"
#include "board/boardview.h"
#include "mainwindow/boardwindow.h"
#include "mainwindow/refreshcontrol.h"
#include "support/testproject.h"

#include <QApplication>
#include <QAtomicInt>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMap>
#include <QMutex>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString Today = QDate::currentDate().toString(Qt::ISODate);

// One workstation: the project open on a real board window whose refresh
// timer is worked by the refresh control.
class Station {
public:
    explicit Station(TestProject::Backend backend = TestProject::Backend::File) : project(backend)
    {
        project.db().exec(QStringLiteral("UPDATE tblOrg SET Use_Date = 1 WHERE Org_Id = 1"));
        project.document().options.refreshInterval = 30000;
        board = new BoardWindow(project.context(), frame);
        loaded = board->load(QDate::currentDate()) == BoardLoadOutcome::Loaded;
        control = std::make_unique<RefreshControl>(project.context(), timer, button, [this] {
            ++reloads;
            return board->refresh(QDate::currentDate());
        });
        control->refreshBoard();
        control->backAtBoard();
    }

    // Kiv_Ref -> panel, as the board shows them.
    QMap<qint64, int> shown() const
    {
        QMap<qint64, int> cards;
        for (const PlacedCard &card : board->view()->canvas()->contents().cards)
            cards.insert(card.ref, card.panel);
        return cards;
    }

    TestProject project;
    QMainWindow frame;
    BoardWindow *board = nullptr;
    QTimer timer;
    QPushButton button;
    std::unique_ptr<RefreshControl> control;
    bool loaded = false;
    int reloads = 0;
};

// The cards of the project as any connection reads them.
QMap<qint64, int> stored(ProjectDatabase &db)
{
    QMap<qint64, int> cards;
    QSqlQuery query = db.exec(
        QStringLiteral("SELECT Kiv_Ref, Owning_Panel FROM tblKivCards WHERE Removed = 0 AND Kiv_Start = ?"), {Today});
    while (query.next())
        cards.insert(query.value(0).toLongLong(), query.value(1).toInt());
    return cards;
}


void write(ProjectDatabase &db, const QString &sql, const QVariantList &values)
{
    Transaction transaction(db);
    db.exec(sql, values);
    transaction.commit();
}

}  // namespace

class TestMultiUserRefresh : public QObject {
    Q_OBJECT
private slots:
    void eachChangeShowsAtTheNextRefresh();
    void busyWritersLoseNothing();
    void serverBoardShowsAChangeWithoutATick();
};

// On a server another user's commit is announced: the board shows it at
// once, long before its 30-second timer would tick, and a burst of commits
// reloads it once.
void TestMultiUserRefresh::serverBoardShowsAChangeWithoutATick()
{
    KIVCARDS_REQUIRE_TEST_SERVER();
    Station station(TestProject::Backend::Server);
    QVERIFY(station.loaded);
    const int reloadsBefore = station.reloads;
    ProjectDatabase marion(station.project.path());

    QElapsedTimer sinceCommit;
    const qint64 first = commitTodayCard(marion, 2, QStringLiteral("Marion's first"));
    sinceCommit.start();
    QTRY_COMPARE_WITH_TIMEOUT(station.shown(), (QMap<qint64, int>{{first, 2}}), 2000);
    qInfo("shown %lld ms after the commit", sinceCommit.elapsed());
    QCOMPARE(station.control->tickCount(), 0);
    QCOMPARE(station.reloads, reloadsBefore + 1);

    QList<qint64> burst;
    for (int i = 0; i < 5; ++i)
        burst << commitTodayCard(marion, 3, QStringLiteral("Burst %1").arg(i));
    QTRY_COMPARE_WITH_TIMEOUT(station.shown().size(), 6, 2000);
    QTest::qWait(300);
    QCOMPARE(station.reloads, reloadsBefore + 2);
}

void TestMultiUserRefresh::eachChangeShowsAtTheNextRefresh()
{
    Station station;
    QVERIFY(station.loaded);
    QVERIFY(station.timer.isActive());
    QVERIFY(station.shown().isEmpty());
    ProjectDatabase marion(station.project.path());

    const qint64 first = commitTodayCard(marion, 2, QStringLiteral("Marion's first"));
    QVERIFY(station.shown().isEmpty());  // not before the refresh
    station.control->tick();
    QCOMPARE(station.shown(), (QMap<qint64, int>{{first, 2}}));

    write(marion, QStringLiteral("UPDATE tblKivCards SET Owning_Panel = 5 WHERE Kiv_Ref = ?"), {first});
    station.control->tick();
    QCOMPARE(station.shown(), (QMap<qint64, int>{{first, 5}}));

    const qint64 second = commitTodayCard(marion, 3, QStringLiteral("Marion's second"));
    write(marion, QStringLiteral("DELETE FROM tblKivCards WHERE Kiv_Ref = ?"), {first});
    station.control->tick();
    QCOMPARE(station.shown(), (QMap<qint64, int>{{second, 3}}));

    write(marion, QStringLiteral("UPDATE tblKivCards SET Removed = 1 WHERE Kiv_Ref = ?"), {second});
    station.control->tick();
    QVERIFY(station.shown().isEmpty());

    // Nothing new: the ticks leave the board alone.
    const int reloads = station.reloads;
    station.control->tick();
    station.control->tick();
    QCOMPARE(station.reloads, reloads);

    // This user's own card, saved and shown by the explicit refresh, stays
    // through the ticks that follow.
    const qint64 own = commitTodayCard(station.project.db(), 1, QStringLiteral("mine"));
    station.control->refreshBoard();
    station.control->tick();
    QCOMPARE(station.shown(), (QMap<qint64, int>{{own, 1}}));
    QVERIFY(station.project.dialogs.messages.isEmpty());
}

void TestMultiUserRefresh::busyWritersLoseNothing()
{
    Station station;
    QVERIFY(station.loaded);
    const QString path = station.project.path();

    // Marion works in her own thread on her own connection.
    QStringList writerErrors;
    QMutex errorsLock;
    QAtomicInt done = 0;
    // The two users take turns loosely: Marion never runs more than a few
    // changes ahead of this board's refreshes, however busy the machine.
    QAtomicInt rounds = 0;
    QList<qint64> marionsCards;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        ProjectDatabase marion(path);
        QList<qint64> live;
        for (int i = 0; i < 60; ++i) {
            for (int waited = 0; rounds.loadAcquire() < i / 2 && waited < 5000; ++waited)
                QThread::msleep(1);
            try {
                const qint64 ref = commitTodayCard(marion, 1 + i % 8, QStringLiteral("M%1").arg(i));
                marionsCards << ref;
                live << ref;
                if (i % 3 == 2)
                    write(marion, QStringLiteral("UPDATE tblKivCards SET Owning_Panel = ? WHERE Kiv_Ref = ?"),
                          {8 - i % 8, live.first()});
                if (i % 5 == 4)
                    write(marion, QStringLiteral("DELETE FROM tblKivCards WHERE Kiv_Ref = ?"), {live.takeLast()});
            } catch (const KivError &error) {
                const QMutexLocker locker(&errorsLock);
                writerErrors << error.description();
            }
            QThread::msleep(2);
        }
        done = 1;
    }));
    writer->start();

    // Meanwhile this user's board keeps refreshing, and this user saves cards too.
    QList<qint64> ownCards;
    int round = 0;
    while (!done.loadAcquire()) {
        station.control->tick();
        rounds.storeRelease(++round);
        if (round % 4 == 0 && ownCards.size() < 16)
            ownCards << commitTodayCard(station.project.db(), 1 + ownCards.size() % 8, QStringLiteral("T%1").arg(round));
        QApplication::processEvents();
    }
    QVERIFY(writer->wait(60000));
    QVERIFY2(writerErrors.isEmpty(), qPrintable(writerErrors.join(QStringLiteral("; "))));
    QCOMPARE(marionsCards.size(), 60);
    QVERIFY(!ownCards.isEmpty());
    // The board reloaded while Marion was writing, not only at the end.
    QVERIFY(station.control->timedReloads() > 1);

    // The next refresh shows exactly what the file holds: Marion's 48 cards
    // that were not deleted and every card of this user.
    station.control->tick();
    ProjectDatabase reader(path);
    const QMap<qint64, int> expected = stored(reader);
    QCOMPARE(expected.size(), 60 - 12 + ownCards.size());
    for (qint64 ref : ownCards)
        QVERIFY(expected.contains(ref));
    QCOMPARE(station.shown(), expected);
    QVERIFY(station.project.dialogs.messages.isEmpty());
    QVERIFY(!station.project.document().boardBusy);
}

KIVCARDS_TEST_MAIN(TestMultiUserRefresh)
#include "tst_multiuserrefresh.moc"
