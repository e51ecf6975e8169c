// TGA decoder: colour-mapped, true-colour and grey images, raw or run-length encoded, any origin.
#include "codecs/decoders.h"
#include "imaging/bytes.h"
#include "imaging/dimensions.h"

#include <array>
#include <string>
#include <vector>

namespace tessarine::codecs {
namespace {

constexpr std::size_t kHeaderSize = 18;

enum ImageType : std::uint8_t {
    kColourMapped = 1,
    kTrueColour = 2,
    kGrey = 3,
    kRleColourMapped = 9,
    kRleTrueColour = 10,
    kRleGrey = 11,
};

struct TgaHeader {
    std::size_t idLength;
    bool hasColourMap;
    std::uint8_t type;
    // Index that the first stored map entry answers to; decodeTga subtracts it from each pixel's
    // index.
    std::size_t mapFirst;
    std::size_t mapLength;
    int mapEntryBits;
    int width;
    int height;
    int pixelBits;
    int alphaBits;
    bool rightToLeft;
    bool topToBottom;

    // Reads fixed offsets up to byte 17, so data must hold kHeaderSize bytes; looksLikeTga checks
    // that before building one.
    explicit TgaHeader(Bytes data)
        : idLength(u8(data, 0))
        , hasColourMap(u8(data, 1) == 1)
        , type(u8(data, 2))
        , mapFirst(u16le(data, 3))
        , mapLength(u16le(data, 5))
        , mapEntryBits(u8(data, 7))
        , width(u16le(data, 12))
        , height(u16le(data, 14))
        , pixelBits(u8(data, 16))
        , alphaBits(u8(data, 17) & 0x0f)
        , rightToLeft(u8(data, 17) & 0x10)
        , topToBottom(u8(data, 17) & 0x20)
    {
    }

