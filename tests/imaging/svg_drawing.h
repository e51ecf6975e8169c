// A test drawing in SVG whose exact area coverage is known: a clip path, a mask and partial alpha.
#pragma once

#include "imaging/image.h"

#include <string>

namespace tessarine::test {

// 48 x 48: a disc of blue at 80 % opacity clipped to a band, under an orange square at 60 % masked by a
// smaller disc.
std::string clippedMaskedSvg();

// The same drawing at side x side by exact area coverage (32 x 32 point samples a pixel of the formulas,
// averaged in premultiplied RGBA): what an ideal renderer gives.
imaging::Image clippedMaskedExact(int side);

} // namespace tessarine::test
