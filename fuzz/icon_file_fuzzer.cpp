// libFuzzer target for the icon file reader: the directory, every entry as the tools read them, and the
// frames an opened icon becomes.
#include "codecs/decoders.h"
#include "codecs/icon_file_reader.h"

#include <cstddef>
#include <cstdint>

// The program's frame limit: decoders keep no size rule of their own.
constexpr tessarine::imaging::Limits kFuzzLimits { 512, 512 };

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessarine::imaging;
    using namespace tessarine::codecs;
    const Bytes bytes(reinterpret_cast<const std::byte*>(data), size);
    // Every frame must have the size its entry's header gave, and no two frames one size.
    const auto frames = decodeIconFrames(bytes, kFuzzLimits);
    if (frames.ok()) {
        for (std::size_t i = 0; i < frames.frames().size(); ++i) {
            const auto& [entry, image] = frames.frames()[i];
            if (image.ok()
                && (image.image().width() != entry.width || image.image().height() != entry.height))
                __builtin_trap();
            for (std::size_t j = 0; j < i; ++j) {
                const auto& other = frames.frames()[j].entry;
                if (other.width == entry.width && other.height == entry.height)
                    __builtin_trap();
            }
        }
    }
    const auto directory = readIconDirectory(bytes);
    if (!directory.ok())
        return 0;
    for (const auto& entry : directory.entries()) {
        const auto image = decodeIconEntry(bytes, entry, kFuzzLimits);
        if (image.ok() && (image.image().width() != entry.width || image.image().height() != entry.height))
            __builtin_trap(); // the directory must report the size the entry decodes to
    }
    (void)decodeIco(bytes, kFuzzLimits);
    return 0;
}
