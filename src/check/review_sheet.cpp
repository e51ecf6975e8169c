// Laying out and drawing the review sheet.
#include "check/review_sheet.h"

#include "check/check_words.h"
#include "imaging/resample.h"

#include <algorithm>
#include <string_view>

namespace tessarine::check {

namespace {

constexpr int kLabelPixels = 13;
constexpr int kMargin = 16;
constexpr int kTilePadding = 8; // ground around the icon
constexpr int kTileGap = 4; // between a place's tiles on the grounds
constexpr int kCellGap = 20; // between the scales of a place
constexpr int kRowGap = 16; // between places
// Text wider than this is cut, and lines below the places beyond kMaxFooterLines are counted instead: the
// sheet stays a picture to look at, whatever the icon holds.
constexpr int kMaxTextWidth = 1600;
constexpr std::size_t kMaxFooterLines = 40;
constexpr imaging::Rgb kPaper { 255, 255, 255 };
constexpr imaging::Rgb kInk { 32, 32, 32 };

void fill(imaging::Image& image, int x, int y, int width, int height, imaging::Rgb color)
{
    for (int row = std::max(y, 0); row < std::min(y + height, image.height()); ++row)
        for (int column = std::max(x, 0); column < std::min(x + width, image.width()); ++column) {
            std::uint8_t* pixel = image.row(row) + static_cast<std::size_t>(column) * 4;
            pixel[0] = color.b;
            pixel[1] = color.g;
            pixel[2] = color.r;
            pixel[3] = 255;
        }
}

// source composited over what image holds, its top left at (x, y).
void drawOver(imaging::Image& image, const imaging::Image& source, int x, int y)
{
    for (int row = 0; row < source.height(); ++row) {
        const int py = y + row;
        if (py < 0 || py >= image.height())
            continue;
        for (int column = 0; column < source.width(); ++column) {
            const int px = x + column;
            if (px < 0 || px >= image.width())
                continue;
            const std::uint8_t* top = source.row(row) + static_cast<std::size_t>(column) * 4;
            std::uint8_t* below = image.row(py) + static_cast<std::size_t>(px) * 4;
            const unsigned alpha = top[3];
            for (int c = 0; c < 3; ++c)
                below[c] = static_cast<std::uint8_t>((top[c] * alpha + below[c] * (255 - alpha) + 127) / 255);
        }
    }
}

// What a place shows: the frame itself when it is exact, else the frame fitted into the size.
imaging::ScaleResult drawnIcon(const imaging::Image& frame, const check::PlaceUse& use)
{
    if (use.choice.fit == check::FrameFit::Exact)
        return frame;
    return imaging::scaleToFit(frame, use.size, use.size);
}

// text, cut with "..." to at most kMaxTextWidth pixels.
std::string fitted(const imaging::Font& font, const std::string& text)
{
    // No glyph is narrower than half a pixel, so a longer text is measured only this far.
    const std::string_view head = std::string_view(text).substr(0, 2 * kMaxTextWidth);
    if (head.size() == text.size() && font.textWidth(text) <= kMaxTextWidth)
        return text;
    // The longest prefix that fits with the ellipsis: widths grow with length.
    std::size_t low = 0;
    std::size_t high = head.size();
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (font.textWidth(text.substr(0, middle) + "...") <= kMaxTextWidth)
            low = middle;
        else
            high = middle - 1;
    }
    while (low > 0 && (static_cast<unsigned char>(text[low]) & 0xC0) == 0x80)
        --low; // not inside a character
    return text.substr(0, low) + "...";
}

// The lines as the sheet shows them: each fitted, and those beyond kMaxFooterLines counted in one.
std::vector<std::string> shownLines(const imaging::Font& font, std::span<const std::string> lines)
{
    std::vector<std::string> shown;
    for (const std::string& line : lines) {
        if (shown.size() == kMaxFooterLines) {
            shown.push_back("and " + std::to_string(lines.size() - kMaxFooterLines) + " more");
            break;
        }
        shown.push_back(fitted(font, line));
    }
    return shown;
}

struct Cell {
    check::PlaceUse use;
    std::string label;
    std::string drawing;
    int x = 0;
    int width = 0;
};

struct Row {
    std::vector<Cell> cells;
    int y = 0;
    int tileSide = 0; // the largest tile of the row
    int width = 0;
};

} // namespace

std::optional<imaging::Font> loadSheetFont()
{
    return imaging::Font::fromFile(TESSARINE_LABEL_FONT, kLabelPixels);
}

