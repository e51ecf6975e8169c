// Frames into icon images (placeholder until the writer lands).
#include "ico/icon_image.h"

namespace tessarine::ico {

IconSlot makeIcon(const imaging::Image& image)
{
    (void)image;
    return std::nullopt;
}

} // namespace tessarine::ico
