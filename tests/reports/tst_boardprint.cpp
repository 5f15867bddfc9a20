// "Print Panels": the fit-to-page arithmetic, and the board window painted
// off-screen by the board's own painter into a real PDF page; the same
// picture without a window (the command line's board report).
#include "support/testmain.h"
#include "board/boardcanvas.h"
#include "board/boardlayout.h"
#include "board/boardpainter.h"
#include "board/boardview.h"
#include "reports/printpanels.h"
#include "reportsupport.h"
#include "store/orgsettings.h"
#include "store/userview.h"
#include "support/testproject.h"

#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

#include <cmath>

namespace {

// Builds a card whose panel is its button divided by 100, so 101 lands on panel 1 and 201 on panel
// 2; the tests later find each card again by button and caption.
PlacedCard card(int button, int top, const QString &caption)
{
    PlacedCard c;
    c.button = button;
    c.panel = button / 100;
    c.top = top;
    c.colour = 0x80FFFF;
    c.caption = caption;
    return c;
}

// A real board window of the given size on a project of eight panels.
class Board {
public:
    // The steps run in order: rename panel 1, load settings, build the layout from them, fill it
    // with cards, then size and show the window; ready records whether the window was exposed, and
    // every test checks it before touching the view.
    explicit Board(QSize size)
    {
        // Gives panel 1 the heading "Smith", which boardPrintsFittedAndCentred looks for among the
        // PDF's words.
        project.db().exec(QStringLiteral("UPDATE tblPanel SET Display_name = 'Smith' WHERE Panel = 1"));
        const OrgSettings settings = OrgSettingsStore::loadInto(project.db(), project.session().settings);
        BoardLayout layout = BoardLayout::build(settings, project.session(), project.document(), ReloadRequest{});
        layout.title = QStringLiteral("Works Board");
        view.setLayout(layout);
        BoardContents contents;
        contents.cards << card(101, 700, QStringLiteral("Acme")) << card(201, 700, QStringLiteral("Brown"));
        view.setContents(contents);
        // The size is set before show, so the viewport, and with it the area the print tests take,
        // matches the row's window size from the first paint.
        view.resize(size);
        view.show();
        ready = QTest::qWaitForWindowExposed(&view);
    }

    // Declared before view, so the project is built before the window and destroyed after it.
    TestProject project;
    BoardView view;
    bool ready = false;
};

}  // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows that its
// partner reads with QFETCH.
class TestBoardPrint : public QObject {
    Q_OBJECT

private slots:
    void fitToPage_data();
    void fitToPage();
    void orientationByShape_data();
    void orientationByShape();
    void boardPrintsFittedAndCentred_data();
    void boardPrintsFittedAndCentred();
    void printPanelsThroughThePrinterDialog();
    void cancelledPrinterDialogPrintsNothing();
    void withoutAWindowTheBoardIsWhatAFreshWindowShows_data();
    void withoutAWindowTheBoardIsWhatAFreshWindowShows();
};

void TestBoardPrint::fitToPage_data()
{
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QRectF>("expected");
    // Picture ratio 2 exceeds page ratio 1, so the width fills: scale 1000/2000 = 0.5 gives
    // 1000x500, top (1000 - 500)/2 = 250.
    QTest::newRow("wider than the page: full width, centred down") << QSizeF(2000, 1000) << QSizeF(1000, 1000)
                                                                   << QRectF(0, 250, 1000, 500);
    QTest::newRow("taller than the page: full height, centred across") << QSizeF(1000, 2000) << QSizeF(1000, 1000)
                                                                       << QRectF(250, 0, 500, 1000);
    QTest::newRow("equal ratio: width branch, offsets 0") << QSizeF(500, 250) << QSizeF(1000, 500)
                                                          << QRectF(0, 0, 1000, 500);
    // Scale 800/300 gives 800x800 on the portrait page, leaving (1000 - 800)/2 = 100 above.
    QTest::newRow("square on a portrait page") << QSizeF(300, 300) << QSizeF(800, 1000) << QRectF(0, 100, 800, 800);
    // Width ratio 1500/10 = 150 is below height ratio 1000/5 = 200, so the width fills: 1500x750,
    // top (1000 - 750)/2 = 125.
    QTest::newRow("small picture is scaled up") << QSizeF(10, 5) << QSizeF(1500, 1000) << QRectF(0, 125, 1500, 750);
}

void TestBoardPrint::fitToPage()
{
    QFETCH(QSizeF, picture);
    QFETCH(QSizeF, page);
    QFETCH(QRectF, expected);
    QCOMPARE(PrintFit::fit(picture, page), expected);
}

