// The icon file layout (placeholder until the writer lands).
#include "ico/icon_file_writer.h"

namespace tessarine::ico {

std::vector<std::uint8_t> layoutIconFile(std::span<const IconSlot> images)
{
    (void)images;
    return {};
}

int writeIconFile(std::span<const IconSlot> images, const std::filesystem::path& path)
{
    (void)images;
    (void)path;
    return 0;
}

} // namespace tessarine::ico
