// Icon and cursor files: the directory with each entry's real size, each entry's pixels with its mask,
// which entry stands for the whole file, and the frame each distinct size gives.
#include "codecs/decode_image_file.h"
#include "codecs/icon_file_reader.h"
#include "fixtures.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

namespace tessarine::codecs {
namespace {

using testing::ByteVector;
using testing::DibSpec;
using testing::IconFileEntry;

// Builds icon files from noise pictures, reads them back through the decoder and compares the
// result with what went in. makeBitmap makes colours and a mask, entryOf encodes them as one
// directory entry, and buildIcon puts several entries into a file and damages chosen ones. Where a
// file has several entries to choose from, each gets its own seed, so its picture shows which
// entry the decoder took even between two of equal size and depth. Expected images come from the
// same spec and values as the file, so the two must stay in step.
struct IconBitmap {
    DibSpec spec;
    std::vector<std::uint32_t> values;
    std::vector<std::uint8_t> mask;
};

// An entry of the given size and depth with noise colours and a checkered mask.
IconBitmap makeBitmap(int width, int height, int bitsPerPixel, std::uint32_t seed)
{
    IconBitmap bitmap;
    bitmap.spec.width = width;
    bitmap.spec.height = height;
    bitmap.spec.bitsPerPixel = bitsPerPixel;
    bitmap.values = testing::noiseValues(bitmap.spec, seed);
    // The column term i / 3 flips every three pixels and the row term i / width shifts the pattern
    // from row to row. At width 9, pixels 0 to 2 give 0, pixels 3 to 5 give 1, and pixels 9 to 11
    // give 3 + 1, so 0 again. The width must not be zero.
    for (std::size_t i = 0; i < bitmap.values.size(); ++i)
        bitmap.mask.push_back(static_cast<std::uint8_t>((i / 3 + i / static_cast<std::size_t>(width)) % 2));
    return bitmap;
}

// Size and depth are passed beside the encoded image, which has a header of its own, so a test can
// change what the directory claims without touching the bitmap.
IconFileEntry entryOf(const IconBitmap& bitmap)
{
    return { testing::encodeDib(bitmap.spec, bitmap.values, bitmap.mask), bitmap.spec.width,
        bitmap.spec.height, bitmap.spec.bitsPerPixel };
}

class IconBitmapDepths : public ::testing::TestWithParam<int> { };

TEST_P(IconBitmapDepths, ColoursComeFromTheBitmapAndTransparencyFromTheMask)
{
    auto bitmap = makeBitmap(9, 6, GetParam(), 5);
    for (auto& value : bitmap.values)
        value &= 0x00ffffff; // no alpha of its own even at 32 bpp, so the mask decides
    const IconFileEntry entries[] = { entryOf(bitmap) };

    const auto result = decodeImageBytes(testing::encodeIconFile(entries));

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    EXPECT_EQ(testing::firstDifference(
                  result.image(), testing::expectedDib(bitmap.spec, bitmap.values, bitmap.mask)),
        "");
}

INSTANTIATE_TEST_SUITE_P(AllDepths, IconBitmapDepths, ::testing::Values(1, 4, 8, 24, 32),
    [](const ::testing::TestParamInfo<int>& testCase) {
        // The number alone would be a poor name in a test listing; this gives names such as
        // 24BitsPerPixel, which must be unique within the suite.
        return std::to_string(testCase.param) + "BitsPerPixel";
    });

TEST(IconFileReader, ThirtyTwoBitAlphaWinsOverTheMask)
{
    auto bitmap = makeBitmap(4, 4, 32, 8);
    // Makes sure that one pixel has an alpha that is neither clear nor opaque, whatever the noise
    // gives the others.
    bitmap.values[0] = 0x80112233;
    const IconFileEntry entries[] = { entryOf(bitmap) };

    const auto result = decodeImageBytes(testing::encodeIconFile(entries));

    ASSERT_TRUE(result.ok());
    // The file holds the checkered mask but expectedDib is not given it, so the expected picture
    // rests on the colour values alone.
    EXPECT_EQ(testing::firstDifference(result.image(), testing::expectedDib(bitmap.spec, bitmap.values)), "");
    EXPECT_EQ(result.image().row(0)[3], 0x80);
}

TEST(IconFileReader, ThirtyTwoBitEntryWithoutMaskOrAlphaIsOpaque)
{
    auto bitmap = makeBitmap(4, 2, 32, 8);
    for (auto& value : bitmap.values)
        value &= 0x00ffffff;
    auto image = testing::encodeDib(bitmap.spec, bitmap.values);
    // Byte 8 of the bitmap header is the height, which icons store as colour rows plus mask rows,
    // here 2 + 2 = 4.
    testing::setU32le(image, 8, 4); // the height field still counts mask rows that are not there
    const IconFileEntry entries[] = { { image, 4, 2, 32 } };

    const auto result = decodeImageBytes(testing::encodeIconFile(entries));

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    EXPECT_EQ(testing::firstDifference(result.image(), testing::expectedDib(bitmap.spec, bitmap.values)), "");
}

TEST(IconFileReader, PngEntriesDecodeAsPng)
{
    const auto pixels = testing::noiseImage(20, 10, 3);
    const IconFileEntry entries[] = { { testing::encodePngFromImage(pixels), 20, 10, 32 } };

    const auto result = decodeImageBytes(testing::encodeIconFile(entries));

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    EXPECT_EQ(result.image(), pixels);
}

TEST(IconFileReader, DirectoryGivesRealSizesFromEachEntrysHeader)
{
    // The directory's 8-bit fields say 0 for 256 and lie for the second entry; the headers decide.
    auto lying = entryOf(makeBitmap(24, 20, 8, 1));
    // The image was encoded before this, so only the directory says 16 x 16 while the bitmap's
    // header still says 24 x 20.
    lying.width = 16;
    lying.height = 16;
    const IconFileEntry entries[] = {
        { testing::encodePngFromImage(testing::noiseImage(256, 256, 1)), 256, 256, 32 },
        lying,
        entryOf(makeBitmap(3, 5, 4, 2)),
    };
    const auto file = testing::encodeIconFile(entries);

    const auto directory = readIconDirectory(file);

    ASSERT_TRUE(directory.ok()) << describe(directory.error()) << ": " << directory.detail();
    ASSERT_EQ(directory.entries().size(), 3u);
    const auto& e = directory.entries();
    // The flag is cast to int so that the four facts fit one array and a single comparison shows
    // them together.
    EXPECT_EQ((std::array { e[0].width, e[0].height, e[0].bitsPerPixel, int(e[0].isPng) }),
        (std::array { 256, 256, 32, 1 }));
    EXPECT_EQ((std::array { e[1].width, e[1].height, e[1].bitsPerPixel, int(e[1].isPng) }),
        (std::array { 24, 20, 8, 0 }));
    EXPECT_EQ(
        (std::array { e[2].width, e[2].height, e[2].bitsPerPixel, e[2].index }), (std::array { 3, 5, 4, 2 }));
    // The first image starts after the 6-byte file header and three 16-byte directory entries, at
    // 54, and the second follows it directly.
    EXPECT_EQ(e[1].offset, 6u + 3 * 16 + entries[0].image.size());
    EXPECT_EQ(e[1].bytes, entries[1].image.size());

    // An entry taken from the directory can be handed back together with the same file to decode
    // just that image; a width of 24, not 16, shows that the header's size is used.
    const auto second = decodeIconEntry(file, e[1], {});
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.image().width(), 24);
}

struct ChoiceCase {
    const char* name;
    std::vector<std::array<int, 3>> entries; // width, height, bpp
    // Index into entries of the one whose picture the whole file must decode to.
    std::size_t chosen;
};

class LargestEntry : public ::testing::TestWithParam<ChoiceCase> { };

TEST_P(LargestEntry, StandsForTheFile)
{
    std::vector<IconFileEntry> entries;
    std::vector<IconBitmap> bitmaps;
    for (std::size_t i = 0; i < GetParam().entries.size(); ++i) {
        const auto [w, h, bpp] = GetParam().entries[i];
        // Seeds 1, 2 and so on give the entries different noise. In EqualAreaAndDepthFirst both
        // are 8 x 8 at 24 bits, so the noise alone tells the first from the second.
        bitmaps.push_back(makeBitmap(w, h, bpp, static_cast<std::uint32_t>(i + 1)));
        entries.push_back(entryOf(bitmaps.back()));
    }
    const auto& want = bitmaps[GetParam().chosen];

    const auto result = decodeImageBytes(testing::encodeIconFile(entries));

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.image(), testing::expectedDib(want.spec, want.values, want.mask));
}

