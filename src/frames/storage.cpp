// Storage rules and names.
#include "frames/storage.h"

namespace tessarine::frames {

// Checks which options a storage may combine, picks one for frames given none, and labels it by
// kind and depth alone, so dithering and standard colours do not show.
bool Storage::isValid() const
{
    if (png)
        return bitsPerPixel == 32 && !dither && !standardColours;
    switch (bitsPerPixel) {
    case 32:
        return !dither && !standardColours;
    case 8:
    case 1:
        return !standardColours;
    case 4:
        return true;
    }
    return false;
}

Storage defaultStorage(int width, int pngFromWidth)
{
    // With 256, a frame 256 wide becomes PNG and one 255 wide a bitmap, whatever their height.
    return pngFromWidth > 0 && width >= pngFromWidth ? Storage::pngEntry() : Storage::bitmap(32);
}

std::string storageLabel(const Storage& storage)
{
    return storage.png ? std::string("PNG") : std::to_string(storage.bitsPerPixel) + "-bit";
}

} // namespace tessarine::frames
