// One decoder per format: bytes in, an image or an error out. The size is checked against the limits
// from the header before any pixel is decoded.
#pragma once

#include "imaging/decode_result.h"

#include <cstddef>
#include <span>

namespace tessarine::imaging {

using Bytes = std::span<const std::byte>;

DecodeResult decodePng(Bytes data, const Limits& limits);
DecodeResult decodeJpeg(Bytes data, const Limits& limits);
DecodeResult decodeTiff(Bytes data, const Limits& limits);
DecodeResult decodeJpeg2000(Bytes data, const Limits& limits); // JP2 files and raw J2K codestreams
DecodeResult decodeBmp(Bytes data, const Limits& limits);
DecodeResult decodeTga(Bytes data, const Limits& limits);
DecodeResult decodeIco(Bytes data, const Limits& limits); // ICO and CUR: the largest entry

} // namespace tessarine::imaging
