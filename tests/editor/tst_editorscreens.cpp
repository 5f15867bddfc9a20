// The card editor opened over a main window that fills screens of several
// sizes, or a part of one: it always lies inside the screen's available area,
// and on a screen too small for it, it scrolls.
#include "support/testmain.h"
#include "board/boardgeometry.h"
#include "editor/cardeditor.h"
#include "editor/editorplacement.h"
#include "store/orgsettings.h"
#include "support/testproject.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

struct ScreenSize {
    const char *name;
    QSize size;
};

// Side by side, left to right. The last one is smaller than the editor.
const ScreenSize Screens[] = {{"800x600", {800, 600}},     {"1024x768", {1024, 768}}, {"1600x1000", {1600, 1000}},
                              {"1920x1080", {1920, 1080}}, {"640x400", {640, 400}}};

// The offscreen platform's configuration with those screens.
QByteArray screenConfiguration()
{
    QJsonArray screens;
    // x adds up the widths so the screens sit edge to edge along y = 0: 800x600 at x 0, 1024x768
    // at 800, 1600x1000 at 1824, 1920x1080 at 3424 and 640x400 at 5344.
    int x = 0;
    for (const ScreenSize &screen : Screens) {
        // Every screen gets the same logicalDpi and dpr, so the screens differ only in size and
        // position.
        screens.append(QJsonObject{{"name", QString::fromLatin1(screen.name)},
                                   {"x", x},
                                   {"y", 0},
                                   {"width", screen.size.width()},
                                   {"height", screen.size.height()},
                                   {"logicalDpi", 96},
                                   {"dpr", 1}});
        x += screen.size.width();
    }
    // With windowFrameMargins off, a window's frame adds no margin, which lets the test compare
    // frameGeometry with rectangles built from the card's size.
    return QJsonDocument(QJsonObject{{"windowFrameMargins", false}, {"screens", screens}}).toJson();
}

// Linear search over the application's screens; it returns nullptr when no screen has that name,
// and each caller checks the result with a QVERIFY.
QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

}  // namespace

class TestEditorScreens : public QObject {
    Q_OBJECT
private slots:
    void screensAreThere();
    void editorStaysOnTheScreen_data();
    void editorStaysOnTheScreen();
};

// Checks that the platform read the configuration: each listed screen exists, and its available
// area is its whole configured size, which the other test relies on.
void TestEditorScreens::screensAreThere()
{
    for (const ScreenSize &screen : Screens) {
        QScreen *found = screenNamed(QString::fromLatin1(screen.name));
        QVERIFY2(found, screen.name);
        QCOMPARE(found->availableGeometry().size(), screen.size);
    }
}

void TestEditorScreens::editorStaysOnTheScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QRect>("frame");  // the main window, from the screen's top-left; empty: all of it
    QTest::addColumn<bool>("centredFits");  // the card centred over the main window lies on the screen
    // Centred over an 800 x 600 main window the card ends 14 pixels below the screen.
    QTest::newRow("800x600") << QStringLiteral("800x600") << QRect() << false;
    QTest::newRow("1024x768") << QStringLiteral("1024x768") << QRect() << true;
    QTest::newRow("1600x1000") << QStringLiteral("1600x1000") << QRect() << true;
    QTest::newRow("1920x1080") << QStringLiteral("1920x1080") << QRect() << true;
    QTest::newRow("640x400") << QStringLiteral("640x400") << QRect() << false;
    // The frame covers x 900 to 1899 and y 500 to 1199, so the main window itself runs past the
    // bottom of the 1080-high screen.
    QTest::newRow("bottom right of 1920x1080") << QStringLiteral("1920x1080") << QRect(900, 500, 1000, 700) << false;
    // The frame covers x -200 to 299 and y -150 to 249, so the main window starts above and to the
    // left of the screen.
    QTest::newRow("top left of 1024x768") << QStringLiteral("1024x768") << QRect(-200, -150, 500, 400) << false;
}

