// Draws the move icons shipped beside the program (Icons/*.ico): the
// pictures a user can choose as the pointer while a card is dragged.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <tuple>

namespace {

// Every icon is Size by Size pixels, and all the coordinates below are in those pixels.
constexpr int Size = 32;

// A T-card: a head with a narrower body below it.
void drawTCard(QPainter &painter, const QRectF &area, const QColor &colour)
{
    // The head is the top 30% of the area and the body is the middle half of its width. For the
    // tray's card (6, 2, 20 by 24) the head ends at y 9.2 and the body runs from x 11 to 21.
    QPainterPath card;
    const qreal w = area.width();
    const qreal h = area.height();
    card.moveTo(area.left(), area.top());
    card.lineTo(area.right(), area.top());
    card.lineTo(area.right(), area.top() + h * 0.3);
    card.lineTo(area.left() + w * 0.75, area.top() + h * 0.3);
    card.lineTo(area.left() + w * 0.75, area.bottom());
    card.lineTo(area.left() + w * 0.25, area.bottom());
    card.lineTo(area.left() + w * 0.25, area.top() + h * 0.3);
    card.lineTo(area.left(), area.top() + h * 0.3);
    card.closeSubpath();
    // Pen and brush are set here, so every card gets a black outline whatever was set before.
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(colour);
    painter.drawPath(card);
}

void drawTray(QPainter &painter)
{
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    painter.setBrush(QColor(200, 200, 200));
    // The tray is drawn before the card and overlaps the card's lower part, so the card stands in
    // front of it.
    painter.drawRect(QRectF(2, 20, 28, 10));
    drawTCard(painter, QRectF(6, 2, 20, 24), QColor(222, 49, 99));
}

void drawCard(QPainter &painter) { drawTCard(painter, QRectF(3, 2, 26, 28), QColor(255, 255, 160)); }

void drawArrows(QPainter &painter)
{
    // Round caps give the cross and the arrow barbs rounded ends.
    painter.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(4, 16), QPointF(28, 16));
    painter.drawLine(QPointF(16, 4), QPointF(16, 28));
    // Each tuple holds a tip and its two barb ends, and each barb is drawn as a stroke from the
    // tip; the four tips are the ends of the cross.
    for (const auto &[tip, a, b] : {std::tuple{QPointF(4, 16), QPointF(9, 11), QPointF(9, 21)},
                                    std::tuple{QPointF(28, 16), QPointF(23, 11), QPointF(23, 21)},
                                    std::tuple{QPointF(16, 4), QPointF(11, 9), QPointF(21, 9)},
                                    std::tuple{QPointF(16, 28), QPointF(11, 23), QPointF(21, 23)}}) {
        painter.drawLine(tip, a);
        painter.drawLine(tip, b);
    }
}

void drawStack(QPainter &painter)
{
    // The blue card is drawn first, so the green one, lower and further left, lies in front of it.
    drawTCard(painter, QRectF(10, 2, 20, 24), QColor(160, 200, 255));
    drawTCard(painter, QRectF(2, 6, 20, 24), QColor(160, 255, 160));
}

bool writeIcon(const QString &path, const std::function<void(QPainter &)> &draw)
{
    QImage image(Size, Size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    // Writing .ico needs Qt's ico image plugin; when the write fails, the writer's error is
    // printed.
    QImageWriter writer(path, "ico");
    if (!writer.write(image)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivcards-make-icons FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    // The && chain stops at the first failure, so no later icon is written.
    const bool written = writeIcon(folder.filePath(QStringLiteral("kivtray.ico")), drawTray)
                         && writeIcon(folder.filePath(QStringLiteral("kivcard.ico")), drawCard)
                         && writeIcon(folder.filePath(QStringLiteral("arrows.ico")), drawArrows)
                         && writeIcon(folder.filePath(QStringLiteral("stack.ico")), drawStack);
    return written ? 0 : 1;
}
