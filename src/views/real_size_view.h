// The frame at 100 % on a light and on a dark ground, in the preview's corner while a tool paints.
#pragma once

#include "imaging/image.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

namespace tessarine::views {

// Each ground shows at most this many pixels a side of the frame, fewer on a small canvas; a larger frame
// shows the part around the pixel last pointed at.
inline constexpr int kRealSizeMaxSide = 96;

// Where the two grounds and their margin lie on a canvas for a picture of size: at the bottom right (or
// left), light left of dark, within half the canvas either way; an empty rectangle on a canvas too small.
QRect realSizeViewRect(QSize canvas, QSize picture, bool onLeft = false);

// Paints the view into realSizeViewRect(canvas, picture's size, onLeft), showing the part of picture
// around focus (a source pixel).
void paintRealSizeView(
    QPainter& painter, QSize canvas, const imaging::Image& picture, QPoint focus, bool onLeft = false);

} // namespace tessarine::views
