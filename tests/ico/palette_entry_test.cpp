// Palette entries (8, 4 and 1 bpp): how they are made, and that other readers see the pixels we meant.
#include "codecs/decode_image_file.h"
#include "codecs/icon_file_reader.h"
#include "ico/icon_file_writer.h"
#include "ico_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace tessarine::ico {
namespace {

namespace fs = std::filesystem;
using test::patternedImage;
using test::run;

// The pixels the entry stands for, as B, G, R, A rows top-down: the colour of its index where the mask is
// clear, transparent black where it is set.
imaging::Image pixelsOf(const IconImage& icon)
{
    imaging::Image image(icon.width, icon.height);
    const auto width = static_cast<std::size_t>(icon.width);
    const std::size_t colourRow = (width * static_cast<std::size_t>(icon.bitsPerPixel) + 31) / 32 * 4;
    const std::size_t maskRow = (width + 31) / 32 * 4;
    for (int y = 0; y < icon.height; ++y) {
        const auto fileRow = static_cast<std::size_t>(icon.height - 1 - y);
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.row(y) + x * 4;
            if (icon.maskBits[fileRow * maskRow + x / 8] & (0x80u >> (x % 8)))
                continue;
            const std::size_t bit = x * static_cast<std::size_t>(icon.bitsPerPixel);
            const std::uint8_t byte = icon.colourBits[fileRow * colourRow + bit / 8];
            const auto shift = 8 - icon.bitsPerPixel - static_cast<int>(bit % 8);
            const auto index = static_cast<std::size_t>((byte >> shift) & ((1 << icon.bitsPerPixel) - 1));
            const auto colour = index < icon.colourTable.size() ? icon.colourTable[index]
                                                                : std::array<std::uint8_t, 4> {};
            p[0] = colour[0];
            p[1] = colour[1];
            p[2] = colour[2];
            p[3] = 255;
        }
    }
    return image;
}

struct Depth {
    int bitsPerPixel;
    bool standardColours;
};

TEST(PaletteEntry, HidesWhatIsBelowHalfAlphaOverBlackAndKeepsItsTableWithinTheDepth)
{
    const imaging::Image art = patternedImage(20, 12);
    for (const Depth depth : { Depth { 8, false }, Depth { 4, false }, Depth { 4, true }, Depth { 1, false } }) {
        SCOPED_TRACE(depth.bitsPerPixel);
        const IconSlot icon = makePaletteIcon(art, { depth.bitsPerPixel, false, depth.standardColours });
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->bitsPerPixel, depth.bitsPerPixel);
        EXPECT_LE(icon->colourTable.size(), std::size_t { 1 } << depth.bitsPerPixel);
        if (depth.standardColours) {
            EXPECT_EQ(icon->colourTable[7], (std::array<std::uint8_t, 4> { 192, 192, 192, 0 }));
        }
        const imaging::Image shown = pixelsOf(*icon);
        for (std::size_t i = 0; i < art.pixels().size(); i += 4) {
            const bool visible = art.pixels()[i + 3] >= 128;
            ASSERT_EQ(shown.pixels()[i + 3], visible ? 255 : 0) << "pixel " << i / 4;
            // Under the mask the colour is black, so the screen shows through unchanged.
            if (!visible) {
                ASSERT_EQ(shown.pixels()[i] | shown.pixels()[i + 1] | shown.pixels()[i + 2], 0);
            }
        }
        // The layout takes it as it is.
        EXPECT_EQ(layoutIconFile(std::vector<IconSlot> { icon }).value().size(),
            6 + 16 + bitmapEntryBytes(20, 12, depth.bitsPerPixel));
    }
    EXPECT_FALSE(makePaletteIcon(art, { 24, false, false }));
    EXPECT_FALSE(makePaletteIcon(imaging::Image(), { 8, false, false }));
}

// Writes each entry's pixels as raw R, G, B, A to folder/<width>x<height>.rgba (Pillow sorts the entries).
constexpr const char* kDumpEntries = R"(
import sys
from PIL import Image
icon = Image.open(sys.argv[1])
for i in range(len(icon.ico.entry)):
    frame = icon.ico.frame(i).convert('RGBA')
    open('%s/%dx%d.rgba' % ((sys.argv[2],) + frame.size), 'wb').write(frame.tobytes())
)";

std::vector<std::uint8_t> rgbaOf(const imaging::Image& image)
{
    std::vector<std::uint8_t> out(image.pixels().begin(), image.pixels().end());
    for (std::size_t i = 0; i < out.size(); i += 4)
        std::swap(out[i], out[i + 2]);
    return out;
}

// Our reader, Pillow and icotool see the same pixels in 8-, 4- and 1-bit entries, small and dithered.
TEST(PaletteEntry, OtherReadersSeeThePixelsWeMeant)
{
    const std::vector<IconSlot> slots { makePaletteIcon(patternedImage(16, 16), { 8, false, false }),
        makePaletteIcon(patternedImage(32, 32), { 4, false, false }),
        makePaletteIcon(patternedImage(24, 24), { 4, false, true }),
        makePaletteIcon(patternedImage(48, 48), { 8, true, false }),
        makePaletteIcon(patternedImage(33, 7), { 1, false, false }) };
    const fs::path folder = fs::temp_directory_path() / ("tessarine-palette-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "palette.ico";
    ASSERT_EQ(imagesWritten(writeIconFile(slots, file)), 5);
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes { std::istreambuf_iterator<char>(in), {} };
    const auto data = std::as_bytes(std::span(bytes));
    const auto directory = codecs::readIconDirectory(data);
    ASSERT_TRUE(directory.ok());

    const bool havePillow = std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
    const bool haveIcotool = std::system("command -v icotool >/dev/null 2>&1") == 0;
    if (havePillow) {
        std::ofstream(folder / "dump.py") << kDumpEntries;
        EXPECT_EQ(run("/usr/bin/python3 '" + (folder / "dump.py").string() + "' '" + file.string() + "' '"
                      + folder.string() + "'"),
            "");
    }
    if (haveIcotool) {
        EXPECT_EQ(run("icotool -x -o '" + folder.string() + "' '" + file.string() + "'"), "");
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(i);
        const imaging::Image meant = pixelsOf(*slots[i]);
        const auto ours = codecs::decodeIconEntry(data, directory.entries()[i], { 4096, 4096 });
        ASSERT_TRUE(ours.ok());
        EXPECT_TRUE(ours.image() == meant);
        if (havePillow) {
            const std::string size = std::to_string(meant.width()) + "x" + std::to_string(meant.height());
            std::ifstream dumped(folder / (size + ".rgba"), std::ios::binary);
            const std::vector<std::uint8_t> theirs { std::istreambuf_iterator<char>(dumped), {} };
            EXPECT_TRUE(theirs == rgbaOf(meant)) << "Pillow";
        }
        if (haveIcotool) {
            const fs::path png = folder
                / ("palette_" + std::to_string(i + 1) + "_" + std::to_string(meant.width()) + "x"
                    + std::to_string(meant.height()) + "x" + std::to_string(slots[i]->bitsPerPixel) + ".png");
            const auto extracted = codecs::decodeImageFile(png, { 4096, 4096 });
            ASSERT_TRUE(extracted.ok()) << png;
            // icotool keeps the colour under the mask, which is black here anyway.
            EXPECT_TRUE(extracted.image() == meant) << "icotool";
        }
    }
    fs::remove_all(folder);
    if (!havePillow || !haveIcotool)
        GTEST_SKIP() << "Pillow or icotool is not installed (scripts/install-deps installs them)";
}

} // namespace
} // namespace tessarine::ico
