// Drawing steps both canvases share: pixel rounding, one-pixel outlines, text placed by its top edge.
#pragma once

#include "imaging/image.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class QColor;
class QPainter;
class QString;

namespace tessarine::views {

// A float coordinate or size as a pixel: the nearest integer, halves to even. Values beyond any
// canvas are clamped so the conversion stays defined.
int toPixel(float value);

// The picture's pixels as a QImage (BGRA in memory, straight alpha), sharing them without a copy.
// Valid while picture lives and is not resized.
QImage wrapPicture(const imaging::Image& picture);

// Outlines box one pixel wide along its inner edge (pixels box.left() to box.right()), each pixel
// blended once, corners included.
void outlineBox(QPainter& painter, const QRect& box, const QColor& color);

// The dotted focus frame: every other pixel of a one-pixel frame along box's inner edge, in color.
void paintFocusFrame(QPainter& painter, const QRect& box, const QColor& color);

// Draws text in the painter's font and pen with the top of its line cell at topLeft.
void drawTextFromTop(QPainter& painter, QPoint topLeft, const QString& text);

// The width of text in the painter's font, as the toolkit measures it.
int textWidth(const QPainter& painter, const QString& text);

} // namespace tessarine::views
