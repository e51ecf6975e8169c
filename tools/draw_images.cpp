// Draws the program's toolbar and menu images and the application icon sizes; the PNGs it writes are
// committed. Usage: tessarine-draw-images <resources folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

namespace {

using Draw = std::function<void(QPainter&)>;

// Clears the pixels before painting, since a new QImage starts uninitialised, so whatever a draw
// function leaves untouched stays transparent in the PNG. Antialiasing is switched on here for all
// pictures, and the draw functions rely on it.
QImage render(int width, int height, const Draw& draw)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

const QColor kOutline(70, 70, 78);

// A sheet with its top right corner folded, inside x0..x1, y0..y1 (pixel centres at +0.5).
void drawSheet(QPainter& p, qreal x0, qreal y0, qreal x1, qreal y1)
{
    // The fold is a fixed 4 px and does not scale with the sheet. For drawNew's sheet the cut runs
    // from (9.5, 0.5) to (13.5, 4.5).
    const qreal fold = 4;
    QPainterPath sheet;
    sheet.moveTo(x0, y0);
    sheet.lineTo(x1 - fold, y0);
    sheet.lineTo(x1, y0 + fold);
    sheet.lineTo(x1, y1);
    sheet.lineTo(x0, y1);
    sheet.closeSubpath();
    QLinearGradient paper(x0, y0, x1, y1);
    paper.setColorAt(0, QColor(255, 255, 255));
    paper.setColorAt(1, QColor(222, 228, 236));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(paper);
    p.drawPath(sheet);
    // Left open on purpose: the fill closes the triangle by itself, while the pen draws just the
    // two inner edges. The slanted edge already has its outline from the sheet.
    QPainterPath corner;
    corner.moveTo(x1 - fold, y0);
    corner.lineTo(x1 - fold, y0 + fold);
    corner.lineTo(x1, y0 + fold);
    p.setBrush(QColor(200, 206, 216));
    p.drawPath(corner);
}

// Coordinates ending in .5 put a 1 px outline exactly on whole pixels, so the edges stay crisp
// under antialiasing. Here the outline takes columns 2 to 13 and rows 0 to 15, the full height of
// the picture.
void drawNew(QPainter& p)
{
    drawSheet(p, 2.5, 0.5, 13.5, 15.5);
}

void drawFolder(QPainter& p)
{
    // Back of the folder with its tab.
    QPainterPath back;
    back.moveTo(0.5, 2.5);
    back.lineTo(5.5, 2.5);
    back.lineTo(7, 4.5);
    back.lineTo(13.5, 4.5);
    back.lineTo(13.5, 13.5);
    back.lineTo(0.5, 13.5);
    back.closeSubpath();
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(222, 170, 40));
    p.drawPath(back);
    // Front flap, opened towards the viewer.
    QPainterPath front;
    front.moveTo(2.5, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(13.5, 13.5);
    front.lineTo(0.5, 13.5);
    front.closeSubpath();
    QLinearGradient flap(0, 7, 0, 14);
    flap.setColorAt(0, QColor(255, 224, 110));
    flap.setColorAt(1, QColor(245, 190, 50));
    // The pen set for the back is still active, so both parts share one outline colour.
    p.setBrush(flap);
    p.drawPath(front);
}

void drawAdd(QPainter& p)
{
    drawFolder(p);
    // A green plus over the lower right corner, with a dark rim so it reads on the folder.
    const QPolygonF plus({ { 10, 7 }, { 13, 7 }, { 13, 10 }, { 16, 10 }, { 16, 13 }, { 13, 13 }, { 13, 16 },
        { 10, 16 }, { 10, 13 }, { 7, 13 }, { 7, 10 }, { 10, 10 } });
    p.setPen(QPen(QColor(20, 100, 30), 1));
    p.setBrush(QColor(60, 190, 70));
    // The corners are given on whole numbers, and the half pixel shift moves them to pixel centres
    // for the 1 px rim. The plus then spans 6.5 to 15.5, and its rim ends flush with the picture's
    // right and bottom edges.
    p.drawPolygon(plus.translated(-0.5, -0.5));
}

// Shared by drawSave and drawSaveAs, whose pictures differ only in the label colour.
void drawFloppy(QPainter& p, const QColor& label)
{
    QPainterPath body;
    body.moveTo(1.5, 1.5);
    body.lineTo(12.5, 1.5);
    body.lineTo(14.5, 3.5);
    body.lineTo(14.5, 14.5);
    body.lineTo(1.5, 14.5);
    body.closeSubpath();
    QLinearGradient plastic(0, 0, 16, 16);
    plastic.setColorAt(0, QColor(80, 110, 190));
    plastic.setColorAt(1, QColor(35, 55, 120));
    p.setPen(QPen(QColor(20, 30, 70), 1));
    p.setBrush(plastic);
    p.drawPath(body);
    // Metal shutter at the top.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 205, 212));
    // Without a pen, whole-number edges fill whole pixels: this one covers columns 4 to 10 and
    // rows 2 to 5. Pen lines need the .5 positions instead, as the label's two lines do.
    p.drawRect(QRectF(4, 2, 7, 4));
    p.setBrush(QColor(60, 70, 90));
    p.drawRect(QRectF(8, 3, 2, 2));
    // Label at the bottom.
    p.setBrush(label);
    p.drawRect(QRectF(3, 8, 10, 6));
    // Translucent black darkens whatever label colour lies beneath, so the lines suit both the
    // white and the orange label.
    p.setPen(QPen(QColor(0, 0, 0, 70), 1));
    p.drawLine(QPointF(4, 10.5), QPointF(12, 10.5));
    p.drawLine(QPointF(4, 12.5), QPointF(12, 12.5));
}

void drawSave(QPainter& p)
{
    drawFloppy(p, QColor(250, 250, 250));
}

void drawSaveAs(QPainter& p)
{
    drawFloppy(p, QColor(250, 170, 60));
}

void drawDelete(QPainter& p)
{
    QLinearGradient tile(0, 0, 0, 16);
    tile.setColorAt(0, QColor(30, 120, 125));
    tile.setColorAt(1, QColor(10, 75, 80));
    p.setPen(QPen(QColor(5, 50, 55), 1));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
}

void drawAbout(QPainter& p)
{
    // The bright point lies up and left of the disc's centre at (8, 8), which makes the disc look
    // lit from there.
    QRadialGradient disc(QPointF(6, 5), 10);
    disc.setColorAt(0, QColor(110, 160, 245));
    disc.setColorAt(1, QColor(25, 70, 180));
    p.setPen(QPen(QColor(15, 45, 130), 1));
    p.setBrush(disc);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    // The letter i: a dot and a stem.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The dot and the stem are both centred on x = 8: 6.75 + 2.5 / 2 and 6.9 + 2.2 / 2.
    p.drawEllipse(QRectF(6.75, 2.75, 2.5, 2.5));
    p.drawRoundedRect(QRectF(6.9, 6.5, 2.2, 6.5), 0.6, 0.6);
}

// The picture is 15 px high, not 16, so the sheet's bottom edge at 14.5 falls on its last row.
void drawReadme(QPainter& p)
{
    drawSheet(p, 1.5, 0.5, 12.5, 14.5);
    // A yellow question mark with a dark rim, over the sheet's lower right.
    QPainterPath mark;
    mark.moveTo(8, 7.5);
    mark.cubicTo(8, 3, 15, 3, 15, 6.5);
    mark.cubicTo(15, 9, 11.5, 9, 11.5, 11);
    // Turns the curve into a filled shape, so the mark can have a rim of its own. The stem's round
    // end reaches 11 + 1.1 = 12.1, just short of the dot that starts at 12.2.
    QPainterPathStroker stroker;
    stroker.setWidth(2.2);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath glyph = stroker.createStroke(mark);
    glyph.addEllipse(QRectF(10.3, 12.2, 2.4, 2.4));
    p.setPen(QPen(QColor(120, 85, 0), 1.2));
    // The order matters: the rim is drawn first, and the yellow fill then covers its inner half,
    // leaving about 0.6 px of dark edge outside the glyph.
    p.drawPath(glyph);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 30));
    p.drawPath(glyph.simplified());
}

