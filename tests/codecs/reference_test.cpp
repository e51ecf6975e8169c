// Our decoders against a reader nobody here wrote: Qt's QImageReader, on fixtures made in the test and
// on the fuzzing seeds, which other programs wrote. Tolerances only where decoders may honestly differ.
#include "codecs/decode_image_file.h"
#include "codecs/decoders.h"
#include "codecs/icon_file_reader.h"
#include "fixtures.h"
#include "support/param_name.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace tessarine::codecs {
namespace {

using testing::ByteVector;

Image toImage(const QImage& read);

// Qt's reading of the bytes as straight-alpha B, G, R, A, or a null image.
Image readWithQt(const ByteVector& bytes, QString* error)
{
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const auto qtImage = reader.read();
    if (qtImage.isNull())
        *error = reader.errorString();
    return toImage(qtImage);
}

Image toImage(const QImage& read)
{
    if (read.isNull())
        return {};
    const auto qtImage = read.convertToFormat(QImage::Format_ARGB32);
    Image image(qtImage.width(), qtImage.height());
    for (int y = 0; y < qtImage.height(); ++y) {
        // Format_ARGB32 is 0xAARRGGBB words, which are B, G, R, A in memory on little-endian machines.
        const auto* row = reinterpret_cast<const QRgb*>(qtImage.constScanLine(y));
        for (int x = 0; x < qtImage.width(); ++x) {
            auto* p = image.row(y) + x * 4;
            p[0] = static_cast<std::uint8_t>(qBlue(row[x]));
            p[1] = static_cast<std::uint8_t>(qGreen(row[x]));
            p[2] = static_cast<std::uint8_t>(qRed(row[x]));
            p[3] = static_cast<std::uint8_t>(qAlpha(row[x]));
        }
    }
    return image;
}

// How closely our pixels must match another reader's.
struct Match {
    int tolerance = 0;
    // Compare colour premultiplied by alpha: readers that store premultiplied colour (Qt does for TIFF
    // and icons with alpha) lose the colour of faint pixels, which we keep.
    bool premultiplied = false;
};

void expectSame(const Image& ours, const Image& theirs, Match match)
{
    if (!match.premultiplied) {
        EXPECT_EQ(testing::firstDifference(ours, theirs, match.tolerance), "");
        return;
    }
    const auto premultiply = [](const Image& image) {
        Image out = image;
        for (std::size_t i = 0; i < out.pixels().size(); i += 4) {
            for (std::size_t c = 0; c < 3; ++c)
                out.pixels()[i + c]
                    = static_cast<std::uint8_t>((out.pixels()[i + c] * out.pixels()[i + 3] + 127) / 255);
        }
        return out;
    };
    EXPECT_EQ(
        testing::firstDifference(premultiply(ours), premultiply(theirs), std::max(match.tolerance, 1)), "");
}

// Qt reads the first image of an icon file; we compare every entry, each with the image Qt reads there.
void expectIconEntriesSameAsQt(const ByteVector& bytes, Match match)
{
    const auto directory = readIconDirectory(bytes);
    ASSERT_TRUE(directory.ok()) << describe(directory.error()) << ": " << directory.detail();
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    for (const auto& entry : directory.entries()) {
        SCOPED_TRACE("entry " + std::to_string(entry.index));
        const auto ours = decodeIconEntry(bytes, entry, {});
        ASSERT_TRUE(ours.ok()) << describe(ours.error()) << ": " << ours.detail();
        ASSERT_TRUE(reader.jumpToImage(entry.index));
        expectSame(ours.image(), toImage(reader.read()), match);
    }
}

void expectSameAsQt(const ByteVector& bytes, Match match)
{
    if (sniffFormat(bytes) == ImageFormat::Ico)
        return expectIconEntriesSameAsQt(bytes, match);
    const auto ours = decodeImageBytes(bytes);
    ASSERT_TRUE(ours.ok()) << describe(ours.error()) << ": " << ours.detail();
    QString error;
    const auto theirs = readWithQt(bytes, &error);
    ASSERT_FALSE(theirs.isNull()) << "Qt cannot read it: " << error.toStdString();
    expectSame(ours.image(), theirs, match);
}

struct Reference {
    const char* name;
    std::function<ByteVector()> make;
    Match match;
};

ByteVector png(int colourType, int bitDepth, bool interlaced, bool transparency = false)
{
    testing::PngSpec spec;
    spec.width = 17;
    spec.height = 9;
    spec.colourType = colourType;
    spec.bitDepth = bitDepth;
    spec.interlaced = interlaced;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        testing::Noise noise(2);
        for (int i = 0; i < (1 << bitDepth); ++i)
            spec.palette.push_back({ static_cast<std::uint8_t>(noise.below(255)),
                static_cast<std::uint8_t>(noise.below(255)), static_cast<std::uint8_t>(noise.below(255)) });
        if (transparency)
            spec.paletteAlpha = { 0, 90, 255, 20 };
    }
    const auto samples = testing::noiseSamples(spec, 3);
    if (transparency && colourType != PNG_COLOR_TYPE_PALETTE)
        spec.transparentColour = { samples[0], samples[colourType == PNG_COLOR_TYPE_GRAY ? 0 : 1],
            samples[colourType == PNG_COLOR_TYPE_GRAY ? 0 : 2] };
    return testing::encodePng(spec, samples);
}

