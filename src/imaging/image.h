// An image as every layer hands it around: 32-bit pixels, bytes B, G, R, A, straight alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessarine::imaging {

class Image {
public:
    static constexpr int kBytesPerPixel = 4;

    Image() = default;
    // A width x height image with every byte 0 (transparent black). Both sizes must be >= 1;
    // callers check sizes against their limits before asking for pixels.
    Image(int width, int height);
    // A width x height image of the rows at the start of pixels, which must hold at least that many; the
    // bytes beyond are dropped. For a decoder that fills a larger buffer and compacts the rows in place.
    Image(int width, int height, std::vector<std::uint8_t> pixels);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isNull() const { return m_width == 0 || m_height == 0; }
    std::size_t stride() const { return static_cast<std::size_t>(m_width) * kBytesPerPixel; }

    std::uint8_t* row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * stride(); }
    const std::uint8_t* row(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * stride(); }
    std::span<std::uint8_t> pixels() { return m_pixels; }
    std::span<const std::uint8_t> pixels() const { return m_pixels; }

    bool operator==(const Image&) const = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
};

// True when some pixel's alpha is not 0.
bool hasNonZeroAlpha(const Image& image);

// Sets every pixel's alpha to 255.
void makeOpaque(Image& image);

} // namespace tessarine::imaging