// Ten corners alternate between the outer and inner radius, 36 degrees apart. The angle starts at
// -90 degrees, which is straight up because y grows downwards. With outer = 10 the first corner is
// 10 above the centre and the next lies 4.5 away, at about (2.6, -3.6).
QPolygonF star(QPointF centre, qreal outer)
{
    QPolygonF points;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return points;
}

// The logo tile at any size: glossy dark blue with three turquoise stars.
void drawLogo(QPainter& p, int size)
{
    // All measures are fractions of the size, so the design scales as a whole. At 128 the margin
    // is 4, the tile runs from 4 to 124 and the corner radius is 25.6.
    const qreal s = size;
    const qreal margin = s / 32.0;
    const QRectF tile(margin, margin, s - 2 * margin, s - 2 * margin);
    const qreal radius = s * 0.2;

    QLinearGradient blue(0, tile.top(), 0, tile.bottom());
    blue.setColorAt(0, QColor(40, 70, 150));
    blue.setColorAt(1, QColor(10, 22, 70));
    // The outline is s / 64 wide, 2 px at 128 and 0.5 px at 32. Sizes below 32 get none.
    p.setPen(size >= 32 ? QPen(QColor(5, 12, 45), s / 64.0) : Qt::NoPen);
    p.setBrush(blue);
    p.drawRoundedRect(tile, radius, radius);

    const QColor turquoise(64, 224, 208);
    const QColor deep(20, 170, 170);
    const auto drawStar = [&](QPointF centre, qreal outer) {
        QRadialGradient glow(centre, outer);
        glow.setColorAt(0, QColor(200, 255, 250));
        glow.setColorAt(0.5, turquoise);
        glow.setColorAt(1, deep);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawPolygon(star(centre, outer));
    };
    drawStar(QPointF(s * 0.40, s * 0.58), s * 0.27);
    drawStar(QPointF(s * 0.72, s * 0.30), s * 0.16);
    drawStar(QPointF(s * 0.74, s * 0.72), s * 0.12);

    // Gloss: a white sheen over the upper half, clipped to the tile.
    QPainterPath clip;
    // The sheen's path has square upper corners, so without this clip it would spill past the
    // tile's rounded ones.
    clip.addRoundedRect(tile, radius, radius);
    p.setClipPath(clip);
    QPainterPath sheen;
    sheen.moveTo(tile.left(), tile.top());
    sheen.lineTo(tile.right(), tile.top());
    sheen.lineTo(tile.right(), tile.top() + tile.height() * 0.32);
    // The lower edge sags between 32 % of the tile's height on the right and 42 % on the left. The
    // control point at 52 % only pulls the curve, which stays above the middle where the gradient
    // ends.
    sheen.quadTo(
        tile.center().x(), tile.top() + tile.height() * 0.52, tile.left(), tile.top() + tile.height() * 0.42);
    sheen.closeSubpath();
    QLinearGradient gloss(0, tile.top(), 0, tile.top() + tile.height() * 0.5);
    gloss.setColorAt(0, QColor(255, 255, 255, 110));
    gloss.setColorAt(1, QColor(255, 255, 255, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawPath(sheen);
    p.setClipping(false);
}

// Reports a failure and returns it instead of stopping, so main can carry on with the remaining
// images.
bool save(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Created before the argument check because Qt removes the options it recognises from argc and
    // argv. The check then counts what is left.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists, so the tool can be run again over its
    // earlier output.
    if (!root.mkpath(QStringLiteral("images")) || !root.mkpath(QStringLiteral("icons")))
        return 1;

    struct Picture {
        const char* name;
        int width;
        int height;
        // A plain function pointer is enough for pictures that need nothing but the painter.
        // drawLogo also takes a size, so it is wrapped in lambdas below.
        void (*draw)(QPainter&);
    };
    const Picture pictures[] = {
        { "new", 16, 16, drawNew },
        { "open", 16, 16, drawFolder },
        { "add", 16, 16, drawAdd },
        { "save", 16, 16, drawSave },
        { "save_as", 16, 16, drawSaveAs },
        { "delete", 16, 16, drawDelete },
        { "about", 16, 16, drawAbout },
        { "readme", 16, 15, drawReadme },
    };
    // Combined with &=, which always evaluates its right side: after one failed write the other
    // images are still drawn and saved, and the exit code is 1.
    bool ok = true;
    for (const Picture& picture : pictures)
        ok &= save(render(picture.width, picture.height, picture.draw),
            root.filePath(QStringLiteral("images/%1.png").arg(QLatin1String(picture.name))));
    ok &= save(render(128, 128, [](QPainter& p) { drawLogo(p, 128); }),
        root.filePath(QStringLiteral("images/logo.png")));
    for (const int size : { 16, 24, 32, 48, 64, 80, 128, 256 })
        ok &= save(render(size, size, [size](QPainter& p) { drawLogo(p, size); }),
            root.filePath(QStringLiteral("icons/tessarine-%1.png").arg(size)));
    return ok ? 0 : 1;
}