ByteVector bmp(std::uint32_t headerSize, int bitsPerPixel, std::uint32_t compression = 0,
    std::array<std::uint32_t, 4> masks = {})
{
    testing::DibSpec spec;
    spec.width = 13;
    spec.height = 6;
    spec.headerSize = headerSize;
    spec.bitsPerPixel = bitsPerPixel;
    spec.compression = compression;
    spec.masks = masks;
    auto values = testing::noiseValues(spec, 4);
    if (bitsPerPixel == 32 && compression == 0)
        values[3] &= 0x00ffffff; // one transparent pixel
    return testing::encodeBmp(spec, values);
}

ByteVector rleBmp(std::uint32_t compression)
{
    testing::DibSpec spec;
    spec.width = 6;
    spec.height = 2;
    spec.bitsPerPixel = compression == 1 ? 8 : 4;
    spec.compression = compression;
    for (int i = 0; i < (1 << spec.bitsPerPixel); ++i)
        spec.palette.push_back(
            { static_cast<std::uint8_t>(i * 15), static_cast<std::uint8_t>(255 - i * 15), 77 });
    const std::vector<std::uint8_t> rle8 { 4, 1, 0, 3, 2, 3, 4, 0, 0, 0, 6, 7, 0, 1 };
    const std::vector<std::uint8_t> rle4 { 6, 0x12, 0, 0, 0, 6, 0x34, 0x56, 0x78, 0, 0, 1 };
    return testing::encodeBmp(spec, {}, compression == 1 ? rle8 : rle4);
}

ByteVector ico(int bitsPerPixel, bool pngEntry = false)
{
    testing::DibSpec spec;
    spec.width = 16;
    spec.height = 16;
    spec.bitsPerPixel = bitsPerPixel;
    auto values = testing::noiseValues(spec, 5);
    std::vector<std::uint8_t> mask(256);
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = static_cast<std::uint8_t>(i % 5 == 0);
    if (bitsPerPixel == 32) {
        for (auto& v : values)
            v |= 0xff000000u;
        values[7] &= 0x00ffffff;
    }
    const testing::IconFileEntry entries[] = { pngEntry
            ? testing::IconFileEntry { testing::encodePngFromImage(testing::noiseImage(16, 16, 6)), 16, 16,
                32 }
            : testing::IconFileEntry { testing::encodeDib(spec, values, mask), 16, 16, bitsPerPixel } };
    return testing::encodeIconFile(entries);
}

ByteVector jpeg(int components, int sampling, bool progressive)
{
    testing::JpegSpec spec;
    spec.components = components;
    spec.horizontalSampling = spec.verticalSampling = sampling;
    spec.progressive = progressive;
    spec.quality = 85;
    testing::Noise noise(7);
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(37 * 21 * components));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(i % 97 + noise.below(40));
    return testing::encodeJpeg(spec, 37, 21, samples);
}

