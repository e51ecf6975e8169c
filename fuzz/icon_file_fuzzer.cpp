// libFuzzer target for the icon file reader: the directory, then every entry as the tools read them.
#include "imaging/decoders.h"
#include "imaging/icon_file_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessarine::imaging;
    const Bytes bytes(reinterpret_cast<const std::byte*>(data), size);
    const auto directory = readIconDirectory(bytes);
    if (!directory.ok())
        return 0;
    for (const auto& entry : directory.entries()) {
        const auto image = decodeIconEntry(bytes, entry, Limits {});
        if (image.ok() && (image.image().width() != entry.width || image.image().height() != entry.height))
            __builtin_trap(); // the directory must report the size the entry decodes to
    }
    (void)decodeIco(bytes, Limits {});
    return 0;
}
