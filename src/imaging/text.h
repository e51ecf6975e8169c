// Text drawn into an Image from a TrueType font file, without Qt, for pictures the command line writes.
#pragma once

#include "imaging/image.h"
#include "imaging/pixel_ops.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace tessarine::imaging {

class Font {
public:
    // The font in the file, set pixelHeight pixels from the highest ascender to the lowest descender;
    // nothing when the file cannot be read or is not a TrueType font.
    static std::optional<Font> fromFile(const std::filesystem::path& path, int pixelHeight);

    int ascent() const; // pixels above the baseline
    int lineHeight() const; // baseline to baseline
    // Pixels the text advances, UTF-8 (a broken sequence counts as '?').
    int textWidth(std::string_view text) const;
    // Draws the text over image, anti-aliased, its left edge at x and its baseline at y; clipped to image.
    void draw(Image& image, int x, int y, std::string_view text, Rgb color) const;

private:
    struct Face;
    explicit Font(std::shared_ptr<const Face> face);
    std::shared_ptr<const Face> m_face; // immutable once loaded, so copies share it
};

} // namespace tessarine::imaging
