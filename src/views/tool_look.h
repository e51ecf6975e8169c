// How the painting tools look: their tool bar images, their cursors over the preview, the colour swatches.
#pragma once

#include "views/paint_tools.h"

#include <QCursor>
#include <QIcon>

namespace tessarine::views {

// A 16 x 16 image of the tool, for its action.
QIcon toolIcon(Tool tool);

// The pointer over the preview while tool is active; each painting tool's hot spot is the point that
// touches the pixel.
QCursor toolCursor(Tool tool);

// Two arrows, for swapping the colours.
QIcon swapIcon();

// A colour swatch of size: the colour over a small checkerboard, so its alpha shows.
QIcon swatchIcon(const QColor& color, QSize size);

} // namespace tessarine::views
