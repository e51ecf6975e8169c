// Painting the preview: the selected frame zoomed and centred on a checkerboard, with its sizes.
#pragma once

#include "frames/frame.h"
#include "views/look.h"

#include <QRect>
#include <QSize>

#include <optional>

class QPainter;

namespace tessarine::views {

struct PreviewState {
    const frames::Frame* frame = nullptr; // the selected frame; nullptr paints the empty canvas
    float zoomOffset = 0.0f; // percent above 100
};

// Where a width x height frame lands on a canvas at a zoom. The shown size is kept as 32-bit floats;
// every rectangle is already rounded to pixels (halves to even).
struct PreviewGeometry {
    float shownWidth = 0.0f;
    float shownHeight = 0.0f;
    QRect frame; // backing and picture: the shown size, centred on the canvas
    QRect outline; // one pixel outside the frame all round
    int widthLabelTop = 0; // 15 px above the frame
    int heightLabelLeft = 0; // 15 px left of the frame
};

PreviewGeometry previewGeometry(QSize canvas, int width, int height, float zoomOffset);

// The source pixel that canvas point at shows for a width x height frame, as paintPreview maps it;
// nullopt outside the picture.
std::optional<QPoint> previewSourcePixel(QSize canvas, int width, int height, float zoomOffset, QPoint at);
// The same mapping continued beyond the picture's edges, for drags that leave it.
QPoint previewSourcePoint(QSize canvas, int width, int height, float zoomOffset, QPoint at);

// Paints the whole canvas (0, 0, size) from state; look gives the border colour and the label font.
// A zoomed picture is scaled by nearest neighbour: displayed pixel i shows the source pixel under its
// centre, (i + 0.5) * source / displayed, the first of two when the centre falls on their boundary.
// Only the part of it inside the canvas is ever read or scaled.
void paintPreview(QPainter& painter, QSize size, const PreviewState& state, const Look& look);

} // namespace tessarine::views