void TestBoardPrint::orientationByShape_data()
{
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<int>("orientation");
    QTest::newRow("wide") << QSizeF(1200, 800) << int(QPageLayout::Landscape);
    QTest::newRow("tall") << QSizeF(800, 1200) << int(QPageLayout::Portrait);
    // A square picture gets Portrait: only a strictly wider one turns the page.
    QTest::newRow("square") << QSizeF(800, 800) << int(QPageLayout::Portrait);
}

void TestBoardPrint::orientationByShape()
{
    QFETCH(QSizeF, picture);
    QFETCH(int, orientation);
    QCOMPARE(int(PrintFit::orientationFor(picture)), orientation);
}

void TestBoardPrint::boardPrintsFittedAndCentred_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("wide window: landscape") << QSize(1200, 700) << true;
    QTest::newRow("tall window: portrait") << QSize(700, 1000) << false;
}

void TestBoardPrint::boardPrintsFittedAndCentred()
{
    QFETCH(QSize, window);
    QFETCH(bool, landscape);
    Board board(window);
    QVERIFY(board.ready);
    // What the window shows of the board: within the viewport and the surface.
    const QRect area = BoardPrint::visibleArea(board.view);
    QVERIFY(!area.isEmpty());
    QVERIFY(board.view.canvas()->rect().contains(area));
    QVERIFY(area.width() <= board.view.viewport()->width() && area.height() <= board.view.viewport()->height());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("board.pdf"));
    constexpr double Margin = 18;  // points
    {
        QPdfWriter writer(path);
        writer.setResolution(600);
        // 18 points is a quarter inch on every side; the expected target below takes the same
        // margins off the sheet.
        writer.setPageMargins(QMarginsF(Margin, Margin, Margin, Margin), QPageLayout::Point);
        BoardPrint::paint(board.view.canvas()->painter(), area, writer);
    }
    QCOMPARE(Pdf::pageCount(path), 1);
    const QSizeF sheet = Pdf::pageSize(path);
    QCOMPARE(sheet.width() > sheet.height(), landscape);

    // Where the picture lands, in points, and where a card's caption is.
    const QSizeF printable(sheet.width() - 2 * Margin, sheet.height() - 2 * Margin);
    // Fitting into the printable size and shifting by the margin gives the picture's place in
    // points from the page's top-left, the same frame as the word boxes from pdftotext -bbox.
    const QRectF target = PrintFit::fit(QSizeF(area.size()), printable).translated(Margin, Margin);
    // Fitting keeps the aspect ratio, so one factor of points per canvas pixel serves both axes.
    const double scale = target.width() / area.width();
    const QList<Pdf::Word> words = Pdf::words(path);
    for (const auto &[button, caption] : {std::pair{101, QStringLiteral("Acme")}, std::pair{201, QStringLiteral("Brown")}}) {
        // Card rectangles are in canvas coordinates; subtracting the area's top-left makes them
        // relative to the printed picture.
        const QRect cardRect = board.view.canvas()->cardRect(button).translated(-area.topLeft());
        const QRectF onPaper(target.left() + cardRect.left() * scale, target.top() + cardRect.top() * scale,
                             cardRect.width() * scale, cardRect.height() * scale);
        const auto word = Pdf::word(words, caption);
        QVERIFY2(word, qPrintable(caption));
        // One point of slack on each side absorbs rounding between pixels, points and the text
        // boxes poppler reports.
        QVERIFY2(onPaper.adjusted(-1, -1, 1, 1).contains(word->box),
                 qPrintable(QStringLiteral("%1: %2,%3 %4x%5 not inside %6,%7 %8x%9")
                                .arg(caption).arg(word->box.left()).arg(word->box.top()).arg(word->box.width())
                                .arg(word->box.height()).arg(onPaper.left()).arg(onPaper.top()).arg(onPaper.width())
                                .arg(onPaper.height())));
    }
    // Besides the cards, the panel heading set in Board must also reach the page as text.
    QVERIFY(Pdf::word(words, QStringLiteral("Smith")));  // a panel heading
    // Centred: equal space on both sides of the axis that does not fill.
    if (landscape)
        QCOMPARE(qRound(target.left() - Margin), qRound(sheet.width() - Margin - target.right()));
    else
        QCOMPARE(qRound(target.top() - Margin), qRound(sheet.height() - Margin - target.bottom()));
}

