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

// Turns pictures into palette icons and compares the pixels they show with the pixels intended.
// The first test stays in memory: it takes each Depth case through makePaletteIcon and pixelsOf
// and checks the result against the source's alpha, then the size of the laid-out file. The second
// writes ready-made icons to disk and requires our reader and icotool to agree with pixelsOf,
// which serves both tests as the statement of what an icon shows.
struct Depth {
    int bitsPerPixel;
    // When set, the test expects a fixed grey at index 7 of the table, whatever colours the
    // picture has.
    bool standardColours;
};

TEST(PaletteEntry, HidesWhatIsBelowHalfAlphaOverBlackAndKeepsItsTableWithinTheDepth)
{
    // A width of 20 makes row padding count: bitmap rows fill whole 32-bit units, so 20 bits at
    // depth 1 grow to 32 and 80 bits at depth 4 grow to 96.
    const imaging::Image art = patternedImage(20, 12);
    for (const Depth depth :
        { Depth { 8, false }, Depth { 4, false }, Depth { 4, true }, Depth { 1, false } }) {
        SCOPED_TRACE(depth.bitsPerPixel);
        const IconSlot icon = makePaletteIcon(art, { depth.bitsPerPixel, false, depth.standardColours });
        // Fatal, as the icon is dereferenced from here on.
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->bitsPerPixel, depth.bitsPerPixel);
        // The limit is 256, 16 or 2 colours; a shorter table is accepted.
        EXPECT_LE(icon->colourTable.size(), std::size_t { 1 } << depth.bitsPerPixel);
        if (depth.standardColours) {
            // The fourth byte is the reserved byte of a bitmap colour table, not an alpha, so 0
            // does not make the grey transparent.
            EXPECT_EQ(icon->colourTable[7], (std::array<std::uint8_t, 4> { 192, 192, 192, 0 }));
        }
        const imaging::Image shown = test::pixelsOf(*icon);
        for (std::size_t i = 0; i < art.pixels().size(); i += 4) {
            // The mask has one bit a pixel, so partial alpha must fall to one side: 127 is hidden
            // and 128 is shown fully opaque.
            const bool visible = art.pixels()[i + 3] >= 128;
            // Fatal inside the loop, so a broken icon reports its first wrong pixel instead of up
            // to 240 of them.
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
    // A depth without a palette and a picture without pixels both give an empty slot rather than
    // an icon.
    EXPECT_FALSE(makePaletteIcon(art, { 24, false, false }));
    EXPECT_FALSE(makePaletteIcon(imaging::Image(), { 8, false, false }));
}

// Our reader and icotool see the same pixels in 8-, 4- and 1-bit entries, small and dithered (Pillow too:
// pillow_test.cpp).
TEST(PaletteEntry, OtherReadersSeeThePixelsWeMeant)
{
    if (std::system("command -v icotool >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "icotool is not installed (scripts/install-deps installs icoutils)";
    const std::vector<IconSlot> slots = test::paletteIcons();
    const fs::path folder = fs::temp_directory_path() / ("tessarine-palette-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "palette.ico";
    // The loop below pairs slot i with directory entry i and with icotool's file number i + 1,
    // which holds as long as no slot was left out.
    ASSERT_EQ(imagesWritten(writeIconFile(slots, file)), 5);
    std::ifstream in(file, std::ios::binary);
    // The empty braces are the end-of-stream iterator, so this reads the whole file. Our reader
    // thus sees the same bytes from disk as icotool.
    const std::vector<char> bytes { std::istreambuf_iterator<char>(in), {} };
    const auto data = std::as_bytes(std::span(bytes));
    const auto directory = codecs::readIconDirectory(data);
    ASSERT_TRUE(directory.ok());

    EXPECT_EQ(run("icotool -x -o '" + folder.string() + "' '" + file.string() + "'"), "");
    for (std::size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(i);
        // One expected image serves both readers, so they are also checked against each other.
        const imaging::Image meant = test::pixelsOf(*slots[i]);
        const auto ours = codecs::decodeIconEntry(data, directory.entries()[i], { 4096, 4096 });
        ASSERT_TRUE(ours.ok());
        EXPECT_TRUE(ours.image() == meant);
        // The name ends in the entry's own depth, so an entry stored at another depth is reported
        // as a missing file.
        const fs::path png = folder
            / ("palette_" + std::to_string(i + 1) + "_" + std::to_string(meant.width()) + "x"
                + std::to_string(meant.height()) + "x" + std::to_string(slots[i]->bitsPerPixel) + ".png");
        const auto extracted = codecs::decodeImageFile(png, { 4096, 4096 });
        ASSERT_TRUE(extracted.ok()) << png;
        // icotool keeps the colour under the mask, which is black here anyway.
        EXPECT_TRUE(extracted.image() == meant) << "icotool";
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace tessarine::ico
