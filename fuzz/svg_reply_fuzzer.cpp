// libFuzzer target for what a helper that was taken over could send back: any bytes read as the reply to
// a request for two sizes. Every picture read must be the size asked for; nothing else may get through.
#include "codecs/svg_render_protocol.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessarine::codecs;
    constexpr PixelSize kSizes[] = { { 2, 2 }, { 3, 1 } };
    const auto reply = parseReply(std::as_bytes(std::span(data, size)), kSizes);
    if (!reply.ok() || reply.value().refused)
        return 0;
    if (reply.value().images.size() != 2)
        __builtin_trap();
    for (std::size_t i = 0; i < 2; ++i) {
        if (reply.value().images[i].width() != kSizes[i].width
            || reply.value().images[i].height() != kSizes[i].height)
            __builtin_trap();
    }
    return 0;
}
