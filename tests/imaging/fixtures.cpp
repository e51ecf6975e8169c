// Test images made in memory with the formats' own libraries.
#include "fixtures.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace tessarine::imaging::testing {

// The shifts and xors map only zero to zero, so a nonzero state never gets stuck; the constructor
// turns seed 0 into 1 for that reason. Seed 1 gives 270369 first: 1 becomes 8193, the right shift
// adds nothing, and the last step yields 270369.
std::uint32_t Noise::next()
{
    // xorshift32
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

int pngChannels(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    // RGBA lands here, and so does any value that is not a PNG colour type.
    default:
        return 4;
    }
}

namespace {

// libpng calls this repeatedly while encoding, each time with the next piece of the file. The I/O
// pointer is the ByteVector that writePng registered, so the pieces must be appended in order.
void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<ByteVector*>(png_get_io_ptr(png));
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    out->insert(out->end(), bytes, bytes + length);
}

// Nothing is buffered, but a function is still needed: given null, libpng would install its
// default flush, which treats the I/O pointer as a FILE*.
void flushNothing(png_structp) { }

// Packs one row of samples at the given bit depth, big-endian as PNG stores them.
std::vector<png_byte> packRow(std::span<const std::uint16_t> samples, int bitDepth)
{
    // Rounds up to whole bytes: five 2-bit samples need 10 bits, so (10 + 7) / 8 = 2 bytes. The
    // bytes start at zero, which the OR below relies on and which leaves the padding bits clear.
    std::vector<png_byte> row((samples.size() * static_cast<std::size_t>(bitDepth) + 7) / 8);
    std::size_t bit = 0;
    for (const auto sample : samples) {
        if (bitDepth == 16) {
            row[bit / 8] = static_cast<png_byte>(sample >> 8);
            row[bit / 8 + 1] = static_cast<png_byte>(sample);
        } else if (bitDepth == 8) {
            row[bit / 8] = static_cast<png_byte>(sample);
        } else {
            // The leftmost sample takes the highest bits. At depth 2 the third sample starts at
            // bit 4, so it shifts by 8 - 4 - 2 = 2. Samples are not masked: one of 2^bitDepth or
            // more would spill into its left neighbour.
            const auto shift = 8 - static_cast<int>(bit % 8) - bitDepth;
            row[bit / 8] = static_cast<png_byte>(row[bit / 8] | (sample << shift));
        }
        bit += static_cast<std::size_t>(bitDepth);
    }
    return row;
}

// Only C data here: libpng's errors longjmp back into this frame.
bool writePng(png_structp png, png_infop info, const PngSpec& spec, ByteVector* out, png_colorp palette,
    int paletteSize, png_color_16p transparent, png_bytepp rows)
{
    // Returns 0 when first called and nonzero when a libpng error jumps back here. It must come
    // before the calls below, which may all raise such an error. The caller frees the structs in
    // either case.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, appendToVector, flushNothing);
    // The header fields come first because the palette and transparency set below are interpreted
    // by its colour type and bit depth.
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
        spec.bitDepth, spec.colourType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletteSize > 0)
        png_set_PLTE(png, info, palette, paletteSize);
    // Palette alphas win over a transparent colour. There may be fewer of them than palette
    // entries; PNG treats the remaining entries as opaque.
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(
            png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    else if (transparent)
        png_set_tRNS(png, info, nullptr, 0, transparent);
    png_write_info(png, info);
    // Takes all rows at once, since for Adam7 libpng goes over the whole picture once per pass.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

// Builds everything that owns memory here and hands writePng plain pointers, so an error jump
// inside libpng skips no destructors. The samples must cover width x height x channels, as the
// rows are cut out of them without a bounds check.
ByteVector encodePng(const PngSpec& spec, std::span<const std::uint16_t> samples)
{
    std::vector<png_color> palette;
    for (const auto& entry : spec.palette)
        palette.push_back({ entry[0], entry[1], entry[2] });
    png_color_16 colour {};
    if (spec.transparentColour) {
        const auto& c = *spec.transparentColour;
        // The first value serves as both grey and red, so no switch on the colour type is needed;
        // libpng reads the fields that fit the type.
        colour.gray = c[0];
        colour.red = c[0];
        colour.green = c[1];
        colour.blue = c[2];
    }
    // Counts samples, not bytes. The default 5 pixel wide RGBA spec has 20 per row, so its rows
    // start at samples 0, 20 and 40.
    const auto rowSamples
        = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(pngChannels(spec.colourType));
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(
            packRow(samples.subspan(static_cast<std::size_t>(y) * rowSamples, rowSamples), spec.bitDepth));
    // These pointers only borrow the packed rows, so the rows must stay alive and unresized until
    // writePng returns.
    for (auto& row : rows)
        rowPointers.push_back(row.data());

    ByteVector out;
    // With no error handlers given, libpng uses its own, which jump to the point set in writePng.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!writePng(png, info, spec, &out, palette.data(), static_cast<int>(palette.size()),
            spec.transparentColour || !spec.paletteAlpha.empty() ? &colour : nullptr, rowPointers.data())) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not encode the fixture");
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint16_t> noiseSamples(const PngSpec& spec, std::uint32_t seed)
{
    Noise noise(seed);
    const auto count = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height)
        * static_cast<std::size_t>(pngChannels(spec.colourType));
    // The highest value allowed: 255 at depth 8, 65535 at depth 16, or the last index of the
    // palette, which must not be empty for colour type 3.
    const auto max = spec.colourType == PNG_COLOR_TYPE_PALETTE
        ? static_cast<std::uint32_t>(spec.palette.size() - 1)
        : (1u << spec.bitDepth) - 1;
    std::vector<std::uint16_t> samples(count);
    for (auto& sample : samples)
        sample = static_cast<std::uint16_t>(noise.below(max));
    return samples;
}