// Area comes first, then depth, then directory order. In AreaNotWidth 21 x 20 = 420 beats 40 x 10
// = 400 although it is narrower and has only 4 bits per pixel.
INSTANTIATE_TEST_SUITE_P(IconFileReader, LargestEntry,
    ::testing::Values(ChoiceCase { "LargestArea", { { 16, 16, 32 }, { 48, 48, 8 }, { 32, 32, 32 } }, 1 },
        ChoiceCase { "AreaNotWidth", { { 40, 10, 32 }, { 21, 20, 4 } }, 1 },
        ChoiceCase { "EqualAreaDeeperColour", { { 32, 32, 8 }, { 32, 32, 24 }, { 32, 32, 4 } }, 1 },
        ChoiceCase { "EqualAreaAndDepthFirst", { { 8, 8, 24 }, { 8, 8, 24 } }, 0 }),
    support::byName);

TEST(IconFileReader, CursorsReadLikeIcons)
{
    const auto bitmap = makeBitmap(5, 7, 24, 4);
    const IconFileEntry entries[] = { entryOf(bitmap) };

    // The 2 is the file type that marks a cursor, where an icon file has 1.
    const auto result = decodeImageBytes(testing::encodeIconFile(entries, 2));

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    EXPECT_EQ(result.image(), testing::expectedDib(bitmap.spec, bitmap.values, bitmap.mask));
}

