// A reader nobody here wrote: icoutils' icotool must list every entry of what we write.
#include "codecs/decode_image_file.h"
#include "codecs/icon_file_reader.h"
#include "ico/icon_file_writer.h"
#include "ico_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace tessarine::ico {
namespace {

namespace fs = std::filesystem;
using test::patternedIcon;
using test::patternedImage;
using test::run;

// Packs patterned images into icon or cursor files and holds what icotool reports against fixed
// listings and the source pixels. Slots go through writeIconFile or layoutIconFile, the result
// lands under the temp directory, and run returns the tool's output as a string for comparison.
// The cursor test first checks the laid-out bytes in memory with our own reader and then hands the
// same bytes to icotool. File names carry the process id, so test processes running side by side
// do not overwrite one another.
TEST(Icotool, ListsEveryEntryWithItsRealSizeAndDepth)
{
    // A reader nobody here wrote is the point: without it the check fails rather than passing unseen.
    if (std::system("command -v icotool >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "icotool is not installed (scripts/install-deps installs icoutils)";

    // The empty third slot must produce no entry and leave no gap in the numbering: eight slots
    // give 7 images, and the 48 x 48 icon, fourth here, is listed as index 3. 300 does not fit the
    // one-byte size fields of the directory, so the reader has to get it from the bitmap's own
    // header.
    const std::vector<IconSlot> slots { patternedIcon(16, 16, 32), patternedIcon(32, 32, 4), std::nullopt,
        patternedIcon(48, 48, 8), patternedIcon(20, 10, 1), patternedIcon(24, 24, 24),
        patternedIcon(256, 256, 32), patternedIcon(300, 300, 32) };
    const fs::path file
        = fs::temp_directory_path() / ("tessarine-icotool-" + std::to_string(::getpid()) + ".ico");
    // A fatal check, because without the file the listing below would say nothing about the
    // layout.
    ASSERT_EQ(imagesWritten(writeIconFile(slots, file)), 7);

    // The quotes keep a temp path with spaces together as one shell argument.
    const std::string listing = run("icotool -l '" + file.string() + "'");
    fs::remove(file);
    // Comparing the whole text also catches extra, missing or reordered entries. The palette size
    // is 2 to the power of the depth up to 8 bits, so 4 bits give 16, and 0 at 24 and 32 bits,
    // which have no colour table.
    EXPECT_EQ(listing,
        "--icon --index=1 --width=16 --height=16 --bit-depth=32 --palette-size=0\n"
        "--icon --index=2 --width=32 --height=32 --bit-depth=4 --palette-size=16\n"
        "--icon --index=3 --width=48 --height=48 --bit-depth=8 --palette-size=256\n"
        "--icon --index=4 --width=20 --height=10 --bit-depth=1 --palette-size=2\n"
        "--icon --index=5 --width=24 --height=24 --bit-depth=24 --palette-size=0\n"
        "--icon --index=6 --width=256 --height=256 --bit-depth=32 --palette-size=0\n"
        "--icon --index=7 --width=300 --height=300 --bit-depth=32 --palette-size=0\n");
}

// Checks the directory through the listing, then the stored pixels by decoding the files icotool
// extracts.
TEST(Icotool, ListsAndExtractsPngEntriesWithTheirExactPixels)
{
    if (std::system("command -v icotool >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "icotool is not installed (scripts/install-deps installs icoutils)";

    // With a PNG width of 256 these cover both kinds in one file: 16 stays a bitmap, 256 sits
    // exactly on the limit, and 300 x 200 is above it and not square, so swapped sides would show.
    const std::vector<imaging::Image> images { patternedImage(16, 16), patternedImage(256, 256),
        patternedImage(300, 200) };
    std::vector<IconSlot> slots;
    for (const auto& image : images)
        slots.push_back(makeIcon(image));
    const fs::path folder
        = fs::temp_directory_path() / ("tessarine-icotool-png-" + std::to_string(::getpid()));
    // A folder of its own, since icotool writes one file per extracted entry and remove_all then
    // clears them together.
    fs::create_directories(folder);
    const fs::path file = folder / "png.ico";
    ASSERT_EQ(imagesWritten(writeIconFile(slots, file, LayoutOptions { 256 })), 3);

    EXPECT_EQ(run("icotool -l '" + file.string() + "'"),
        "--icon --index=1 --width=16 --height=16 --bit-depth=32 --palette-size=0\n"
        "--icon --index=2 --width=256 --height=256 --bit-depth=32 --palette-size=0\n"
        "--icon --index=3 --width=300 --height=200 --bit-depth=32 --palette-size=0\n");
    // All at once: icoutils 0.32's -x -i N gives the wrong entry once PNG entries are in the file.
    EXPECT_EQ(run("icotool -x -o '" + folder.string() + "' '" + file.string() + "'"), "");
    for (std::size_t i = 0; i < images.size(); ++i) {
        // icotool builds the name from the icon's base name, an index counted from 1, the size and
        // the depth: i = 2 gives png_3_300x200x32.png. A wrong size or depth therefore shows up as
        // a file that cannot be opened.
        const fs::path png = folder
            / ("png_" + std::to_string(i + 1) + "_" + std::to_string(images[i].width()) + "x"
                + std::to_string(images[i].height()) + "x32.png");
        const auto extracted = codecs::decodeImageFile(png, { 4096, 4096 });
        ASSERT_TRUE(extracted.ok()) << png << ": " << extracted.detail();
        EXPECT_TRUE(extracted.image() == images[i]) << png;
    }
    fs::remove_all(folder);
}

// A cursor: type 2, each entry's hotspot where an icon has planes and bit count, and bitmaps only even
// where PNG is asked for; icotool and our reader both find the hotspots and our reader the exact pixels.
TEST(Icotool, ReadsTheHotspotsOfACursor)
{
    const std::vector<imaging::Image> images { patternedImage(16, 16), patternedImage(256, 256) };
    // Both points lie on the border of their image, row 15 of 16 and column 255 of 256, and x
    // differs from y so that a swap is noticed.
    const std::vector<codecs::Hotspot> hotspots { { 3, 15 }, { 255, 0 } };
    std::vector<IconSlot> slots;
    for (std::size_t i = 0; i < images.size(); ++i) {
        slots.push_back(makeIcon(images[i]));
        // The hotspot is set after makeIcon, which is given the picture alone. The slot is an
        // optional and must hold an icon here.
        slots.back()->hotspot = hotspots[i];
    }
    // Both widths reach 16, so the PNG request applies to both entries and the isPng check below
    // really tests the cursor rule.
    const LayoutResult layout = layoutIconFile(slots, LayoutOptions { .pngFromWidth = 16, .cursor = true });
    ASSERT_TRUE(layout.ok());
    const std::vector<std::uint8_t>& bytes = layout.value();
    // The type is the second 16-bit field of the file header; an icon has 1 there.
    EXPECT_EQ(test::getU16(bytes, 2), 2);
    // A view, not a copy: bytes has to outlive data.
    const auto data = std::as_bytes(std::span(bytes));
    const codecs::IconFramesResult frames = codecs::decodeIconFrames(data, {});
    ASSERT_TRUE(frames.ok()) << frames.detail();
    // Fatal, because the loop below indexes the frames by the number of images.
    ASSERT_EQ(frames.frames().size(), 2u);
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_FALSE(frames.frames()[i].entry.isPng);
        EXPECT_EQ(frames.frames()[i].entry.hotspot, hotspots[i]);
        EXPECT_TRUE(frames.frames()[i].image.image() == images[i]);
    }
    // The same fields in an icon are its planes and depth, never a hotspot.
    const auto icon = layoutIconFile(slots).value();
    const codecs::IconDirectoryResult iconDirectory
        = codecs::readIconDirectory(std::as_bytes(std::span(icon)));
    ASSERT_TRUE(iconDirectory.ok());
    // The slots still carry their hotspots, so this shows that a plain icon layout does not store
    // them. Had the reader taken planes and depth for a hotspot, it would report 1, 32 here.
    EXPECT_EQ(iconDirectory.entries()[0].hotspot, codecs::Hotspot {});

    // This comes after the in-memory checks because a skip leaves the test at once; those checks
    // run even where icotool is absent.
    if (std::system("command -v icotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "icotool is not installed (scripts/install-deps installs icoutils)";
    const fs::path file
        = fs::temp_directory_path() / ("tessarine-icotool-" + std::to_string(::getpid()) + ".cur");
    ASSERT_TRUE(replaceFileAtomically(file, bytes).ok());
    // The depth of 32 has to come from the bitmap header, as the directory fields that hold it in
    // an icon now hold the hotspot.
    EXPECT_EQ(run("icotool -l '" + file.string() + "'"),
        "--cursor --index=1 --width=16 --height=16 --bit-depth=32 --palette-size=0 --hotspot-x=3 "
        "--hotspot-y=15\n"
        "--cursor --index=2 --width=256 --height=256 --bit-depth=32 --palette-size=0 --hotspot-x=255 "
        "--hotspot-y=0\n");
    fs::remove(file);
}

} // namespace
} // namespace tessarine::ico