ByteVector encodePngFromImage(const Image& image)
{
    // The defaults of PngSpec, 8-bit RGBA without interlacing, are what the loop below relies on;
    // only the size is set.
    PngSpec spec;
    spec.width = image.width();
    spec.height = image.height();
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < image.height(); ++y) {
        const auto* p = image.row(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            // Swaps blue and red: the bytes 10, 20, 30, 255 go out as 30, 20, 10, 255.
            samples.push_back(p[2]);
            samples.push_back(p[1]);
            samples.push_back(p[0]);
            samples.push_back(p[3]);
        }
    }
    return encodePng(spec, samples);
}

Image noiseImage(int width, int height, std::uint32_t seed, bool alpha)
{
    Image image(width, height);
    Noise noise(seed);
    // Every fourth byte is alpha. Opaque images draw no noise for it, so the same seed gives
    // different colours with and without alpha from the second pixel on.
    for (std::size_t i = 0; i < image.pixels().size(); ++i)
        image.pixels()[i] = (i % 4 == 3 && !alpha) ? 255 : static_cast<std::uint8_t>(noise.below(255));
    return image;
}

void putU16le(ByteVector& out, std::uint32_t value)
{
    out.push_back(static_cast<std::byte>(value & 0xff));
    out.push_back(static_cast<std::byte>((value >> 8) & 0xff));
}

void putU32le(ByteVector& out, std::uint32_t value)
{
    putU16le(out, value & 0xffff);
    putU16le(out, value >> 16);
}

// Overwrites four bytes already written and never grows the vector; a position past the end throws
// std::out_of_range.
void setU32le(ByteVector& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.at(at + static_cast<std::size_t>(i)) = static_cast<std::byte>((value >> (8 * i)) & 0xff);
}

namespace {

// Pads out to a multiple of four bytes, as DIB rows are.
void padRow(ByteVector& out, std::size_t rowStart)
{
    // Counts from the start of the row, not of the vector, because the header and palette before
    // it need not end on a multiple of four. Five 24-bit pixels take 15 bytes and get one more.
    while ((out.size() - rowStart) % 4 != 0)
        out.push_back(std::byte { 0 });
}

void putPixelRow(ByteVector& out, const DibSpec& spec, std::span<const std::uint32_t> row)
{
    const auto start = out.size();
    if (spec.bitsPerPixel <= 8) {
        unsigned byte = 0;
        int used = 0;
        for (const auto value : row) {
            // The first pixel ends up in the highest bits. Values are not masked, so each must be
            // below 2^bitsPerPixel.
            byte = (byte << spec.bitsPerPixel) | value;
            used += spec.bitsPerPixel;
            if (used == 8) {
                out.push_back(static_cast<std::byte>(byte));
                byte = 0;
                used = 0;
            }
        }
        // Moves a part-filled last byte up to the high bits: the 1-bit pixels 1, 0, 1, 1, 0 give
        // 10110, shifted by 3 to 0xB0.
        if (used > 0)
            out.push_back(static_cast<std::byte>(byte << (8 - used)));
    } else {
        for (const auto value : row) {
            // Lowest byte first, so a 24-bit value 0xRRGGBB is stored as blue, green, red.
            for (int i = 0; i < spec.bitsPerPixel / 8; ++i)
                out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xff));
        }
    }
    padRow(out, start);
}

} // namespace