TEST(IconFileReader, AnEntryTooLargeForTheLimitsIsRefusedWithoutDecoding)
{
    const IconFileEntry entries[] = { entryOf(makeBitmap(600, 2, 1, 1)) };
    const auto file = testing::encodeIconFile(entries);

    // The width is one pixel over the limit and the height far below it, so one side is enough to
    // refuse the entry. The next check shows that a width equal to the limit passes.
    EXPECT_EQ(decodeImageBytes(file, { 599, 599 }).error(), DecodeError::TooLarge);
    EXPECT_TRUE(decodeImageBytes(file, { 600, 600 }).ok());
}

// One entry of a multi-entry fixture: how it is stored, and what is wrong with it.
enum class Stored { Bitmap, Png, OutsideFile, NoHeader, CutPixels };

struct EntrySpec {
    int width;
    int height;
    int bitsPerPixel;
    // The default lets the sound bitmap entries in the tables be written as three numbers.
    Stored stored = Stored::Bitmap;
};

struct FramesCase {
    const char* name;
    std::vector<EntrySpec> entries;
    std::vector<int> frames; // the entry each frame comes from, in order
    std::vector<int> tooLarge = {}; // those of them above the limits
    Limits limits = {};
};

// GoogleTest finds this by argument lookup and prints the name; without it a failure would show
// the struct as raw bytes.
void PrintTo(const FramesCase& c, std::ostream* os)
{
    *os << c.name;
}

// The icon file of the entries, and the image each entry holds where it is readable.
std::pair<ByteVector, std::vector<Image>> buildIcon(const std::vector<EntrySpec>& specs)
{
    std::vector<IconFileEntry> entries;
    // Gets one image per spec, even for entries that are damaged afterwards, so that an entry's
    // index in the file is also its index here.
    std::vector<Image> images;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const auto& spec = specs[i];
        const auto seed = static_cast<std::uint32_t>(i + 1);
        if (spec.stored == Stored::Png) {
            images.push_back(testing::noiseImage(spec.width, spec.height, seed));
            // A PNG entry is listed at 32 bits whatever its spec says, and skips the damage steps
            // below.
            entries.push_back({ testing::encodePngFromImage(images.back()), spec.width, spec.height, 32 });
            continue;
        }
        const auto bitmap = makeBitmap(spec.width, spec.height, spec.bitsPerPixel, seed);
        images.push_back(testing::expectedDib(bitmap.spec, bitmap.values, bitmap.mask));
        entries.push_back(entryOf(bitmap));
        // Forty zero bytes are as long as a plain bitmap header, but the size field at their start
        // reads 0. CutPixels instead keeps the first half: at 32 x 32 and 32 bits that is over
        // 2000 bytes, so the header survives but the 4096 bytes of pixels do not.
        if (spec.stored == Stored::NoHeader)
            entries.back().image.assign(40, std::byte { 0 });
        if (spec.stored == Stored::CutPixels)
            entries.back().image.resize(entries.back().image.size() / 2);
    }
    auto file = testing::encodeIconFile(entries);
    // This has to wait until the file is built, because the offset written is the file's final
    // size. The offset field is at byte 12 of an entry, so for entry 1 it is at 6 + 16 + 12 = 34.
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (specs[i].stored == Stored::OutsideFile)
            testing::setU32le(file, 6 + 16 * i + 12, static_cast<std::uint32_t>(file.size()));
    }
    return { file, images };
}

class IconFrames : public ::testing::TestWithParam<FramesCase> { };