void TestEditorScreens::editorStaysOnTheScreen()
{
    QFETCH(QString, screen);
    QFETCH(QRect, frame);
    QFETCH(bool, centredFits);
    QScreen *target = screenNamed(screen);
    QVERIFY(target);
    // available is in global coordinates; for 1024x768 its top-left is (800, 0).
    const QRect available = target->availableGeometry();

    TestProject project;
    OrgSettingsStore::loadInto(project.db(), project.session().settings);
    project.session().localeLanguage = QStringLiteral("ENG");
    const qint32 ref = qint32(project.addCard({{"Owning_Panel", 2}, {"Kiv_Start", "2030-06-12"}}));

    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMDIMain"));
    window.setScreen(target);
    // A frame is shifted from screen-relative to global coordinates; on 1024x768, QRect(-200,
    // -150, 500, 400) becomes QRect(600, -150, 500, 400).
    window.setGeometry(frame.isEmpty() ? available : frame.translated(available.topLeft()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList headings;
    for (int panel = 1; panel <= 8; ++panel)
        headings << QStringLiteral("Panel %1").arg(panel);
    QPointer<CardEditor> editor =
        CardEditor::openCard(project.context(), &window, {QDate(2030, 6, 12), headings}, ref, {});
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));

    // The expected place is computed again here: the window's size in twips at the editor's scale,
    // centred by EditorPlacement, then turned back into pixels and mapped to global coordinates.
    const TwipScale scale = TwipScale::forDevice(*editor);
    const QSize inner(int(scale.toTwipsX(window.width())), int(scale.toTwipsY(window.height())));
    const EditorPlacement placement = EditorPlacement::centredIn(inner);
    const QSize card = scale.toPixels(placement.bounds().size());
    const QRect centred(window.mapToGlobal(scale.toPixels(QPointF(placement.bounds().topLeft()))), card);
    // Checks the data column itself, so a row whose centredFits no longer matches the geometry
    // fails here.
    QCOMPARE(available.contains(centred), centredFits);
    // Only when the centred card fits must the editor sit exactly there; otherwise it is only
    // required to lie on the screen.
    if (centredFits)
        QCOMPARE(editor->frameGeometry(), centred);
    QVERIFY2(available.contains(editor->frameGeometry()),
             qPrintable(QStringLiteral("editor %1,%2 %3x%4 on a screen at %5,%6 %7x%8")
                            .arg(editor->frameGeometry().x()).arg(editor->frameGeometry().y())
                            .arg(editor->frameGeometry().width()).arg(editor->frameGeometry().height())
                            .arg(available.x()).arg(available.y()).arg(available.width()).arg(available.height())));

    auto *scroller = editor->findChild<QScrollArea *>(QStringLiteral("scrCard"));
    // A scroll area is expected only when the card is larger than the available area in at least
    // one direction.
    if (available.height() >= card.height() && available.width() >= card.width()) {
        // Room enough: the card keeps its size and shape, without scroll bars.
        QCOMPARE(editor->size(), card);
        QVERIFY(!scroller);
    } else {
        // The card scrolls; every control can still be brought into sight.
        QVERIFY(scroller);
        // At least one side of the editor must be clamped to the screen's available size.
        QVERIFY(editor->height() == available.height() || editor->width() == available.width());
        QCOMPARE(scroller->widget()->size(), card);
        // The screen is wide enough for the card and its vertical bar.
        QCOMPARE(editor->width(), card.width() + scroller->verticalScrollBar()->width());
        QVERIFY(!scroller->horizontalScrollBar()->isVisible());
        for (const char *name : {"txtKiv20", "txtMemo", "btnDone", "btnExit"}) {
            auto *control = editor->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(control, name);
            // The control's rectangle in the card's coordinates, which ensureVisible works in.
            const QRect onCard(control->mapTo(scroller->widget(), QPoint(0, 0)), control->size());
            // Margins of half the size plus one around the centre ask for the whole control to be
            // shown; the extra pixel covers odd sizes that halve downwards.
            scroller->ensureVisible(onCard.center().x(), onCard.center().y(), onCard.width() / 2 + 1,
                                    onCard.height() / 2 + 1);
            const QRect shown(control->mapTo(scroller->viewport(), QPoint(0, 0)), control->size());
            QVERIFY2(scroller->viewport()->rect().contains(shown),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in a view %6x%7")
                                    .arg(QString::fromLatin1(name)).arg(shown.x()).arg(shown.y())
                                    .arg(shown.width()).arg(shown.height())
                                    .arg(scroller->viewport()->width()).arg(scroller->viewport()->height())));
        }
    }
    editor->close();
    // If the editor deleted itself on close, the QPointer is null by now, and deleting a null
    // pointer does nothing.
    delete editor.data();
}

// Writes the screen configuration to a temporary file and builds QApplication on the offscreen
// platform with it, because the platform is chosen when the application object is made, before any
// test runs.
int editorScreensMain(int argc, char *argv[])
{
    // The screens come from the offscreen platform's configuration file.
    QTemporaryDir folder;
    const QString configuration = folder.filePath(QStringLiteral("screens.json"));
    QFile file(configuration);
    // Failing to create the folder, open the file or write to it ends the run with exit code 1
    // before any QApplication exists.
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(screenConfiguration()) < 0)
        return 1;
    file.close();
    QByteArray platform = "offscreen:configfile=" + configuration.toLocal8Bit();
    // The platform switch goes only into this copy for QApplication; qExec gets the original argc
    // and argv, so QtTest's own argument parsing never sees it.
    std::vector<char *> appArguments(argv, argv + argc);
    char platformSwitch[] = "-platform";
    appArguments.push_back(platformSwitch);
    appArguments.push_back(platform.data());
    // The count leaves out the trailing nullptr, which keeps the array null-terminated as argv is;
    // QApplication keeps a reference to the count and the array, so both stay alive until app is
    // destroyed.
    int appCount = int(appArguments.size());
    appArguments.push_back(nullptr);
    QApplication app(appCount, appArguments.data());
    TestEditorScreens test;
    return QTest::qExec(&test, argc, argv);
}

KIVCARDS_TEST_OWN_MAIN(editorScreensMain)

#include "tst_editorscreens.moc"