    // The run-length types are the raw ones plus 8, so the low three bits give the raw type: 10 &
    // 7 = 2, kTrueColour. Bit 3 is what rle() tests.
    ImageType baseType() const { return static_cast<ImageType>(type & 0x07); }
    bool rle() const { return type & 0x08; }
};

bool isColourDepth(int bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

using Colour = std::array<std::uint8_t, 4>; // B, G, R, A

// Widens 0..31 to 0..255, rounding to nearest through the added 15: 16 gives 4095 / 31 = 132, and
// 31 gives exactly 255.
std::uint8_t scale5(unsigned value)
{
    return static_cast<std::uint8_t>((value * 255 + 15) / 31);
}

// A true-colour value of 15, 16, 24 or 32 bits as stored (little-endian words, bytes B, G, R, A).
Colour colourAt(const std::byte* p, int bits)
{
    const auto at = [p](int i) { return static_cast<std::uint8_t>(p[i]); };
    // Five bits a channel with blue lowest, so 0x7c00 is pure red. Bit 15 counts as alpha only at
    // 16 bits; depths without alpha yield 0 here, and decodeTga makes those images opaque at the
    // end.
    if (bits == 15 || bits == 16) {
        const auto word = static_cast<unsigned>(at(0) | (at(1) << 8));
        const std::uint8_t alpha = bits == 16 && (word & 0x8000) ? 255 : 0;
        return { scale5(word & 0x1f), scale5((word >> 5) & 0x1f), scale5((word >> 10) & 0x1f), alpha };
    }
    return { at(0), at(1), at(2), bits == 32 ? at(3) : std::uint8_t { 0 } };
}

// Rounds up, so a 15-bit value takes two bytes.
std::size_t bytesFor(int bits)
{
    return static_cast<std::size_t>((bits + 7) / 8);
}

} // namespace

// There is no signature to match at the start of a TGA, so the header is recognised by its fields
// holding only combinations that decodeTga handles. decodeTga calls this first and relies on it
// for the depths it switches on.
bool looksLikeTga(Bytes data)
{
    // The size test has to come first: the reads after it, and TgaHeader, need all 18 bytes.
    if (data.size() < kHeaderSize || u8(data, 1) > 1 || (u8(data, 17) & 0xc0) != 0)
        return false;
    const TgaHeader header(data);
    if (header.hasColourMap && !isColourDepth(header.mapEntryBits))
        return false;
    switch (header.type) {
    case kColourMapped:
    case kRleColourMapped:
        // For mapped images pixelBits is the width of the index; the colour's depth is
        // mapEntryBits, checked above.
        return header.hasColourMap && (header.pixelBits == 8 || header.pixelBits == 16);
    case kTrueColour:
    case kRleTrueColour:
        return isColourDepth(header.pixelBits);
    case kGrey:
    case kRleGrey:
        return header.pixelBits == 8 || header.pixelBits == 16;
    default:
        return false;
    }
}

DecodeResult decodeTga(Bytes data, const Limits& limits)
{
    if (!looksLikeTga(data))
        return { DecodeError::UnknownFormat, "not a TGA header" };
    const TgaHeader header(data);
    if (auto failure = checkDimensions(header.width, header.height, limits))
        return *std::move(failure);

    // Everything here is bounded by 16-bit header fields, so the sums cannot overflow.
    const std::size_t mapStart = kHeaderSize + header.idLength;
    // A true-colour or grey file may carry a map too; its bytes are still counted so that the
    // pixels are found after it. With a 10-byte id and 256 entries of 24 bits, pixels start at 18
    // + 10 + 768 = 796.
    const std::size_t mapBytes = header.hasColourMap ? header.mapLength * bytesFor(header.mapEntryBits) : 0;
    const std::size_t pixelStart = mapStart + mapBytes;
    // Keeps the map loop below inside data, and lets the pixel loop start with at no greater than
    // data.size().
    if (pixelStart > data.size())
        return { DecodeError::Truncated, "TGA: the colour map is cut short" };
    const auto base = header.baseType();
    std::vector<Colour> map;
    if (base == kColourMapped) {
        for (std::size_t i = 0; i < header.mapLength; ++i)
            map.push_back(
                colourAt(data.data() + mapStart + i * bytesFor(header.mapEntryBits), header.mapEntryBits));
    }
    const int valueBits = base == kColourMapped ? header.mapEntryBits : header.pixelBits;
    // 16-bit grey is grey and alpha; 16- and 32-bit colours carry alpha when the descriptor gives them
    // alpha bits.
    const bool hasAlpha = base == kGrey ? header.pixelBits == 16
                                        : header.alphaBits > 0 && (valueBits == 16 || valueBits == 32);

    const std::size_t pixelBytes = bytesFor(header.pixelBits);
    const auto toColour = [&](const std::byte* p, Colour& out) {
        switch (base) {
        case kColourMapped: {
            const std::size_t index = pixelBytes == 1
                ? static_cast<std::size_t>(p[0])
                : (static_cast<std::size_t>(p[0]) | (static_cast<std::size_t>(p[1]) << 8));
            // The first test keeps the subtraction from wrapping below zero. With mapFirst 16 and
            // four entries, indices 16 to 19 pass and read map[0] to map[3].
            if (index < header.mapFirst || index - header.mapFirst >= map.size())
                return false;
            out = map[index - header.mapFirst];
            return true;
        }
        case kGrey: {
            const auto grey = static_cast<std::uint8_t>(p[0]);
            out = { grey, grey, grey,
                header.pixelBits == 16 ? static_cast<std::uint8_t>(p[1]) : std::uint8_t { 255 } };
            return true;
        }
        default:
            out = colourAt(p, header.pixelBits);
            return true;
        }
    };

    Image image(header.width, header.height);
    // Widened before multiplying, since 65535 x 65535 does not fit a 32-bit int.
    const auto count = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height);
    // Turns a position in file order into image coordinates; without either flag the first row
    // stored is the bottom one. In a 4 x 3 image, i = 2 lands at x 2, y 2, or at x 1 when
    // rightToLeft is set.
    const auto plot = [&](std::size_t i, const Colour& colour) {
        const auto row = static_cast<int>(i / static_cast<std::size_t>(header.width));
        const auto column = static_cast<int>(i % static_cast<std::size_t>(header.width));
        const int y = header.topToBottom ? row : header.height - 1 - row;
        const int x = header.rightToLeft ? header.width - 1 - column : column;
        auto* out = image.row(y) + x * 4;
        for (std::size_t c = 0; c < 4; ++c)
            out[c] = colour[c];
    };

    std::size_t at = pixelStart;
    Colour colour {};
    // Each round handles one packet: literal values are read, and each is plotted repeat times.
    // Byte 0x83 means one value plotted four times, 0x03 four values plotted once. Raw data is
    // treated as a single literal packet covering the whole image.
    for (std::size_t i = 0; i < count;) {
        std::size_t repeat = 1;
        std::size_t literal = 1;
        if (header.rle()) {
            // Packets run across scan lines: the stream is one sequence of width x height pixels.
            if (at >= data.size())
                return { DecodeError::Truncated, "TGA: run-length data cut short" };
            const auto packet = u8(data, at++);
            const std::size_t length = (packet & 0x7f) + 1u;
            if (packet & 0x80)
                repeat = length;
            else
                literal = length;
        } else {
            literal = count;
        }
        // Testing i as well cuts off a packet that runs past the last pixel, so plot never gets a
        // position outside the image.
        for (std::size_t n = 0; n < literal && i < count; ++n) {
            // at never exceeds data.size(), so this subtraction cannot wrap: it advances only over
            // bytes already checked to be there.
            if (data.size() - at < pixelBytes)
                return { DecodeError::Truncated, "TGA: pixel data cut short" };
            if (!toColour(data.data() + at, colour))
                return { DecodeError::Corrupt, "TGA: a colour index outside the colour map" };
            at += pixelBytes;
            for (std::size_t r = 0; r < repeat && i < count; ++r)
                plot(i++, colour);
        }
    }

    // Writers often declare alpha bits and leave every one 0; such an image is meant to be opaque.
    if (!hasAlpha || !hasNonZeroAlpha(image))
        makeOpaque(image);
    return image;
}

} // namespace tessarine::codecs
