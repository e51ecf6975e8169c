// TIFF decoder (not written yet).
#include "imaging/decoders.h"

namespace tessarine::imaging {

DecodeResult decodeTiff(Bytes, const Limits&)
{
    return { DecodeError::Unsupported, "TIFF is not read yet" };
}

} // namespace tessarine::imaging
