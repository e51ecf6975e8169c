// BMP decoder (not written yet).
#include "imaging/decoders.h"

namespace tessarine::imaging {

DecodeResult decodeBmp(Bytes, const Limits&)
{
    return { DecodeError::Unsupported, "BMP is not read yet" };
}

} // namespace tessarine::imaging