const SheetTile* ReviewSheet::tileAt(int x, int y) const
{
    for (const SheetTile& tile : tiles)
        if (x >= tile.x && y >= tile.y && x < tile.x + tile.width && y < tile.y + tile.height)
            return &tile;
    return nullptr;
}

ReviewSheetResult drawReviewSheet(std::span<const imaging::Image* const> frames,
    std::span<const imaging::Rgb> grounds, std::span<const std::string> headerLines,
    std::span<const std::string> footerLines, const imaging::Font& font)
{
    const std::vector<std::string> header = shownLines(font, headerLines);
    const std::vector<std::string> footer = shownLines(font, footerLines);
    std::vector<imaging::PixelSize> sizes;
    for (const imaging::Image* frame : frames)
        sizes.push_back({ frame->width(), frame->height() });
    const int line = font.lineHeight();
    const int groundCount = std::max(static_cast<int>(grounds.size()), 1);

    // Lay out: one row per place, its scales side by side; a cell is its tiles above two label lines.
    std::vector<Row> rows;
    int y = kMargin + static_cast<int>(header.size()) * line + (header.empty() ? 0 : kRowGap);
    int width = 0;
    for (const check::PlaceUse& use : check::windowsUses(sizes)) {
        if (use.scale == 0) {
            if (!rows.empty())
                y += rows.back().tileSide + 2 * line + kRowGap;
            rows.push_back({ {}, y, 0, kMargin });
        }
        Row& row = rows.back();
        const int tileSide = use.size + 2 * kTilePadding;
        Cell cell { use, useLabel(use, sizes), useDrawing(use), row.width, 0 };
        cell.width = std::max({ groundCount * tileSide + (groundCount - 1) * kTileGap,
            font.textWidth(cell.label), font.textWidth(cell.drawing) });
        row.width += cell.width + kCellGap;
        row.tileSide = std::max(row.tileSide, tileSide);
        row.cells.push_back(std::move(cell));
        width = std::max(width, row.width - kCellGap + kMargin);
    }
    if (!rows.empty())
        y += rows.back().tileSide + 2 * line + kRowGap;
    for (const std::string& text : header)
        width = std::max(width, font.textWidth(text) + 2 * kMargin);
    for (const std::string& text : footer)
        width = std::max(width, font.textWidth(text) + 2 * kMargin);
    const int height = y + static_cast<int>(footer.size()) * line + kMargin;

    ReviewSheet sheet;
    sheet.picture = imaging::Image(std::max(width, 1), std::max(height, 1));
    fill(sheet.picture, 0, 0, sheet.picture.width(), sheet.picture.height(), kPaper);
    int textY = kMargin + font.ascent();
    for (const std::string& text : header) {
        font.draw(sheet.picture, kMargin, textY, text, kInk);
        textY += line;
    }
    for (const Row& row : rows)
        for (const Cell& cell : row.cells) {
            const imaging::ScaleResult drawn
                = drawnIcon(*frames[static_cast<std::size_t>(cell.use.choice.frame)], cell.use);
            if (!drawn)
                return drawn.failure();
            const imaging::Image& icon = drawn.value();
            const int tileSide = cell.use.size + 2 * kTilePadding;
            for (int g = 0; g < static_cast<int>(grounds.size()); ++g) {
                SheetTile tile { cell.use, g, cell.x + g * (tileSide + kTileGap), row.y, tileSide, tileSide,
                    0, 0 };
                tile.iconX = tile.x + kTilePadding;
                tile.iconY = tile.y + kTilePadding;
                fill(sheet.picture, tile.x, tile.y, tile.width, tile.height,
                    grounds[static_cast<std::size_t>(g)]);
                // An exact frame that is not square sits centred in its square, as scaleToFit centres.
                drawOver(sheet.picture, icon, tile.iconX + (cell.use.size - icon.width()) / 2,
                    tile.iconY + (cell.use.size - icon.height()) / 2);
                sheet.tiles.push_back(tile);
            }
            const int labelY = row.y + row.tileSide + font.ascent() + 2;
            font.draw(sheet.picture, cell.x, labelY, cell.label, kInk);
            font.draw(sheet.picture, cell.x, labelY + line, cell.drawing, kInk);
        }
    textY = y + font.ascent();
    for (const std::string& text : footer) {
        font.draw(sheet.picture, kMargin, textY, text, kInk);
        textY += line;
    }
    return sheet;
}

} // namespace tessarine::check
