// What we write reads back with the same pixels, through the one icon-file reader.
#include "codecs/icon_file_reader.h"
#include "ico/icon_file_writer.h"
#include "ico_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarine::ico {
namespace {

using test::patternedIcon;
using test::patternedImage;

// Lays out icon files in memory, reads them back through the codecs reader and compares pixels, so
// writer and reader have to agree. Images made from frames are compared with the original frames;
// images built directly from bits are compared with expectedPixels, a separate decoding that
// shares no code with the reader. A last, parameterised test lays out the decoded frames again and
// expects the identical file. The byte views handed to the reader do not own their data, so each
// file vector must outlive them.
std::span<const std::byte> asBytes(const std::vector<std::uint8_t>& v)
{
    return std::as_bytes(std::span(v));
}

// The pixels an icon image stands for, worked out from its bits here rather than by the reader.
imaging::Image expectedPixels(const IconImage& icon)
{
    imaging::Image image(icon.width, icon.height);
    // Rows are padded to 4 bytes: 20 pixels at 24 bpp are 480 bits, giving 511 / 32 * 4 = 60.
    const std::size_t colourRow
        = (static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.bitsPerPixel) + 31) / 32 * 4;
    const std::size_t maskRow = (static_cast<std::size_t>(icon.width) + 31) / 32 * 4;
    for (int fileRow = 0; fileRow < icon.height; ++fileRow) {
        const auto row = static_cast<std::size_t>(fileRow);
        const std::uint8_t* bits = icon.colourBits.data() + row * colourRow;
        const std::uint8_t* mask = icon.maskBits.data() + row * maskRow;
        // File rows run bottom-up, so with a height of 9 file row 0 lands in image row 8.
        std::uint8_t* out = image.row(icon.height - 1 - fileRow);
        for (int x = 0; x < icon.width; ++x) {
            std::uint8_t* p = out + 4 * x;
            const bool masked = (mask[x / 8] >> (7 - x % 8)) & 1;
            // At 32 bpp the alpha byte comes with the colour and the mask is not consulted.
            if (icon.bitsPerPixel == 32) {
                std::copy(bits + 4 * x, bits + 4 * x + 4, p);
                continue;
            }
            if (icon.bitsPerPixel == 24) {
                std::copy(bits + 3 * x, bits + 3 * x + 3, p);
            } else {
                const int bpp = icon.bitsPerPixel;
                const int bit = x * bpp;
                // The leftmost pixel sits in the highest bits. At 4 bpp, x = 3 starts at bit 12:
                // byte 1, shift 8 - 4 - 4 = 0, the low half. The index is not checked against the
                // table, so the icon needs a full one.
                const unsigned index = (bits[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                std::copy(icon.colourTable[index].begin(), icon.colourTable[index].begin() + 3, p);
            }
            // Masked pixels keep the colour copied above and lose only their alpha, unlike in
            // pixelsOf, which leaves them black.
            p[3] = masked ? 0 : 255;
        }
    }
    return image;
}

TEST(IconRoundTrip, FramesReadBackWithTheirExactPixels)
{
    // 33 pixels need a second mask word, and 300 and 512 do not fit the directory's single byte,
    // so the reader must get the full size from the image header.
    const std::vector<std::pair<int, int>> sizes { { 1, 1 }, { 16, 16 }, { 20, 10 }, { 33, 7 }, { 256, 256 },
        { 300, 200 }, { 512, 512 } };
    std::vector<imaging::Image> images;
    std::vector<IconSlot> slots;
    for (const auto& [w, h] : sizes) {
        images.push_back(patternedImage(w, h));
        slots.push_back(makeIcon(images.back()));
    }
    const auto file = layoutIconFile(slots).value();
    const auto directory = codecs::readIconDirectory(asBytes(file));
    ASSERT_TRUE(directory.ok()) << directory.detail();
    ASSERT_EQ(directory.entries().size(), images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto& entry = directory.entries()[i];
        SCOPED_TRACE(std::to_string(entry.width) + "x" + std::to_string(entry.height));
        EXPECT_EQ(entry.width, images[i].width());
        EXPECT_EQ(entry.height, images[i].height());
        const auto decoded = codecs::decodeIconEntry(asBytes(file), entry, {});
        ASSERT_TRUE(decoded.ok()) << decoded.detail();
        // Colours under zero alpha count too: the 1 x 1 frame is one transparent pixel with B, G,
        // R of 0, 29, 58.
        EXPECT_TRUE(decoded.image() == images[i]);
    }
}

TEST(IconRoundTrip, EveryBitDepthReadsBackWithItsColoursAndMask)
{
    std::vector<IconSlot> slots;
    // 32 bpp is left to the test above. The two sizes get different seeds, so mixed-up entries of
    // one depth would differ in pattern as well as size.
    for (const int bpp : { 1, 4, 8, 24 }) {
        slots.push_back(patternedIcon(20, 9, bpp, static_cast<unsigned>(bpp)));
        slots.push_back(patternedIcon(48, 48, bpp, static_cast<unsigned>(bpp) + 1));
    }
    const auto file = layoutIconFile(slots).value();
    const auto directory = codecs::readIconDirectory(asBytes(file));
    ASSERT_TRUE(directory.ok()) << directory.detail();
    ASSERT_EQ(directory.entries().size(), slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto& entry = directory.entries()[i];
        SCOPED_TRACE(std::to_string(entry.bitsPerPixel) + " bpp, " + std::to_string(entry.width) + " wide");
        EXPECT_EQ(entry.bitsPerPixel, slots[i]->bitsPerPixel);
        const auto decoded = codecs::decodeIconEntry(asBytes(file), entry, {});
        ASSERT_TRUE(decoded.ok()) << decoded.detail();
        EXPECT_TRUE(decoded.image() == expectedPixels(*slots[i]));
    }
}

struct RewriteCase {
    const char* name;
    LayoutOptions options;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RewriteCase; otherwise a failure shows the parameter as raw bytes.
void PrintTo(const RewriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class IconRewrite : public ::testing::TestWithParam<RewriteCase> { };

TEST_P(IconRewrite, AnIconWeWroteReadsBackAndWritesAgainByteForByte)
{
    std::vector<imaging::Image> images;
    std::vector<IconSlot> slots;
    for (const auto& [w, h] : std::vector<std::pair<int, int>> {
             { 16, 16 }, { 33, 7 }, { 255, 255 }, { 256, 256 }, { 300, 200 }, { 512, 512 } }) {
        images.push_back(patternedImage(w, h));
        slots.push_back(makeIcon(images.back()));
    }
    const auto file = layoutIconFile(slots, GetParam().options).value();

    const auto read = codecs::decodeIconFrames(asBytes(file), { 4096, 4096 });

    ASSERT_TRUE(read.ok()) << read.detail();
    ASSERT_EQ(read.frames().size(), images.size());
    // Filled from the decoded images, not the originals, so the final comparison depends on what
    // the reader returned.
    std::vector<IconSlot> again;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto& image = read.frames()[i].image;
        ASSERT_TRUE(image.ok()) << image.detail();
        EXPECT_TRUE(image.image() == images[i]) << images[i].width() << "x" << images[i].height();
        again.push_back(makeIcon(image.image()));
    }
    // Both layouts need the same options; with others the same pixels could be stored differently.
    EXPECT_TRUE(layoutIconFile(again, GetParam().options).value() == file);
}

// The names become test name suffixes, so they must be unique and contain only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(IconRoundTrip, IconRewrite,
    ::testing::Values(RewriteCase { "Bitmaps", {} }, RewriteCase { "PngFrom256", { 256 } },
        RewriteCase { "AllPng", { 1 } }),
    [](const auto& instance) { return std::string(instance.param.name); });

} // namespace
} // namespace tessarine::ico
