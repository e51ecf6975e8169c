// The real-size view: two grounds, each with the frame's pixels copied one to one.
#include "views/real_size_view.h"

#include "views/canvas_drawing.h"

#include <QPainter>

#include <algorithm>

namespace tessarine::views {

namespace {

constexpr int kMargin = 6; // around each ground, inside the view's frame
constexpr int kEdge = 8; // from the canvas edge
const QColor kLightGround(255, 255, 255);
const QColor kDarkGround(32, 32, 32);
const QColor kViewFrame(128, 128, 128);

constexpr int kMinSide = 8; // below this the view is not worth the room it takes

// How much of a picture each ground shows: all of it while the view takes at most half the canvas
// either way, and never more than kRealSizeMaxSide a side.
QSize shownSize(QSize canvas, QSize picture)
{
    const int roomWide = (canvas.width() / 2 - kEdge - 3 * kMargin) / 2;
    const int roomHigh = canvas.height() / 2 - kEdge - 2 * kMargin;
    const int side = std::min(kRealSizeMaxSide, std::min(roomWide, roomHigh));
    if (side < kMinSide)
        return {};
    return { std::min(picture.width(), side), std::min(picture.height(), side) };
}

// The shown part of a picture, centred on focus as far as the picture allows.
QRect shownPart(QSize shown, QSize picture, QPoint focus)
{
    const int left = std::clamp(focus.x() - shown.width() / 2, 0, picture.width() - shown.width());
    const int top = std::clamp(focus.y() - shown.height() / 2, 0, picture.height() - shown.height());
    return { QPoint(left, top), shown };
}

} // namespace

QRect realSizeViewRect(QSize canvas, QSize picture, bool onLeft)
{
    const QSize shown = shownSize(canvas, picture);
    if (shown.isEmpty() || picture.isEmpty())
        return {};
    const QSize view(2 * shown.width() + 3 * kMargin, shown.height() + 2 * kMargin);
    const int left = onLeft ? kEdge : canvas.width() - kEdge - view.width();
    return { QPoint(left, canvas.height() - kEdge - view.height()), view };
}

void paintRealSizeView(
    QPainter& painter, QSize canvas, const imaging::Image& picture, QPoint focus, bool onLeft)
{
    const QSize pictureSize(picture.width(), picture.height());
    const QRect view = realSizeViewRect(canvas, pictureSize, onLeft);
    if (view.isEmpty())
        return;
    const QRect part = shownPart(shownSize(canvas, pictureSize), pictureSize, focus);
    const QImage image = wrapPicture(picture);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const int half = view.width() / 2;
    painter.fillRect(QRect(view.topLeft(), QSize(half, view.height())), kLightGround);
    painter.fillRect(QRect(view.left() + half, view.top(), view.width() - half, view.height()), kDarkGround);
    const QPoint light = view.topLeft() + QPoint(kMargin, kMargin);
    const QPoint dark = light + QPoint(part.width() + kMargin, 0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(light, image, part);
    painter.drawImage(dark, image, part);
    outlineBox(painter, view.adjusted(-1, -1, 1, 1), kViewFrame);
    painter.restore();
}

} // namespace tessarine::views
