// The codecs speak the imaging layer's vocabulary (Image, Limits, the results, the byte readers), so inside
// tessarine::codecs those names need no qualification.
#pragma once

#include "imaging/bytes.h"
#include "imaging/decode_result.h"
#include "imaging/dimensions.h"

namespace tessarine::codecs {
using namespace tessarine::imaging; // NOLINT(google-build-using-namespace): a layer on its base vocabulary
} // namespace tessarine::codecs