// Writes header, channel masks, palette and then pixels, in that order. Values and mask are given
// top row first whatever the stored order. Non-empty rleBits are copied as they are in place of
// the pixel rows, and then neither values nor mask are written.
ByteVector encodeDib(const DibSpec& spec, std::span<const std::uint32_t> values,
    std::span<const std::uint8_t> mask, std::span<const std::uint8_t> rleBits)
{
    ByteVector out;
    // An icon's header counts the colour rows and the mask rows together, so a 16 pixel high icon
    // says 32.
    const auto height = static_cast<std::uint32_t>(mask.empty() ? spec.height : spec.height * 2);
    const bool bitFields = spec.compression == 3 || spec.compression == 6;
    putU32le(out, spec.headerSize);
    if (spec.headerSize == 12) {
        putU16le(out, static_cast<std::uint32_t>(spec.width));
        putU16le(out, height);
        putU16le(out, 1);
        putU16le(out, static_cast<std::uint32_t>(spec.bitsPerPixel));
    } else {
        putU32le(out, static_cast<std::uint32_t>(spec.width));
        // A negative height marks rows stored from the top: 3 becomes 0xfffffffd.
        putU32le(out, spec.topDown ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)) : height);
        putU16le(out, 1);
        putU16le(out, static_cast<std::uint32_t>(spec.bitsPerPixel));
        putU32le(out, spec.compression);
        putU32le(out, static_cast<std::uint32_t>(rleBits.size())); // image size; 0 is allowed for BI_RGB
        putU32le(out, 2835);
        putU32le(out, 2835);
        putU32le(out, static_cast<std::uint32_t>(spec.palette.size()));
        putU32le(out, 0);
        // Masks: inside the larger headers, after the 40-byte one.
        const std::size_t maskCount = spec.headerSize >= 56 || spec.compression == 6 ? 4 : 3;
        // Larger headers have these fields even when unused, so they are then written as zeros.
        // After a 40-byte header they appear only for compression 3 (three masks) or 6 (four).
        if (spec.headerSize > 40 || bitFields) {
            for (std::size_t i = 0; i < maskCount; ++i)
                putU32le(out, bitFields ? spec.masks[i] : 0);
        }
        // Fills the rest of a larger header: a 124-byte one has 56 bytes by now and gets 68 zeros.
        // A 40-byte header is already complete.
        while (out.size() < spec.headerSize + (spec.headerSize == 40 && bitFields ? maskCount * 4 : 0))
            out.push_back(std::byte { 0 });
    }
    for (const auto& entry : spec.palette) {
        out.push_back(static_cast<std::byte>(entry[2]));
        out.push_back(static_cast<std::byte>(entry[1]));
        out.push_back(static_cast<std::byte>(entry[0]));
        // Entries take three bytes after a 12-byte header and four after the others; encodeBmp
        // counts on the same sizes.
        if (spec.headerSize != 12)
            out.push_back(std::byte { 0 });
    }
    if (!rleBits.empty()) {
        for (const auto byte : rleBits)
            out.push_back(static_cast<std::byte>(byte));
        return out;
    }
    const auto width = static_cast<std::size_t>(spec.width);
    for (int i = 0; i < spec.height; ++i) {
        // Bottom-up files start with the last row: at height 3 the first row written is y = 2.
        const auto y = static_cast<std::size_t>(spec.topDown ? i : spec.height - 1 - i);
        putPixelRow(out, spec, values.subspan(y * width, width));
    }
    if (!mask.empty()) {
        // The copy changes only the depth, so putPixelRow packs the mask as 1-bit rows with their
        // own padding. Mask values must be 0 or 1.
        DibSpec maskSpec = spec;
        maskSpec.bitsPerPixel = 1;
        std::vector<std::uint32_t> row(width);
        for (int i = 0; i < spec.height; ++i) {
            const auto y = static_cast<std::size_t>(spec.topDown ? i : spec.height - 1 - i);
            for (std::size_t x = 0; x < width; ++x)
                row[x] = mask[y * width + x];
            putPixelRow(out, maskSpec, row);
        }
    }
    return out;
}

