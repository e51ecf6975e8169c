// ICO decoder (not written yet).
#include "imaging/decoders.h"

namespace tessarine::imaging {

DecodeResult decodeIco(Bytes, const Limits&)
{
    return { DecodeError::Unsupported, "ICO is not read yet" };
}

} // namespace tessarine::imaging
