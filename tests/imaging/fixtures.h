// Test images made in memory with the formats' own libraries, and small helpers for comparing pixels.
#pragma once

#include "imaging/image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessarine::imaging::testing {

using ByteVector = std::vector<std::byte>;

// A deterministic noise generator, so fixtures differ from pixel to pixel but never from run to run.
class Noise {
public:
    explicit Noise(std::uint32_t seed)
        : m_state(seed ? seed : 1)
    {
    }
    std::uint32_t next();
    // A value in 0 .. max.
    std::uint32_t below(std::uint32_t maxInclusive) { return next() % (maxInclusive + 1); }

private:
    std::uint32_t m_state;
};

struct PngSpec {
    int width = 5;
    int height = 3;
    int colourType = 6; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::array<std::uint8_t, 3>> palette; // RGB, for colour type 3
    std::vector<std::uint8_t> paletteAlpha; // tRNS for colour type 3
    std::optional<std::array<std::uint16_t, 3>> transparentColour; // tRNS for grey (first) and RGB
};

// Channels per pixel of a PNG colour type (1 for a palette index).
int pngChannels(int colourType);

// Encodes samples (width x height x channels, top row first, each below 2^bitDepth) as a PNG.
ByteVector encodePng(const PngSpec& spec, std::span<const std::uint16_t> samples);

// Random samples for the spec, each below 2^bitDepth (below the palette size for colour type 3).
std::vector<std::uint16_t> noiseSamples(const PngSpec& spec, std::uint32_t seed);

// An 8-bit RGBA PNG of the given straight-alpha pixels, in B, G, R, A order like Image.
ByteVector encodePngFromImage(const Image& image);

// An image of the given size filled with noise; opaque when alpha is false.
Image noiseImage(int width, int height, std::uint32_t seed, bool alpha = true);

// Reads a committed fixture from tests/data.
ByteVector readFixture(const std::filesystem::path& relative);

// The first differing pixel of two images as "(x, y): ours B,G,R,A vs B,G,R,A", or an empty text when every
// channel of every pixel differs by at most tolerance. Pixels transparent in both are equal whatever their
// colour.
std::string firstDifference(const Image& ours, const Image& theirs, int tolerance = 0);

} // namespace tessarine::imaging::testing