ByteVector encodeBmp(
    const DibSpec& spec, std::span<const std::uint32_t> values, std::span<const std::uint8_t> rleBits)
{
    const auto dib = encodeDib(spec, values, {}, rleBits);
    // Where the pixels start within the DIB. This repeats the layout encodeDib writes, so change
    // both together. A 40-byte header with 256 colours gives 40 + 1024 = 1064, stored as 1078
    // after the 14-byte file header.
    const std::size_t tableEnd = spec.headerSize + (spec.headerSize == 40 && (spec.compression == 3) ? 12 : 0)
        + (spec.headerSize == 40 && spec.compression == 6 ? 16 : 0)
        + spec.palette.size() * (spec.headerSize == 12 ? 3 : 4);
    ByteVector out { std::byte { 'B' }, std::byte { 'M' } };
    putU32le(out, static_cast<std::uint32_t>(14 + dib.size()));
    putU32le(out, 0);
    putU32le(out, static_cast<std::uint32_t>(14 + tableEnd));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

ByteVector encodeIconFile(std::span<const IconFileEntry> entries, int type)
{
    ByteVector out;
    putU16le(out, 0);
    putU16le(out, static_cast<std::uint32_t>(type));
    putU16le(out, static_cast<std::uint32_t>(entries.size()));
    // The images follow the 6-byte header and one 16-byte entry each. With two entries the first
    // image starts at 38; if it is 100 bytes long, the second starts at 138.
    auto offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const auto& entry : entries) {
        // One byte cannot hold 256, so the format writes that size as 0.
        out.push_back(static_cast<std::byte>(entry.width >= 256 ? 0 : entry.width));
        out.push_back(static_cast<std::byte>(entry.height >= 256 ? 0 : entry.height));
        out.push_back(std::byte { 0 }); // colour count
        out.push_back(std::byte { 0 });
        putU16le(out, type == 1 ? 1 : 0); // planes, or the cursor's hot spot
        putU16le(out, type == 1 ? static_cast<std::uint32_t>(entry.bitsPerPixel) : 0);
        putU32le(out, static_cast<std::uint32_t>(entry.image.size()));
        putU32le(out, offset);
        offset += static_cast<std::uint32_t>(entry.image.size());
    }
    // Must keep the order of the directory loop, whose offsets assume it.
    for (const auto& entry : entries)
        out.insert(out.end(), entry.image.begin(), entry.image.end());
    return out;
}

// Fills in a missing palette in the caller's spec, so pass that same spec on to the encoder and to
// expectedDib.
std::vector<std::uint32_t> noiseValues(DibSpec& spec, std::uint32_t seed)
{
    Noise noise(seed);
    if (spec.bitsPerPixel <= 8 && spec.palette.empty()) {
        // Braces evaluate their items from left to right, so the three draws per entry come in a
        // fixed order and the palette depends only on seed and depth.
        for (int i = 0; i < (1 << spec.bitsPerPixel); ++i)
            spec.palette.push_back({ static_cast<std::uint8_t>(noise.below(255)),
                static_cast<std::uint8_t>(noise.below(255)), static_cast<std::uint8_t>(noise.below(255)) });
    }
    std::vector<std::uint32_t> values(
        static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height));
    for (auto& value : values) {
        switch (spec.bitsPerPixel) {
        case 16:
            value = noise.below(0xffff);
            break;
        case 24:
            value = noise.below(0xffffff);
            break;
        case 32:
            // below(0xffffffff) would wrap its divisor to 0, so the full range comes straight from
            // next().
            value = noise.next();
            break;
        default:
            value = noise.below(static_cast<std::uint32_t>(spec.palette.size() - 1));
        }
    }
    return values;
}