ByteVector tiff(int photometric, int bits, int samples, int extraSample, int compression = COMPRESSION_NONE,
    int tileSize = 0, int orientation = ORIENTATION_TOPLEFT)
{
    testing::TiffSpec spec;
    spec.photometric = photometric;
    spec.bitsPerSample = bits;
    spec.samplesPerPixel = samples;
    spec.extraSample = extraSample;
    spec.compression = compression;
    spec.tileSize = tileSize;
    spec.orientation = orientation;
    testing::Noise noise(8);
    const auto max = (1u << bits) - 1;
    if (photometric == PHOTOMETRIC_PALETTE) {
        for (std::uint32_t i = 0; i < 3 * (max + 1); ++i)
            spec.colourMap.push_back(static_cast<std::uint16_t>(noise.below(255) * 257));
    }
    std::vector<std::uint16_t> values(static_cast<std::size_t>(spec.width * spec.height * samples));
    for (std::size_t i = 0; i < values.size(); i += static_cast<std::size_t>(samples)) {
        const auto alpha = noise.below(max);
        for (int s = 0; s < samples; ++s)
            values[i + static_cast<std::size_t>(s)] = static_cast<std::uint16_t>(
                extraSample == EXTRASAMPLE_ASSOCALPHA ? noise.below(alpha) : noise.below(max));
        if (extraSample >= 0)
            values[i + static_cast<std::size_t>(samples) - 1] = static_cast<std::uint16_t>(alpha);
    }
    return testing::encodeTiff(spec, values);
}

constexpr std::array<std::uint32_t, 4> kMasks565 { 0xf800, 0x07e0, 0x001f, 0 };
constexpr std::array<std::uint32_t, 4> kMasksArgb { 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000 };

// Left out, where Qt differs by design or by fault: 32-bit BI_RGB BMPs (Qt ignores the fourth bytes; we
// take them for alpha unless all are 0), the AND mask of 24-bit icon entries (Qt ignores it, Windows does
// not), 16-bit PNG tRNS colours (Qt gives them partial alpha), and TGA, of which Qt reads little; our own
// tests and ImageMagick's readings cover those.
const Reference kReferences[] = {
    { "PngGrey1", [] { return png(PNG_COLOR_TYPE_GRAY, 1, false); }, {} },
    { "PngGrey4Adam7", [] { return png(PNG_COLOR_TYPE_GRAY, 4, true); }, {} },
    { "PngGrey16", [] { return png(PNG_COLOR_TYPE_GRAY, 16, false); }, {} },
    { "PngGrey8Trns", [] { return png(PNG_COLOR_TYPE_GRAY, 8, false, true); }, {} },
    { "PngRgb8Trns", [] { return png(PNG_COLOR_TYPE_RGB, 8, false, true); }, {} },
    { "PngRgb16", [] { return png(PNG_COLOR_TYPE_RGB, 16, false); }, {} },
    { "PngPalette2", [] { return png(PNG_COLOR_TYPE_PALETTE, 2, false, true); }, {} },
    { "PngPalette8Adam7", [] { return png(PNG_COLOR_TYPE_PALETTE, 8, true, true); }, {} },
    { "PngGreyAlpha16", [] { return png(PNG_COLOR_TYPE_GRAY_ALPHA, 16, false); }, {} },
    { "PngRgba8Adam7", [] { return png(PNG_COLOR_TYPE_RGB_ALPHA, 8, true); }, {} },
    { "PngRgba16", [] { return png(PNG_COLOR_TYPE_RGB_ALPHA, 16, false); }, {} },
    { "BmpIndexed1", [] { return bmp(40, 1); }, {} },
    { "BmpIndexed4", [] { return bmp(40, 4); }, {} },
    { "BmpIndexed8", [] { return bmp(40, 8); }, {} },
    { "BmpOs2Indexed8", [] { return bmp(12, 8); }, {} },
    // Qt widens 5 and 6 bits by shifting (31 becomes 248); we scale to the full range (31 becomes 255).
    { "BmpRgb555", [] { return bmp(40, 16); }, { 7 } },
    { "BmpBitFields565", [] { return bmp(40, 16, 3, kMasks565); }, { 7 } },
    { "BmpRgb24", [] { return bmp(40, 24); }, {} },
    { "BmpArgb32V5", [] { return bmp(124, 32, 3, kMasksArgb); }, {} },
    { "BmpRle8", [] { return rleBmp(1); }, {} },
    { "BmpRle4", [] { return rleBmp(2); }, {} },
    { "IcoIndexed1", [] { return ico(1); }, {} },
    { "IcoIndexed4", [] { return ico(4); }, {} },
    { "IcoIndexed8", [] { return ico(8); }, {} },
    { "IcoBgra32", [] { return ico(32); }, { 0, true } },
    { "IcoPngEntry", [] { return ico(32, true); }, { 0, true } },
    // The same libjpeg on both sides, but a decoder may honestly round its inverse DCT otherwise.
    { "JpegGrey", [] { return jpeg(1, 1, false); }, { 1 } },
    { "JpegYCbCr420", [] { return jpeg(3, 2, false); }, { 1 } },
    { "JpegProgressive", [] { return jpeg(3, 1, true); }, { 1 } },
    { "JpegAdobeCmyk", [] { return jpeg(4, 1, false); }, { 1 } },
    { "TiffRgb8", [] { return tiff(PHOTOMETRIC_RGB, 8, 3, -1); }, {} },
    { "TiffRgb16Lzw", [] { return tiff(PHOTOMETRIC_RGB, 16, 3, -1, COMPRESSION_LZW); }, { 1 } },
    { "TiffRgbaUnassociated", [] { return tiff(PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA); },
        { 0, true } },
    { "TiffRgbaAssociated", [] { return tiff(PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_ASSOCALPHA); }, { 0, true } },
    { "TiffGrey8Deflate", [] { return tiff(PHOTOMETRIC_MINISBLACK, 8, 1, -1, COMPRESSION_ADOBE_DEFLATE); },
        {} },
    { "TiffBilevelMinIsWhite", [] { return tiff(PHOTOMETRIC_MINISWHITE, 1, 1, -1); }, {} },
    { "TiffPalette8", [] { return tiff(PHOTOMETRIC_PALETTE, 8, 1, -1, COMPRESSION_PACKBITS); }, {} },
    { "TiffRightTop",
        [] { return tiff(PHOTOMETRIC_RGB, 8, 3, -1, COMPRESSION_NONE, 0, ORIENTATION_RIGHTTOP); }, {} },
};

