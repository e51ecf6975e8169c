// Wide frames stored as PNG entries: the directory entry, the PNG itself, and bitmaps left untouched.
#include "codecs/decoders.h"
#include "ico/icon_file_writer.h"
#include "ico/png_entry.h"
#include "ico_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tessarine::ico {
namespace {

using test::getU16;
using test::getU32;
using test::patternedIcon;
using test::patternedImage;

// Checks which frames become PNG entries, that the directory describes them correctly and that the
// PNG data decodes to the source pixels. The layout test builds the same slots twice, once as
// bitmaps for reference and once with a PNG width, and walks both directories in step. The other
// tests call the encoder directly, for input it must refuse and for the agreement between
// encodePng and encodePngEntry. These eight bytes, with which a PNG stream starts, tell the two
// kinds of entry apart.
constexpr std::uint8_t kPngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

// One frame to store, with png as the outcome expected when PNG starts at width 256.
struct Stored {
    int width;
    int height;
    int bpp;
    bool png;
};

TEST(PngEntries, WideThirtyTwoBitFramesBecomePngAndEveryOtherFrameStaysTheSameBitmap)
{
    // 255 is the last width below the limit and 256 the first on it. 300 x 200 has a height below
    // 256, so it is the width that decides, and 300 x 300 at 8 bits shows that width alone is not
    // enough.
    const std::vector<Stored> want { { 16, 16, 32, false }, { 255, 40, 32, false }, { 256, 256, 32, true },
        { 300, 200, 32, true }, { 300, 300, 8, false }, { 512, 512, 32, true } };
    std::vector<IconSlot> slots;
    std::vector<imaging::Image> images;
    for (const auto& stored : want) {
        // A picture is added even for the 8-bit frame, which does not use it, so that images[i]
        // keeps matching want[i].
        images.push_back(patternedImage(stored.width, stored.height));
        slots.push_back(stored.bpp == 32 ? makeIcon(images.back())
                                         : patternedIcon(stored.width, stored.height, stored.bpp));
    }

    // Without options no frame becomes PNG, which makes this layout the reference for the bitmaps.
    const auto bitmaps = layoutIconFile(slots).value();
    const auto file = layoutIconFile(slots, { 256 }).value();

    ASSERT_EQ(getU16(file, 4), want.size());
    // The data starts right after the header and the directory: 6 + 16 * 6 = 102 for these six
    // frames.
    std::uint32_t expectedOffset = 6 + 16 * static_cast<std::uint32_t>(want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(std::to_string(want[i].width) + "x" + std::to_string(want[i].height));
        const std::size_t at = 6 + 16 * i;
        // Same size bytes, planes and depth as a bitmap entry would have.
        const auto step = static_cast<std::ptrdiff_t>(at);
        // Eight bytes and no more: the data size and offset that follow may differ between the two
        // layouts.
        EXPECT_TRUE(std::equal(file.begin() + step, file.begin() + step + 8, bitmaps.begin() + step));
        EXPECT_EQ(getU16(file, at + 4), 1);
        EXPECT_EQ(getU16(file, at + 6), want[i].bpp);
        const std::uint32_t bytes = getU32(file, at + 8);
        const std::uint32_t offset = getU32(file, at + 12);
        EXPECT_EQ(offset, expectedOffset);
        // Entries must follow one another in directory order without gaps; a stray byte would make
        // the next offset check fail.
        expectedOffset += bytes;
        const auto entry = std::span(file).subspan(offset, bytes);
        const bool isPng = std::equal(std::begin(kPngSignature), std::end(kPngSignature), entry.begin());
        EXPECT_EQ(isPng, want[i].png);
        if (!isPng) {
            // The old data is found through its own directory, because PNG entries shift what
            // comes after them: the 8-bit frame follows two of them.
            const auto old = std::span(bitmaps).subspan(getU32(bitmaps, at + 12), getU32(bitmaps, at + 8));
            EXPECT_TRUE(std::ranges::equal(entry, old));
            continue;
        }
        // Bit depth and colour type sit at 24 and 25: 8 bytes of signature, 8 of chunk length and
        // type, then 4 each for width and height.
        EXPECT_EQ((std::array { entry[24], entry[25] }), (std::array<std::uint8_t, 2> { 8, 6 })); // RGBA8
        const auto decoded = codecs::decodePng(std::as_bytes(entry), { 4096, 4096 });
        ASSERT_TRUE(decoded.ok()) << decoded.detail();
        EXPECT_TRUE(decoded.image() == images[i]);
    }
    // After the last entry the running offset must be the file's end, so nothing trails the data.
    EXPECT_EQ(expectedOffset, file.size());
}

// Valid input first, then an icon of another depth, one with too few bits and empty ones, which
// must return NotEncodable.
TEST(PngEntries, OnlyThirtyTwoBitImagesWithBitsOfTheirSizeAreEncoded)
{
    EXPECT_TRUE(encodePngEntry(*makeIcon(patternedImage(3, 2))).ok());
    auto cut = *makeIcon(patternedImage(4, 4));
    // One element short, the bits no longer match 4 x 4 although the size and depth still look
    // valid.
    cut.colourBits.pop_back();
    for (const IconImage& image : { patternedIcon(4, 4, 24), cut, IconImage {} })
        EXPECT_EQ(encodePngEntry(image).error(), EncodeError::NotEncodable);
    EXPECT_EQ(encodePng(imaging::Image()).error(), EncodeError::NotEncodable);
}

// A picture is encoded from its top-down rows by the same encoder as an entry from its bottom-up bits:
// the same bytes, which decode to exactly its pixels.
TEST(PngFiles, PicturesAreTheirEntriesBytesAndDecodeExactly)
{
    // A single pixel is the smallest picture; the sizes with several rows are the ones that would
    // reveal a mix-up of top-down and bottom-up order.
    for (const auto& [width, height] : { std::pair { 1, 1 }, { 3, 2 }, { 17, 5 }, { 256, 256 } }) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const imaging::Image image = patternedImage(width, height);
        const EncodedPng png = encodePng(image);
        ASSERT_TRUE(png.ok());
        EXPECT_TRUE(std::ranges::equal(std::span(png.value()).first(8), kPngSignature));
        // makeIcon supplies the bottom-up form of the same picture, so equal bytes mean that both
        // paths feed the encoder the same rows.
        EXPECT_EQ(png.value(), encodePngEntry(*makeIcon(image)).value());
        const auto decoded = codecs::decodePng(std::as_bytes(std::span(png.value())), {});
        ASSERT_TRUE(decoded.ok()) << decoded.detail();
        EXPECT_TRUE(decoded.image() == image);
    }
}

} // namespace
} // namespace tessarine::ico
