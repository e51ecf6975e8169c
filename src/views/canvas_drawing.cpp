// Drawing steps both canvases share.
#include "views/canvas_drawing.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>

namespace tessarine::views {

namespace {

constexpr float kPixelLimit = 1 << 28;

} // namespace

int toPixel(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::nearbyint(std::clamp(value, -kPixelLimit, kPixelLimit)));
}

QImage wrapPicture(const imaging::Image& picture)
{
    if (picture.isNull())
        return {};
    // Format_ARGB32 is B, G, R, A in memory on little-endian machines: the picture's own layout.
    return QImage(picture.pixels().data(), picture.width(), picture.height(),
        static_cast<qsizetype>(picture.stride()), QImage::Format_ARGB32);
}

void outlineBox(QPainter& painter, const QRect& box, const QColor& color)
{
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const int x = box.left();
    const int y = box.top();
    const int w = box.width();
    const int h = box.height();
    painter.fillRect(QRect(x, y, w, 1), color);
    if (h > 1)
        painter.fillRect(QRect(x, y + h - 1, w, 1), color);
    if (h > 2) {
        painter.fillRect(QRect(x, y + 1, 1, h - 2), color);
        if (w > 1)
            painter.fillRect(QRect(x + w - 1, y + 1, 1, h - 2), color);
    }
}

void paintFocusFrame(QPainter& painter, const QRect& box, const QColor& color)
{
    const QBrush dots(color, Qt::Dense4Pattern);
    painter.save();
    painter.setBrushOrigin(0, 0);
    painter.fillRect(QRect(box.left(), box.top(), box.width(), 1), dots);
    painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), dots);
    painter.fillRect(QRect(box.left(), box.top() + 1, 1, box.height() - 2), dots);
    painter.fillRect(QRect(box.right(), box.top() + 1, 1, box.height() - 2), dots);
    painter.restore();
}

void drawTextFromTop(QPainter& painter, QPoint topLeft, const QString& text)
{
    painter.drawText(QPoint(topLeft.x(), topLeft.y() + painter.fontMetrics().ascent()), text);
}

int textWidth(const QPainter& painter, const QString& text)
{
    return painter.fontMetrics().horizontalAdvance(text);
}

} // namespace tessarine::views
