// JPEG 2000 decoder (not written yet).
#include "imaging/decoders.h"

namespace tessarine::imaging {

DecodeResult decodeJpeg2000(Bytes, const Limits&)
{
    return { DecodeError::Unsupported, "JPEG 2000 is not read yet" };
}

} // namespace tessarine::imaging
