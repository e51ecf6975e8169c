// Vector pictures (SVG, SVGZ): recognised by content, vetted, and rendered at each size from the vector.
#pragma once

#include "codecs/imaging_vocabulary.h"
#include "imaging/decode_result.h"
#include "imaging/resample.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tessarine::codecs {

// Largest width or height an SVG may declare, in pixels: far above any icon, below sizes that only a
// hostile file gives.
inline constexpr double kMaxSvgSide = 16384;

// An SVG as a frame may carry it to render new sizes later: its vetted text (unzipped) and nominal size.
// Copies share the text.
class VectorSource {
public:
    VectorSource(std::shared_ptr<const std::string> text, double width, double height)
        : m_text(std::move(text))
        , m_width(width)
        , m_height(height)
    {
    }

    const std::string& text() const { return *m_text; }
    double width() const { return m_width; } // nominal, in pixels
    double height() const { return m_height; }

private:
    std::shared_ptr<const std::string> m_text;
    double m_width = 0;
    double m_height = 0;
};

using VectorResult = Result<VectorSource, DecodeError>;

// True when data is SVG text (an <svg> root after any prolog) or gzip-compressed data (an SVGZ candidate).
bool looksLikeSvg(std::span<const std::byte> data);

// Unzips an SVGZ, vets the text (svg_vetting.h) and reads its nominal size. DecodeError::BadVector with
// the reason as detail for an SVG we will not render; Corrupt for one the parser rejects.
VectorResult loadSvg(std::span<const std::byte> data);

// The vector rendered at each size, fitted with its aspect kept and centred on transparent pixels; every
// size within options.limits, or none. With options.crisp, each size is placed on the pixel grid as
// scaleToSizes does for pictures.
ScaledImages renderSvgToSizes(
    const VectorSource& source, std::span<const PixelSize> sizes, const ScaleOptions& options = {});

// The SVG as a plain picture: at its nominal size (rounded), fitted as limits.vectorFit says when larger.
DecodeResult decodeSvg(std::span<const std::byte> data, const Limits& limits);

} // namespace tessarine::codecs