class AgainstQt : public ::testing::TestWithParam<Reference> { };

TEST_P(AgainstQt, DecodesTheSamePixels)
{
    expectSameAsQt(GetParam().make(), GetParam().match);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AgainstQt, ::testing::ValuesIn(kReferences), support::byName);

// Files written by other programs (ImageMagick, icotool) for the fuzzers. Where Qt reads the format we
// compare with Qt; for the rest make-seeds.sh kept ImageMagick's reading as a PNG in tests/data.
TEST(AgainstOtherReaders, SeedFilesWrittenByOtherProgramsDecodeTheSame)
{
    const auto references = std::filesystem::path(TESSARINE_TEST_DATA) / "imaging" / "reference";
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TESSARINE_FUZZ_CORPUS)) {
        // Forged to cost work rather than to show a picture; the hostile-input tests judge those. Drawings
        // are judged against exact coverage by the SVG tests: Qt reads no SVG here. The renderer's replies
        // are no image format at all. A macOS icon holds many pictures and Qt shows another one than the one
        // we take (nor reads JPEG 2000 slots); its tests judge each slot against Pillow and its own layout.
        const auto format = entry.path().parent_path().filename().string();
        if (!entry.is_regular_file() || entry.path().filename().string().starts_with("forged-")
            || format == "svg" || format == "svg_reply" || format == "icns")
            continue;
        SCOPED_TRACE(entry.path().string());
        const auto bytes = testing::readFile(entry.path());
        const auto reference = references / (entry.path().filename().string() + ".png");
        if (std::filesystem::exists(reference)) {
            const auto ours = decodeImageBytes(bytes);
            const auto theirs = decodeImageBytes(testing::readFile(reference));
            ASSERT_TRUE(ours.ok() && theirs.ok()) << describe(ours.ok() ? theirs.error() : ours.error());
            expectSame(ours.image(), theirs.image(), {});
        } else {
            // Qt takes 16-bit BMP fields by shifting, its TIFF palettes by truncating, and premultiplies
            // TIFF and icon alpha; libjpeg may round otherwise.
            const bool bmp16
                = entry.path().filename() == "rgb565.bmp" || entry.path().filename() == "argb1555.bmp";
            const bool premultiplied = format == "tiff" || format == "ico";
            expectSameAsQt(bytes,
                { bmp16                                        ? 7
                        : format == "jpeg" || format == "tiff" ? 1
                                                               : 0,
                    premultiplied });
        }
        ++compared;
    }
    EXPECT_GT(compared, 50);
}

} // namespace
} // namespace tessarine::codecs
