// A reader nobody here wrote: icoutils' icotool must list every entry of what we write.
#include "ico/icon_file_writer.h"
#include "ico_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace tessarine::ico {
namespace {

namespace fs = std::filesystem;
using test::patternedIcon;

// Everything the command prints, stdout and stderr together.
std::string run(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
    std::string output;
    if (!pipe)
        return output;
    char buffer[512];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        output.append(buffer, n);
    return output;
}

TEST(Icotool, ListsEveryEntryWithItsRealSizeAndDepth)
{
    if (std::system("command -v icotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "icotool is not installed (scripts/install-deps installs icoutils)";

    const std::vector<IconSlot> slots { patternedIcon(16, 16, 32), patternedIcon(32, 32, 4), std::nullopt,
        patternedIcon(48, 48, 8), patternedIcon(20, 10, 1), patternedIcon(24, 24, 24),
        patternedIcon(256, 256, 32), patternedIcon(300, 300, 32) };
    const fs::path file
        = fs::temp_directory_path() / ("tessarine-icotool-" + std::to_string(::getpid()) + ".ico");
    ASSERT_EQ(imagesWritten(writeIconFile(slots, file)), 7);

    const std::string listing = run("icotool -l '" + file.string() + "'");
    fs::remove(file);
    EXPECT_EQ(listing,
        "--icon --index=1 --width=16 --height=16 --bit-depth=32 --palette-size=0\n"
        "--icon --index=2 --width=32 --height=32 --bit-depth=4 --palette-size=16\n"
        "--icon --index=3 --width=48 --height=48 --bit-depth=8 --palette-size=256\n"
        "--icon --index=4 --width=20 --height=10 --bit-depth=1 --palette-size=2\n"
        "--icon --index=5 --width=24 --height=24 --bit-depth=24 --palette-size=0\n"
        "--icon --index=6 --width=256 --height=256 --bit-depth=32 --palette-size=0\n"
        "--icon --index=7 --width=300 --height=300 --bit-depth=32 --palette-size=0\n");
}

} // namespace
} // namespace tessarine::ico
