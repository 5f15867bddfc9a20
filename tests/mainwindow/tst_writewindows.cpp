// No window shows while the program holds the project's write lock: the real
// Qt dialogs refuse one asked for inside a write transaction, and the board's
// Load builds an older project's word index without a window.
#include "support/testmain.h"
#include "common/qtdialogs.h"
#include "mainwindow/boardwindow.h"
#include "support/testproject.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace {

// Notes every widget shown while db holds a write transaction: windows (which
// must never show then) and child widgets (which may).
class ShownInsideWrite : public QObject {
public:
    explicit ShownInsideWrite(const ProjectDatabase &db) : m_db(db) { qApp->installEventFilter(this); }
    ~ShownInsideWrite() override { qApp->removeEventFilter(this); }

    QStringList windows;
    QStringList children;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && m_db.inWriteTransaction()) {
            if (auto *widget = qobject_cast<QWidget *>(watched)) {
                const QString name = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                                     + widget->objectName();
                (widget->isWindow() ? windows : children) << name;
            }
        }
        return false;
    }

private:
    const ProjectDatabase &m_db;
};

// Closes the first message box that shows, answering Ok.
void closeTheNextBox()
{
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
}

}  // namespace

class TestWriteWindows : public QObject {
    Q_OBJECT

private slots:
    void qtDialogsRefuseInsideAWrite_data();
    void qtDialogsRefuseInsideAWrite();
};

void TestWriteWindows::qtDialogsRefuseInsideAWrite_data()
{
    QTest::addColumn<QString>("window");
    for (const char *window : {"message", "open file", "save file", "colour", "text"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

namespace {

void ask(Dialogs &dialogs, const QString &window)
{
    if (window == QStringLiteral("message"))
        dialogs.message(QStringLiteral("Title"), QStringLiteral("Text"));
    else if (window == QStringLiteral("open file"))
        dialogs.openFile({QStringLiteral("Open a Project"), {}, {}});
    else if (window == QStringLiteral("save file"))
        dialogs.saveFile({QStringLiteral("Save As"), {}, {}});
    else if (window == QStringLiteral("colour"))
        dialogs.chooseColour(QStringLiteral("Card Colour"), 0);
    else
        dialogs.inputText(QStringLiteral("Panel"), QStringLiteral("Name"), {});
}

}  // namespace

void TestWriteWindows::qtDialogsRefuseInsideAWrite()
{
    QFETCH(QString, window);
    TestProject project;
    QtDialogs dialogs;
    dialogs.refuseWhile([&project] { return project.db().inWriteTransaction(); });
    ShownInsideWrite shown(project.db());

    {
        Transaction transaction(project.db());
        project.db().exec(QStringLiteral("UPDATE tblOrg SET System_name = 'half written'"));
        try {
            ask(dialogs, window);
            QFAIL("a window was allowed inside a write transaction");
        } catch (const KivError &error) {
            QCOMPARE(error.number(), ErrorNumber::DialogCancelled);
            QVERIFY(error.description().startsWith(QtDialogs::InsideWriteText));
        }
    }
    QVERIFY(shown.windows.isEmpty());
    QVERIFY(project.db().scalar(QStringLiteral("SELECT System_name FROM tblOrg")).toString()
            != QStringLiteral("half written"));

    // Outside a transaction the box shows as ever.
    if (QTest::currentDataTag() == QByteArray("message")) {
        closeTheNextBox();
        QCOMPARE(static_cast<Dialogs &>(dialogs).message(QStringLiteral("Title"), QStringLiteral("Text")), DialogAnswer::Ok);
    }
}

KIVCARDS_TEST_MAIN(TestWriteWindows)
#include "tst_writewindows.moc"
