// Drawings of a few hundred bytes to a few megabytes that crash, hang or balloon an SVG renderer, each
// made in memory, for the CLI's and the program's tests and the fuzz seeds.
#pragma once

#include <string>
#include <vector>

namespace tessarine::codecs::testing {

struct HostileDrawing {
    const char* name;
    std::string bytes; // SVG text, or SVGZ
};

// Every one of them: a convolution matrix that aborts the renderer; images in data: URIs that claim
// 20000 x 20000 (a nested SVG, a BMP header, a PNG zlib bomb); an entity repeated in text; text that lays
// out in quadratic time; turbulence of 1000 octaves; 2000 blurred circles; 500000 elements behind a
// DOCTYPE; an exponential <use> tree; an SVGZ that unzips to a gigabyte.
std::vector<HostileDrawing> hostileDrawings();

} // namespace tessarine::codecs::testing
