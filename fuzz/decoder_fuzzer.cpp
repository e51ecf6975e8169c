// libFuzzer target for one image decoder, chosen at build time by TESSARINE_FUZZ_DECODER.
#include "codecs/decoders.h"

#include <cstddef>
#include <cstdint>

// The program's frame limit: decoders keep no size rule of their own.
constexpr tessarine::imaging::Limits kFuzzLimits { 512, 512 };

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessarine::imaging;
    using namespace tessarine::codecs;
    const Bytes bytes(reinterpret_cast<const std::byte*>(data), size);
    const auto result = TESSARINE_FUZZ_DECODER(bytes, kFuzzLimits);
    if (result.ok()) {
        // Touch every pixel, so that a wrong size shows as an out-of-bounds read.
        unsigned sum = 0;
        for (const auto byte : result.image().pixels())
            sum += byte;
        static volatile unsigned sink;
        sink = sum;
    }
    return 0;
}
