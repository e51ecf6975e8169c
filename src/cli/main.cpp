// tessarine-cli: composes, lists and extracts icons from build scripts, without Qt.
#include "cli/compose.h"
#include "cli/inspect.h"
#include "cli/reporting.h"
#include "version.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tessarine::cli;

constexpr std::string_view kUsage = "usage: tessarine-cli -o OUT.ico IMAGE...\n"
                                    "       tessarine-cli --list ICON.ico\n"
                                    "       tessarine-cli --extract ICON.ico DIR\n"
                                    "       tessarine-cli --help | --version\n";

constexpr std::string_view kHelp
    = "Composes Windows icon files from images, lists and extracts their entries.\n"
      "\n"
      "  -o OUT.ico IMAGE...       one frame per image (PNG, BMP, JPEG, TIFF, TGA, ICO, JPEG 2000), at most\n"
      "                            512x512 each, ordered smallest area first; OUT.ico is replaced only by a\n"
      "                            complete file, and only when it is a regular file (or a link to one).\n"
      "                            Images of a size already given are kept, with a warning. Arguments\n"
      "                            after -- are images, even when they begin with '-'.\n"
      "  --list ICON.ico           one line per entry: index, width x height, bits per pixel, bytes, offset\n"
      "  --extract ICON.ico DIR    each entry up to 512x512 as DIR/<index>-<width>x<height>.png; files of\n"
      "                            those names in DIR are replaced, symbolic links there are not followed\n"
      "  -h, --help                this text\n"
      "  --version                 the version\n"
      "\n"
      "Exit status: 0 on success, 1 when a file is refused or cannot be read or written, 2 for wrong\n"
      "arguments.\n";

int usageError(std::string_view problem)
{
    std::cerr << "tessarine-cli: " << problem << '\n' << kUsage;
    return kExitUsage;
}

int run(const std::vector<std::string>& args)
{
    if (args.empty())
        return usageError("nothing to do");
    const std::string& command = args[0];
    if (command == "-h" || command == "--help") {
        if (args.size() != 1)
            return usageError("--help takes no arguments");
        std::cout << kUsage << '\n' << kHelp;
        return kExitOk;
    }
    if (command == "--version") {
        if (args.size() != 1)
            return usageError("--version takes no arguments");
        std::cout << "tessarine-cli " << tessarine::kVersion << '\n';
        return kExitOk;
    }
    if (command == "--list") {
        if (args.size() != 2)
            return usageError("--list takes one icon file");
        return listIcon(args[1], std::cout, std::cerr);
    }
    if (command == "--extract") {
        if (args.size() != 3)
            return usageError("--extract takes an icon file and a folder");
        return extractIcon(args[1], args[2], std::cout, std::cerr);
    }
    if (command == "-o") {
        if (args.size() < 2 || args[1].empty())
            return usageError("-o needs an output file");
        // After "--", wherever it comes, every argument is an image, even one whose name begins with '-'.
        std::vector<std::string> images;
        bool optionsEnded = false;
        for (std::size_t i = 2; i < args.size(); ++i) {
            if (!optionsEnded && args[i] == "--")
                optionsEnded = true;
            else if (!optionsEnded && args[i].size() > 1 && args[i][0] == '-')
                return usageError("unknown option " + args[i]);
            else
                images.push_back(args[i]);
        }
        if (images.empty())
            return usageError("-o needs at least one image");
        return composeIcon(args[1], images, std::cerr);
    }
    return usageError("unknown option " + command);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return run(args);
}