namespace {

// Scales one masked field to 0..255, rounding to nearest. For mask 0x7c00 and value 0x4000 the
// field is 16 of 31: (4080 + 15) / 31 = 132. The 64-bit types keep the product from overflowing
// for wide masks.
std::uint8_t channel(std::uint32_t value, std::uint32_t mask)
{
    // Without this the loop below would never find a set bit and never end.
    if (mask == 0)
        return 0;
    std::uint64_t max = mask;
    std::uint64_t v = value & mask;
    while ((max & 1) == 0) {
        max >>= 1;
        v >>= 1;
    }
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

} // namespace

// Works out the pixels a decoder should produce directly from the values, without going through
// the encoded bytes. Values are top row first, so topDown plays no part.
Image expectedDib(
    const DibSpec& spec, std::span<const std::uint32_t> values, std::span<const std::uint8_t> mask)
{
    Image image(spec.width, spec.height);
    const bool bitFields = spec.compression == 3 || spec.compression == 6;
    const auto masks = bitFields  ? spec.masks
        : spec.bitsPerPixel == 16 ? std::array<std::uint32_t, 4> { 0x7c00, 0x03e0, 0x001f, 0 }
        : spec.bitsPerPixel == 32 ? std::array<std::uint32_t, 4> { 0xff0000, 0xff00, 0xff, 0xff000000u }
                                  : std::array<std::uint32_t, 4> { 0xff0000, 0xff00, 0xff, 0 };
    bool anyAlpha = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto* p = image.pixels().data() + i * 4;
        if (spec.bitsPerPixel <= 8) {
            const auto& entry = spec.palette.at(values[i]);
            p[0] = entry[2];
            p[1] = entry[1];
            p[2] = entry[0];
            p[3] = 255;
            continue;
        }
        p[0] = channel(values[i], masks[2]);
        p[1] = channel(values[i], masks[1]);
        p[2] = channel(values[i], masks[0]);
        p[3] = masks[3] ? channel(values[i], masks[3]) : 255;
        // Remembers whether any pixel has nonzero alpha. If none has, the alpha channel counts as
        // unused, as otherwise the whole picture would be invisible.
        anyAlpha = anyAlpha || (masks[3] && p[3] != 0);
    }
    const bool hasAlpha = masks[3] != 0 && spec.bitsPerPixel > 8;
    // A second pass, because anyAlpha is known only once every pixel has been seen. Alpha that is
    // in use stays and the mask is ignored; otherwise a set mask pixel becomes transparent and the
    // rest opaque.
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto& alpha = image.pixels()[i * 4 + 3];
        if (hasAlpha && anyAlpha)
            continue;
        alpha = !mask.empty() && mask[i] ? 0 : 255;
    }
    return image;
}

ByteVector readFixture(const std::filesystem::path& relative)
{
    const auto path = std::filesystem::path(TESSARINE_TEST_DATA) / relative;
    // Binary mode keeps Windows from translating line endings inside the data.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + path.string());
    // The stream buffer iterators keep whitespace bytes, and the extra parentheses stop the line
    // from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ByteVector bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

std::string firstDifference(const Image& ours, const Image& theirs, int tolerance)
{
    // Must come first: the loops use our size to index both images.
    if (ours.width() != theirs.width() || ours.height() != theirs.height())
        return "size " + std::to_string(ours.width()) + "x" + std::to_string(ours.height()) + " vs "
            + std::to_string(theirs.width()) + "x" + std::to_string(theirs.height());
    const auto text = [](const std::uint8_t* p) {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ","
            + std::to_string(p[3]);
    };
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const auto* a = ours.row(y) + x * 4;
            const auto* b = theirs.row(y) + x * 4;
            if (a[3] == 0 && b[3] == 0)
                continue;
            for (int c = 0; c < 4; ++c) {
                // The bytes are promoted to int, so the difference may be negative before abs.
                // With tolerance 2, 10 against 12 passes and 10 against 13 is reported.
                if (std::abs(a[c] - b[c]) > tolerance)
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + "): ours " + text(a) + " vs "
                        + text(b);
            }
        }
    }
    return {};
}

} // namespace tessarine::imaging::testing
