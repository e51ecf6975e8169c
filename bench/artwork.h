// The picture the decode and scale benchmarks share: full-colour artwork with varying alpha.
#pragma once

#include "ico/png_entry.h"
#include "imaging/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessarine::bench {

// Smooth gradients with a little texture and varying alpha, like an icon's artwork.
inline imaging::Image artwork(int side)
{
    imaging::Image image(side, side);
    std::uint32_t noise = 12345;
    for (int y = 0; y < side; ++y) {
        auto* p = image.row(y);
        for (int x = 0; x < side; ++x, p += 4) {
            noise = noise * 1664525u + 1013904223u;
            const auto grain = static_cast<int>(noise >> 29);
            p[0] = static_cast<std::uint8_t>(x * 255 / side);
            p[1] = static_cast<std::uint8_t>(y * 255 / side + grain);
            p[2] = static_cast<std::uint8_t>((x ^ y) & 0xff);
            p[3] = static_cast<std::uint8_t>(255 - (x + y) * 127 / side);
        }
    }
    return image;
}

// The 1024 x 1024 artwork as a PNG file in memory, made once.
inline const std::vector<std::uint8_t>& artworkPng1024()
{
    static const auto file = ico::encodePng(artwork(1024)).value();
    return file;
}

// An icon drawing as designers export one: gradients, a clip path, a mask, partial alpha, a stroke.
inline std::string iconSvg()
{
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <defs>
    <linearGradient id="body" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#4a90d9"/><stop offset="1" stop-color="#1d4f91"/>
    </linearGradient>
    <radialGradient id="shine" cx="0.3" cy="0.25" r="0.6">
      <stop offset="0" stop-color="#fff" stop-opacity="0.7"/><stop offset="1" stop-color="#fff" stop-opacity="0"/>
    </radialGradient>
    <clipPath id="page"><rect x="8" y="4" width="32" height="40" rx="3"/></clipPath>
    <mask id="fold"><rect width="48" height="48" fill="#fff"/><path d="M30 4h10v10z" fill="#000"/></mask>
  </defs>
  <g mask="url(#fold)">
    <rect x="8" y="4" width="32" height="40" rx="3" fill="url(#body)"/>
    <g clip-path="url(#page)" fill="#fff" fill-opacity="0.85">
      <rect x="12" y="14" width="24" height="3"/><rect x="12" y="21" width="18" height="3"/>
      <rect x="12" y="28" width="22" height="3"/><circle cx="34" cy="40" r="9" fill-opacity="0.4"/>
    </g>
    <rect x="8" y="4" width="32" height="40" rx="3" fill="url(#shine)"/>
  </g>
  <path d="M30 4v10h10" fill="#a9c8ee" stroke="#1d4f91" stroke-width="1" stroke-linejoin="round"/>
</svg>
)svg";
}

} // namespace tessarine::bench