void TestBoardPrint::printPanelsThroughThePrinterDialog()
{
    Board board(QSize(1100, 700));
    QVERIFY(board.ready);
    FilePrintDialogs printDialogs;
    // With no queued answers FilePrintDialogs accepts the printer dialog and points the printer at
    // a PDF file, so exactly one file and one dialog title are expected.
    QVERIFY(BoardPrint::print(board.view, printDialogs, board.project.dialogs));
    QCOMPARE(printDialogs.printerTitles, QStringList{QStringLiteral("Printer")});
    QCOMPARE(printDialogs.printed.size(), 1);
    const QString path = printDialogs.printed.first();
    QCOMPARE(Pdf::pageCount(path), 1);
    const QSizeF sheet = Pdf::pageSize(path);
    QVERIFY(sheet.width() > sheet.height());
    // A printer gets the board as an image at its own resolution: look at
    // the page: the yellow cards and the black title are on it.
    QProcess render;
    // With -singlefile pdftoppm writes the prefix plus ".png", so using the PDF's own path as
    // prefix yields path + ".png"; 40 dpi keeps the pixel scan small.
    render.start(Pdf::tool("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), path, path});
    QVERIFY(render.waitForFinished(60000));
    const QImage page(path + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    int yellow = 0;
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // A pixel counts as yellow when red and green are both above 230 and blue lies between
            // 100 and 160; dark means a grey level below 60.
            yellow += (c.red() > 230 && c.green() > 230 && c.blue() > 100 && c.blue() < 160) ? 1 : 0;
            dark += qGray(c.rgb()) < 60 ? 1 : 0;
        }
    QVERIFY2(yellow > 20, qPrintable(QString::number(yellow)));
    QVERIFY2(dark > 50, qPrintable(QString::number(dark)));
    // A successful print raises no message box.
    QVERIFY(board.project.dialogs.messages.isEmpty());
}

void TestBoardPrint::cancelledPrinterDialogPrintsNothing()
{
    Board board(QSize(800, 600));
    QVERIFY(board.ready);
    FilePrintDialogs printDialogs;
    // One false in the queue makes choosePrinter refuse, so print returns false without creating a
    // file and reports the abandonment in a single message.
    printDialogs.printerAnswers.push_back(false);
    QVERIFY(!BoardPrint::print(board.view, printDialogs, board.project.dialogs));
    QVERIFY(printDialogs.printed.isEmpty());
    QCOMPARE(board.project.dialogs.messages.size(), 1);
    QCOMPARE(board.project.dialogs.last().title, QStringLiteral("Abandon Print Panels"));
    QCOMPARE(board.project.dialogs.last().text, QStringLiteral("Printing Request Abandoned"));
}

void TestBoardPrint::withoutAWindowTheBoardIsWhatAFreshWindowShows_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("wide") << QSize(1280, 800);
    // At 500x400 the window is smaller than the board, so the shown area is a cut of the surface.
    QTest::newRow("small: the surface is cut") << QSize(500, 400);
}

void TestBoardPrint::withoutAWindowTheBoardIsWhatAFreshWindowShows()
{
    QFETCH(QSize, window);
    Board board(window);
    QVERIFY(board.ready);
    BoardCanvas &canvas = *board.view.canvas();

    // A painter with no window, given the same layout and contents as the canvas, must arrange the
    // board just as the window did.
    BoardPainter painter;
    painter.setLayout(canvas.boardLayout());
    painter.setContents(canvas.contents());
    const TwipScale scale = painter.scale();
    // The window's pixel size is turned into twips through the painter's scale and rounded to
    // whole twips before arranging.
    painter.arrange(int(std::lround(scale.toTwipsX(window.width()))), int(std::lround(scale.toTwipsY(window.height()))));

    // A freshly shown window is not scrolled, so its visible area must equal the painter's
    // top-left area.
    QCOMPARE(BoardPrint::topLeftArea(painter), BoardPrint::visibleArea(board.view));
    QCOMPARE(painter.surfaceSize(), canvas.size());
    for (const int button : {101, 201})
        QCOMPARE(painter.cardRect(button), canvas.cardRect(button));
    for (const int panel : {1, 8})
        QCOMPARE(painter.panelRect(panel), canvas.panelRect(panel));

    // Painted the same: the window's picture and the painter's of the area shown.
    const QRect area = BoardPrint::topLeftArea(painter);
    const QImage shown = canvas.grab(area).toImage();
    // The image takes the grabbed picture's format so the two can be compared pixel for pixel with
    // ==.
    QImage alone(area.size(), shown.format());
    {
        // Translating by the area's negative top-left puts the area's corner at the image origin;
        // the painter ends when the block closes, before the image is read.
        QPainter onImage(&alone);
        onImage.translate(-area.topLeft());
        painter.paint(onImage, area);
    }
    QCOMPARE(alone.size(), shown.size());
    QVERIFY(alone == shown);
}

KIVCARDS_TEST_MAIN(TestBoardPrint)
#include "tst_boardprint.moc"
