// JPEG decoder (not written yet).
#include "imaging/decoders.h"

namespace tessarine::imaging {

DecodeResult decodeJpeg(Bytes, const Limits&)
{
    return { DecodeError::Unsupported, "JPEG is not read yet" };
}

} // namespace tessarine::imaging
