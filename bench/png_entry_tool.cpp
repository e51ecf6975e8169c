// Writes one image file as an icon whose frames 256 wide and wider are PNG entries, for timing against
// other tools as a whole process. Usage: tessarine-png-entry IMAGE ICON
#include "codecs/decode_image_file.h"
#include "ico/icon_file_writer.h"

#include <iostream>
#include <vector>

int main(int argc, char** argv)
{
    using namespace tessarine;
    if (argc != 3) {
        std::cerr << "usage: tessarine-png-entry IMAGE ICON\n";
        return 2;
    }
    const auto decoded = codecs::decodeImageFile(argv[1], { 4096, 4096 });
    if (!decoded.ok()) {
        std::cerr << "tessarine-png-entry: " << argv[1] << ": " << imaging::describe(decoded.error()) << '\n';
        return 1;
    }
    const std::vector<ico::IconSlot> slots { ico::makeIcon(decoded.image()) };
    const ico::WriteResult written = ico::writeIconFile(slots, argv[2], ico::LayoutOptions { 256 });
    return written.ok() && written.value() == 1 ? 0 : 1;
}
