// The review sheet: every place and scale drawn as Windows would draw the icon there, on taskbar grounds.
#pragma once

#include "check/windows_use.h"
#include "imaging/image.h"
#include "imaging/resample.h"
#include "imaging/text.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessarine::check {

// The font the sheet's labels are set in (Liberation Sans).
std::optional<imaging::Font> loadSheetFont();

// One place at one scale on one ground: where its tile lies in the sheet.
struct SheetTile {
    check::PlaceUse use;
    int ground = 0; // position in the grounds given
    int x = 0; // the tile, the ground around the drawn icon
    int y = 0;
    int width = 0;
    int height = 0;
    int iconX = 0; // the use.size x use.size square the icon is drawn into
    int iconY = 0;
};

struct ReviewSheet {
    imaging::Image picture; // opaque
    std::vector<SheetTile> tiles;

    // The tile at a point of the picture, or nullptr.
    const SheetTile* tileAt(int x, int y) const;
};

// Draws frames where Windows shows them, each place and scale labelled and then drawn once on each ground:
// the frame used composited over the ground, exactly its pixels when no scaling is needed, otherwise
// scaled with the program's resampler. header lines go above, footer lines below; a line too wide is cut
// and lines beyond a few dozen are counted in one, so the sheet's size is bounded. A picture of only the
// header and footer when frames is empty. A frame that cannot be scaled fails the whole sheet.
using ReviewSheetResult = imaging::Result<ReviewSheet, imaging::ScaleError>;
ReviewSheetResult drawReviewSheet(std::span<const imaging::Image* const> frames,
    std::span<const imaging::Rgb> grounds, std::span<const std::string> header,
    std::span<const std::string> footer, const imaging::Font& font);

} // namespace tessarine::check
