// Painting the frame strip and finding the row under a point.
#pragma once

#include "frames/frame.h"
#include "views/look.h"

#include <QPoint>
#include <QSize>

#include <optional>

class QPainter;

namespace tessarine::views {

inline constexpr int kNoRow = -1;

// The strip's width before anything is imported, and beyond the largest frame's width afterwards.
inline constexpr int kInitialStripWidth = 155;
inline constexpr int kStripMargin = 40;

// The strip's width for frames: the largest-area frame's width plus the margin; the initial width for none.
int stripWidthFor(const frames::FrameList& frames);

struct StripState {
    const frames::FrameList* frames = nullptr;
    std::optional<int> selectedFrame;
    int hoverRow = kNoRow; // the row under the pointer, for repaints the strip's own events cause
    // The repaint of a click that changed the selection decides each row's look before that row's
    // click is handled: rows up to clickedRow still show selectedBeforeClick as the selected one.
    int clickedRow = kNoRow;
    std::optional<int> selectedBeforeClick;
};

// Paints the whole canvas (0, 0, size) from state; look gives the colours and the label font.
void paintFrameStrip(QPainter& painter, QSize size, const StripState& state, const Look& look);

// The row whose hit zone (2 px round its thumbnail, bounds excluded) holds point, or kNoRow.
int frameStripRowAt(const frames::FrameList& frames, int canvasWidth, QPoint point);

} // namespace tessarine::views