TEST_P(IconFrames, OneFramePerDistinctSizeFromItsDeepestReadableEntry)
{
    const auto& param = GetParam();
    const auto [file, images] = buildIcon(param.entries);

    const auto result = decodeIconFrames(file, param.limits);

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    std::vector<int> chosen;
    std::vector<int> tooLarge;
    for (const auto& frame : result.frames()) {
        // Recorded before the error check, so the list also holds the frames that were too large.
        chosen.push_back(frame.entry.index);
        SCOPED_TRACE("entry " + std::to_string(frame.entry.index));
        // Each frame has a result of its own: one above the limits keeps its place with an error
        // while the rest of the file still succeeds. No other error is accepted in a frame.
        if (!frame.image.ok()) {
            EXPECT_EQ(frame.image.error(), DecodeError::TooLarge);
            tooLarge.push_back(frame.entry.index);
            continue;
        }
        EXPECT_EQ(testing::firstDifference(frame.image.image(), images[std::size_t(frame.entry.index)]), "");
    }
    EXPECT_EQ(chosen, param.frames);
    EXPECT_EQ(tooLarge, param.tooLarge);
}

// A size takes its place where it first appears, whichever entry supplies it. In
// UndecodableGivesWayToTheNextOfItsSize entry 0 is cut, so entry 2 stands in and the order is 2,
// 1. In the last case 600 x 2 appears at 1 and at 4 bits; the deeper entry 3 is reported, ahead of
// 1 and 2.
INSTANTIATE_TEST_SUITE_P(IconFileReader, IconFrames,
    ::testing::Values(FramesCase { "SizesInDirectoryOrder",
                          { { 16, 16, 32 }, { 32, 32, 32 }, { 16, 16, 8 }, { 48, 48, 4 } }, { 0, 1, 3 } },
        FramesCase { "DeepestOfEachSize",
            { { 32, 32, 4 }, { 32, 32, 24 }, { 32, 32, 8 }, { 16, 16, 1 }, { 16, 16, 4 } }, { 1, 4 } },
        FramesCase { "EqualDepthFirst", { { 24, 24, 24 }, { 24, 24, 24 } }, { 0 } },
        FramesCase {
            "WidthAndHeightBothCount", { { 20, 10, 8 }, { 10, 20, 8 }, { 20, 20, 8 } }, { 0, 1, 2 } },
        FramesCase {
            "PngEntries", { { 256, 256, 32, Stored::Png }, { 16, 16, 32 }, { 256, 256, 8 } }, { 0, 1 } },
        FramesCase { "BrokenEntriesSkipped",
            { { 16, 16, 32, Stored::OutsideFile }, { 32, 32, 32, Stored::NoHeader }, { 48, 48, 8 } }, { 2 } },
        FramesCase { "UndecodableGivesWayToTheNextOfItsSize",
            { { 32, 32, 32, Stored::CutPixels }, { 16, 16, 4 }, { 32, 32, 8 } }, { 2, 1 } },
        FramesCase { "EachSizeAboveTheLimitsOnItsOwn",
            { { 600, 2, 1 }, { 16, 16, 8 }, { 100, 100, 32, Stored::Png }, { 600, 2, 4 } }, { 3, 1, 2 },
            { 3, 2 }, { 64, 64 } }),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(IconFileReader, NoReadableEntryFailsTheFile)
{
    // The first entry fails in the directory, the second only when its pixels are read, so neither
    // failure may leave an empty success.
    const auto [file, images]
        = buildIcon({ { 16, 16, 32, Stored::OutsideFile }, { 32, 32, 8, Stored::CutPixels } });
    const auto result = decodeIconFrames(file, {});
    EXPECT_FALSE(result.ok());
    // One byte short of the file header and a single 16-byte entry.
    EXPECT_FALSE(decodeIconFrames(ByteVector(6 + 15, std::byte { 0 }), {}).ok());
}

TEST(IconFileReader, ScanListsUnreadableEntriesWhereTheStrictReaderFails)
{
    const auto [file, images] = buildIcon({ { 16, 16, 32 }, { 32, 32, 32, Stored::NoHeader } });

    const auto scan = scanIconDirectory(file);

    ASSERT_TRUE(scan.ok());
    ASSERT_EQ(scan.entries().size(), 2u);
    EXPECT_FALSE(scan.entries()[0].unreadable);
    EXPECT_EQ(scan.entries()[0].width, 16);
    ASSERT_TRUE(scan.entries()[1].unreadable);
    // An unreadable entry stays in the list at its own position, with a width of 0 in place of a
    // real size.
    EXPECT_EQ(scan.entries()[1].width, 0);
    EXPECT_FALSE(readIconDirectory(file).ok());
}

} // namespace
} // namespace tessarine::codecs
