// Another reader nobody here wrote: Pillow must read every entry of what we write, PNG or bitmap.
#include "ico/icon_file_writer.h"
#include "ico_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace tessarine::ico {
namespace {

namespace fs = std::filesystem;
using test::patternedImage;
using test::run;

// Debian's interpreter, which has python3-pil; the one first in PATH may not.
constexpr const char* kPython = "/usr/bin/python3";

// Writes each entry's pixels as raw R, G, B, A to folder/<width>x<height>.rgba and prints the sizes in
// Pillow's order (largest first). Pillow warns that a 512 entry is not the 256 its directory byte says.
constexpr const char* kDumpEntries = R"(
import sys, warnings
from PIL import Image
warnings.simplefilter('ignore')
icon = Image.open(sys.argv[1])
for i in range(len(icon.ico.entry)):
    frame = icon.ico.frame(i).convert('RGBA')
    open('%s/%dx%d.rgba' % ((sys.argv[2],) + frame.size), 'wb').write(frame.tobytes())
    print('%dx%d' % frame.size)
)";

std::vector<std::uint8_t> rgbaOf(const imaging::Image& image)
{
    std::vector<std::uint8_t> out(image.pixels().begin(), image.pixels().end());
    for (std::size_t i = 0; i < out.size(); i += 4)
        std::swap(out[i], out[i + 2]);
    return out;
}

TEST(Pillow, ReadsEveryEntryWithItsExactPixels)
{
    // A reader nobody here wrote is the point: without it the check fails rather than passing unseen.
    if (std::system((std::string(kPython) + " -c 'import PIL' >/dev/null 2>&1").c_str()) != 0)
        GTEST_FAIL() << "Pillow is not installed (scripts/install-deps installs python3-pil)";

    const std::vector<imaging::Image> images { patternedImage(16, 16), patternedImage(48, 48),
        patternedImage(256, 256), patternedImage(512, 512) };
    std::vector<IconSlot> slots;
    for (const auto& image : images)
        slots.push_back(makeIcon(image));
    const fs::path folder = fs::temp_directory_path() / ("tessarine-pillow-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "png.ico";
    ASSERT_EQ(imagesWritten(writeIconFile(slots, file, LayoutOptions { 256 })), 4);
    const fs::path script = folder / "dump.py";
    std::ofstream(script) << kDumpEntries;

    EXPECT_EQ(run(std::string(kPython) + " '" + script.string() + "' '" + file.string() + "' '"
                  + folder.string() + "'"),
        "512x512\n256x256\n48x48\n16x16\n");
    for (const auto& image : images) {
        const auto size = std::to_string(image.width()) + "x" + std::to_string(image.height());
        std::ifstream in(folder / (size + ".rgba"), std::ios::binary);
        const std::vector<std::uint8_t> theirs { std::istreambuf_iterator<char>(in), {} };
        EXPECT_TRUE(theirs == rgbaOf(image)) << size;
    }
    fs::remove_all(folder);
}

// Palette entries as Pillow reads them: the colours of their table where the mask is clear, transparent
// where it is set.
TEST(Pillow, ReadsPaletteEntriesAsWeMeantThem)
{
    if (std::system((std::string(kPython) + " -c 'import PIL' >/dev/null 2>&1").c_str()) != 0)
        GTEST_FAIL() << "Pillow is not installed (scripts/install-deps installs python3-pil)";

    const std::vector<IconSlot> slots = test::paletteIcons();
    const fs::path folder
        = fs::temp_directory_path() / ("tessarine-pillow-palette-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "palette.ico";
    ASSERT_EQ(imagesWritten(writeIconFile(slots, file)), 5);
    const fs::path script = folder / "dump.py";
    std::ofstream(script) << kDumpEntries;
    EXPECT_EQ(run(std::string(kPython) + " '" + script.string() + "' '" + file.string() + "' '"
                  + folder.string() + "'"),
        "48x48\n32x32\n24x24\n16x16\n33x7\n");
    for (const IconSlot& slot : slots) {
        const auto size = std::to_string(slot->width) + "x" + std::to_string(slot->height);
        std::ifstream in(folder / (size + ".rgba"), std::ios::binary);
        const std::vector<std::uint8_t> theirs { std::istreambuf_iterator<char>(in), {} };
        EXPECT_TRUE(theirs == rgbaOf(test::pixelsOf(*slot))) << size;
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace tessarine::ico
