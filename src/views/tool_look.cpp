// The tools' images and cursors, drawn here so that icon and cursor stay alike.
#include "views/tool_look.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tessarine::views {

namespace {

// Draws the tools' icons and cursors and the colour swatches in code, with no image files. A
// Drawing pairs a paint function with a hot spot; drawingOf picks the one for a tool, and iconOf
// and toolCursor both paint it through render at the sizes they need. Select has no Drawing there,
// so its icon falls back to drawArrow and its cursor to the platform's arrow. swatchIcon stands
// apart and paints its pixmap directly.
constexpr int kCursorSize = 32;

// Each drawing is made on a 16 x 16 grid, the hot spot of its cursor given in the same units.
struct Drawing {
    // Sets just its brushes: scale, antialiasing and the black outline pen come from render.
    void (*draw)(QPainter&);
    QPointF hotSpot;
};

void drawPencil(QPainter& p)
{
    p.setBrush(QColor(240, 190, 60));
    p.drawPolygon(
        QPolygonF({ QPointF(1, 15), QPointF(3, 10), QPointF(12, 1), QPointF(15, 4), QPointF(6, 13) }));
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF({ QPointF(1, 15), QPointF(2, 12), QPointF(4, 14) }));
}

void drawEraser(QPainter& p)
{
    p.setBrush(QColor(235, 130, 160));
    p.drawPolygon(
        QPolygonF({ QPointF(1, 11), QPointF(9, 3), QPointF(15, 9), QPointF(9, 15), QPointF(5, 15) }));
    // Painted over the lower left of the pink body, sharing its edge from (1, 11) to (5, 15); the
    // hot spot (3, 13) is the middle of that edge.
    p.setBrush(Qt::white);
    p.drawPolygon(
        QPolygonF({ QPointF(1, 11), QPointF(5, 7), QPointF(11, 13), QPointF(9, 15), QPointF(5, 15) }));
}

void drawPicker(QPainter& p)
{
    p.setBrush(QColor(120, 170, 230));
    p.drawPolygon(
        QPolygonF({ QPointF(1, 15), QPointF(2, 12), QPointF(9, 5), QPointF(11, 7), QPointF(4, 14) }));
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QRectF(9, 1, 6, 6));
    p.drawPolygon(QPolygonF({ QPointF(7, 5), QPointF(11, 9), QPointF(12, 8), QPointF(8, 4) }));
}

// A cross hair with a ring: the point a cursor clicks with.
void drawHotspot(QPainter& p)
{
    // No brush, so the picture stays visible through the ring around the hot spot.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4, 4, 8, 8));
    p.drawLine(QPointF(8, 1), QPointF(8, 15));
    p.drawLine(QPointF(1, 8), QPointF(15, 8));
}

void drawFill(QPainter& p)
{
    p.setBrush(QColor(200, 200, 210));
    p.drawPolygon(QPolygonF({ QPointF(2, 7), QPointF(8, 1), QPointF(14, 7), QPointF(8, 13) }));
    p.setBrush(QColor(40, 120, 220));
    QPainterPath drop;
    drop.moveTo(14, 7);
    // The two curves meet at (14.5, 15), the tip of the drop, which is also the fill cursor's hot
    // spot.
    drop.cubicTo(16, 10, 16, 14, 14.5, 15);
    drop.cubicTo(13, 14, 13, 10, 14, 7);
    p.drawPath(drop);
}

// The drawings are static because callers get a pointer to them; nullptr means the tool has no
// drawing and the caller must supply an arrow.
const Drawing* drawingOf(Tool tool)
{
    static const Drawing pencil { drawPencil, { 1, 15 } };
    static const Drawing eraser { drawEraser, { 3, 13 } };
    static const Drawing picker { drawPicker, { 1, 15 } };
    static const Drawing fill { drawFill, { 14.5, 15 } };
    static const Drawing hotspot { drawHotspot, { 8, 8 } };
    switch (tool) {
    case Tool::Pencil:
        return &pencil;
    case Tool::Eraser:
        return &eraser;
    case Tool::Picker:
        return &picker;
    case Tool::Fill:
        return &fill;
    case Tool::Hotspot:
        return &hotspot;
    case Tool::Select:
        break;
    }
    return nullptr;
}

QPixmap render(const Drawing& drawing, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 16.0, side / 16.0);
    // The pen width is in grid units, so it is divided by the scale: at side 32 it is 0.5, times 2
    // gives one pixel, as at side 16.
    painter.setPen(QPen(Qt::black, 16.0 / side));
    drawing.draw(painter);
    return pixmap;
}

QIcon iconOf(const Drawing& drawing)
{
    QIcon icon;
    // Each size is drawn afresh rather than scaled, which keeps the outline one pixel wide in
    // both.
    for (const int side : { 16, 32 })
        icon.addPixmap(render(drawing, side));
    return icon;
}

// The arrow, for Select: today's pointer.
void drawArrow(QPainter& p)
{
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({ QPointF(3, 1), QPointF(3, 13), QPointF(6, 10), QPointF(8, 15), QPointF(10, 14),
        QPointF(8, 9.5), QPointF(12, 9.5) }));
}

} // namespace

QIcon swapIcon()
{
    const Drawing arrows { [](QPainter& p) {
                              p.setBrush(Qt::NoBrush);
                              // Qt counts arc angles in sixteenths of a degree, counter-clockwise
                              // from three o'clock: this one runs from 20 to 160 degrees over the
                              // top, the next from 200 to 340 below.
                              p.drawArc(QRectF(3, 3, 10, 10), 20 * 16, 140 * 16);
                              p.drawArc(QRectF(3, 3, 10, 10), 200 * 16, 140 * 16);
                              p.setBrush(Qt::black);
                              p.drawPolygon(QPolygonF({ QPointF(1, 6), QPointF(5, 6), QPointF(3, 9) }));
                              p.drawPolygon(QPolygonF({ QPointF(11, 10), QPointF(15, 10), QPointF(13, 7) }));
                          },
        {} };
    return iconOf(arrows);
}

QIcon toolIcon(Tool tool)
{
    const Drawing* drawing = drawingOf(tool);
    const Drawing arrow { drawArrow, {} };
    return iconOf(drawing != nullptr ? *drawing : arrow);
}

QCursor toolCursor(Tool tool)
{
    const Drawing* drawing = drawingOf(tool);
    if (drawing == nullptr)
        return QCursor(Qt::ArrowCursor);
    const double scale = kCursorSize / 16.0;
    // Hot spots go from grid units to pixels and lose any fraction: the fill's (14.5, 15) becomes
    // (29, 30).
    return QCursor(render(*drawing, kCursorSize), static_cast<int>(drawing->hotSpot.x() * scale),
        static_cast<int>(drawing->hotSpot.y() * scale));
}

QIcon swatchIcon(const QColor& color, QSize size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    // A quarter of the height, so 16 gives cells of 4; the minimum of 2 also keeps the loops' step
    // from being 0 when the height is below 4.
    const int cell = std::max(size.height() / 4, 2);
    for (int y = 0; y < size.height(); y += cell)
        for (int x = 0; x < size.width(); x += cell)
            painter.fillRect(
                x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(153, 153, 153) : QColor(255, 255, 255));
    // Blended over the squares, so an opaque colour hides them and a translucent one lets them
    // through.
    painter.fillRect(pixmap.rect(), color);
    painter.setPen(QColor(0, 0, 0));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so without the
    // adjustment the right and bottom edges would fall outside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    painter.end();
    return QIcon(pixmap);
}

} // namespace tessarine::views
