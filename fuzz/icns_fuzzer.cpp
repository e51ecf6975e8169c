// libFuzzer target for the .icns reader: the element list, every element as --list and --extract read
// them, and the frames an opened file becomes.
#include "codecs/decoders.h"
#include "codecs/icns_reader.h"

#include <cstddef>
#include <cstdint>

// The program's frame limit: decoders keep no size rule of their own.
constexpr tessarine::imaging::Limits kFuzzLimits { 512, 512 };

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessarine::imaging;
    using namespace tessarine::codecs;
    const Bytes bytes(reinterpret_cast<const std::byte*>(data), size);
    // Every frame must have the size its element gave, and no two frames one size.
    const auto frames = decodeIcnsFrames(bytes, kFuzzLimits);
    if (frames.ok()) {
        for (std::size_t i = 0; i < frames.frames().size(); ++i) {
            const auto& [element, image] = frames.frames()[i];
            if (image.ok()
                && (image.image().width() != element.width || image.image().height() != element.height))
                __builtin_trap();
            for (std::size_t j = 0; j < i; ++j) {
                const auto& other = frames.frames()[j].element;
                if (other.width == element.width && other.height == element.height)
                    __builtin_trap();
            }
        }
    }
    const auto scanned = scanIcnsElements(bytes);
    if (!scanned.ok())
        return 0;
    for (const auto& element : scanned.elements()) {
        if (element.kind != IcnsKind::Image || element.unreadable)
            continue;
        const auto image = decodeIcnsElement(bytes, scanned.elements(), element, kFuzzLimits);
        if (image.ok()
            && (image.image().width() != element.width || image.image().height() != element.height))
            __builtin_trap();
    }
    (void)decodeIcns(bytes, kFuzzLimits);
    return 0;
}
