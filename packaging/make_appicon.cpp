// Draws the program's icon, a cerise T-card in front of a planning board,
// as the scalable SVG and as PNG pictures of the hicolor sizes, from one
// list of shapes so that the sizes always show the same picture.
//
//   kivcards-make-appicon FOLDER
// writes FOLDER/hicolor/scalable/apps/kivcards.svg and
// FOLDER/hicolor/<N>x<N>/apps/kivcards.png.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cstdio>
#include <vector>

namespace {

constexpr int Grid = 64;  // the shapes' coordinates run from 0 to Grid
// The square pixel sizes rendered, each into its own NxN folder.
constexpr int Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// One drawable: a polygon when outline is non-empty, otherwise a rounded rectangle. The SVG writer
// and the painter choose by the same test, so both outputs draw the same shapes.
struct Shape {
    QPolygonF outline;  // a polygon; empty for a rounded rectangle
    QRectF rect;
    qreal radius = 0;
    QColor fill;
    QColor stroke;  // invalid: none
    // Given in grid units, so the PNG painter scales it along with the shapes.
    qreal strokeWidth = 0;
};

Shape box(const QRectF &rect, qreal radius, const QColor &fill)
{
    // The default QColor is invalid, so a box has no stroke.
    return {{}, rect, radius, fill, {}, 0};
}

// A T-card: a head the full width of area, head high, and a body half as
// wide below it.
Shape tCard(const QRectF &area, qreal head, const QColor &fill, const QColor &stroke, qreal strokeWidth)
{
    // For the front card (area 12..52 across, 27..56 down, head 12) the body runs from x 22 to 42
    // and the head ends at y 39.
    const qreal bodyLeft = area.left() + area.width() / 4;
    const qreal bodyRight = area.right() - area.width() / 4;
    const qreal neck = area.top() + head;
    // The points go clockwise from the top-left corner, around the head and then down and round
    // the body.
    const QPolygonF outline{{area.left(), area.top()}, {area.right(), area.top()}, {area.right(), neck},
                            {bodyRight, neck},         {bodyRight, area.bottom()}, {bodyLeft, area.bottom()},
                            {bodyLeft, neck},          {area.left(), neck}};
    return {outline, {}, 0, fill, stroke, strokeWidth};
}

std::vector<Shape> icon()
{
    const QColor edge(0x1f, 0x2d, 0x3a);
    const QColor writing(0xfa, 0xdc, 0xe5);
    // The board's background comes first, because shapes are drawn in list order and later ones
    // lie on top.
    std::vector<Shape> shapes{box({3, 5, 58, 54}, 6, QColor(0x34, 0x49, 0x5e))};
    // The board: two rows of cards in three slots, only their heads showing.
    const QColor rows[2][3] = {{QColor(0xff, 0xd5, 0x4f), QColor(0x81, 0xc7, 0x84), QColor(0x64, 0xb5, 0xf6)},
                               {QColor(0x64, 0xb5, 0xf6), QColor(0xff, 0xd5, 0x4f), QColor(0x81, 0xc7, 0x84)}};
    for (int row = 0; row < 2; ++row)
        for (int slot = 0; slot < 3; ++slot)
            shapes.push_back(tCard({8.0 + 17 * slot, 10.0 + 7 * row, 14, 9}, 5, rows[row][slot], edge, 0.75));
    // The card in front, with lines of writing on it.
    shapes.push_back(tCard({12, 27, 40, 29}, 12, QColor(0xde, 0x31, 0x63), QColor(0x8c, 0x1c, 0x3e), 1.5));
    // Two lines of writing across the head and three, one below the other, down the body.
    for (const QRectF &line : {QRectF(16, 30.5, 26, 2.5), QRectF(16, 34.5, 16, 2.5), QRectF(26, 43, 12, 2.5),
                               QRectF(26, 47, 12, 2.5), QRectF(26, 51, 8, 2.5)})
        shapes.push_back(box(line, 1.25, writing));
    return shapes;
}

// Six significant digits in 'g' form write 30.5 as "30.5" and 28 as "28", with no trailing zeros.
QString number(qreal value) { return QString::number(value, 'g', 6); }

QString svg(const std::vector<Shape> &shapes)
{
    // Width, height and viewBox are all Grid, so the shapes' coordinates are written unscaled.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\""
                                 " viewBox=\"0 0 %1 %1\">\n")
                      .arg(Grid);
    for (const Shape &shape : shapes) {
        // QColor::name gives the #rrggbb form.
        QString paint = QStringLiteral(" fill=\"%1\"").arg(shape.fill.name());
        if (shape.stroke.isValid())
            paint += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linejoin=\"round\"")
                         .arg(shape.stroke.name(), number(shape.strokeWidth));
        if (shape.outline.isEmpty()) {
            out += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"%6/>\n")
                       .arg(number(shape.rect.x()), number(shape.rect.y()), number(shape.rect.width()),
                            number(shape.rect.height()), number(shape.radius), paint);
        } else {
            QStringList points;
            for (const QPointF &point : shape.outline)
                points << number(point.x()) + QLatin1Char(',') + number(point.y());
            // The points come out as "x,y" pairs joined by spaces, for example "8,10 22,10 ...".
            out += QStringLiteral("  <polygon points=\"%1\"%2/>\n").arg(points.join(QLatin1Char(' ')), paint);
        }
    }
    return out + QStringLiteral("</svg>\n");
}

QImage png(const std::vector<Shape> &shapes, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps the corners outside the rounded board see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale maps grid units to pixels: at size 16 one unit is 0.25 pixel, at 256 it is 4.
    painter.scale(qreal(size) / Grid, qreal(size) / Grid);
    for (const Shape &shape : shapes) {
        painter.setBrush(shape.fill);
        // The round join matches the SVG's stroke-linejoin="round", so both outputs show the same
        // corners.
        painter.setPen(shape.stroke.isValid() ? QPen(shape.stroke, shape.strokeWidth, Qt::SolidLine, Qt::FlatCap,
                                                     Qt::RoundJoin)
                                              : QPen(Qt::NoPen));
        if (shape.outline.isEmpty())
            painter.drawRoundedRect(shape.rect, shape.radius, shape.radius);
        else
            painter.drawPolygon(shape.outline);
    }
    return image;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure, just like a failed open.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
    return false;
}

}  // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform is set whatever the environment says, since the program only paints
    // into images.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivcards-make-appicon FOLDER\n");
        return 2;
    }
    // The folder argument is decoded with the local 8-bit encoding.
    const QDir hicolor(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor"));
    const std::vector<Shape> shapes = icon();
    if (!writeFile(hicolor.filePath(QStringLiteral("scalable/apps/kivcards.svg")), svg(shapes).toUtf8()))
        return 1;
    for (const int size : Sizes) {
        const QString path = hicolor.filePath(QStringLiteral("%1x%1/apps/kivcards.png").arg(size));
        // Each size's folder is made before saving into it.
        QDir().mkpath(QFileInfo(path).path());
        if (!png(shapes, size).save(path, "PNG")) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
