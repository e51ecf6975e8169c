// Test images made in memory with the formats' own libraries.
#include "fixtures.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace tessarine::imaging::testing {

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
    default:
        return 4;
    }
}

namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<ByteVector*>(png_get_io_ptr(png));
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    out->insert(out->end(), bytes, bytes + length);
}

void flushNothing(png_structp) { }

// Packs one row of samples at the given bit depth, big-endian as PNG stores them.
std::vector<png_byte> packRow(std::span<const std::uint16_t> samples, int bitDepth)
{
    std::vector<png_byte> row((samples.size() * static_cast<std::size_t>(bitDepth) + 7) / 8);
    std::size_t bit = 0;
    for (const auto sample : samples) {
        if (bitDepth == 16) {
            row[bit / 8] = static_cast<png_byte>(sample >> 8);
            row[bit / 8 + 1] = static_cast<png_byte>(sample);
        } else if (bitDepth == 8) {
            row[bit / 8] = static_cast<png_byte>(sample);
        } else {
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
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, appendToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
        spec.bitDepth, spec.colourType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletteSize > 0)
        png_set_PLTE(png, info, palette, paletteSize);
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(
            png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    else if (transparent)
        png_set_tRNS(png, info, nullptr, 0, transparent);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

ByteVector encodePng(const PngSpec& spec, std::span<const std::uint16_t> samples)
{
    std::vector<png_color> palette;
    for (const auto& entry : spec.palette)
        palette.push_back({ entry[0], entry[1], entry[2] });
    png_color_16 colour {};
    if (spec.transparentColour) {
        const auto& c = *spec.transparentColour;
        colour.gray = c[0];
        colour.red = c[0];
        colour.green = c[1];
        colour.blue = c[2];
    }
    const auto rowSamples
        = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(pngChannels(spec.colourType));
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(
            packRow(samples.subspan(static_cast<std::size_t>(y) * rowSamples, rowSamples), spec.bitDepth));
    for (auto& row : rows)
        rowPointers.push_back(row.data());

    ByteVector out;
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
    PngSpec spec;
    spec.width = image.width();
    spec.height = image.height();
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < image.height(); ++y) {
        const auto* p = image.row(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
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
    for (std::size_t i = 0; i < image.pixels().size(); ++i)
        image.pixels()[i] = (i % 4 == 3 && !alpha) ? 255 : static_cast<std::uint8_t>(noise.below(255));
    return image;
}

ByteVector readFixture(const std::filesystem::path& relative)
{
    const auto path = std::filesystem::path(TESSARINE_TEST_DATA) / relative;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + path.string());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ByteVector bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

std::string firstDifference(const Image& ours, const Image& theirs, int tolerance)
{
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
                if (std::abs(a[c] - b[c]) > tolerance)
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + "): ours " + text(a) + " vs "
                        + text(b);
            }
        }
    }
    return {};
}

} // namespace tessarine::imaging::testing
