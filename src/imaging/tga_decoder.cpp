// TGA decoder (not written yet).
#include "imaging/decoders.h"

namespace tessarine::imaging {

DecodeResult decodeTga(Bytes, const Limits&)
{
    return { DecodeError::Unsupported, "TGA is not read yet" };
}

bool looksLikeTga(Bytes)
{
    return false;
}

} // namespace tessarine::imaging
