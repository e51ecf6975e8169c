// Writes the analytic picture for bench/scale-closeness.py: source.png (1024 x 1024), and for each standard
// icon size direct-N.png (drawn at that size), single-N.png (source.png scaled by scaleToFit) and
// shared-N.png (scaled by scaleToSizes with all ten sizes at once).
#include "analytic_picture.h"
#include "ico/png_entry.h"
#include "imaging/resample.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool writePng(const std::filesystem::path& path, const tessarine::imaging::Image& image)
{
    const auto bytes = tessarine::ico::encodePng(image).value();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && out.good();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_analytic_pictures OUTDIR\n");
        return 2;
    }
    using namespace tessarine;
    const std::filesystem::path dir = argv[1];
    const auto source = test::analyticSource();
    bool ok = writePng(dir / "source.png", source);
    const auto shared = imaging::scaleToSizes(source, test::kStandardIconSizes).value();
    for (std::size_t i = 0; i < shared.size(); ++i) {
        const int side = test::kStandardIconSizes[i].width;
        const auto name = std::to_string(side) + ".png";
        ok = writePng(dir / ("direct-" + name), test::analyticDirect(side)) && ok;
        ok = writePng(dir / ("single-" + name), imaging::scaleToFit(source, side, side).value()) && ok;
        ok = writePng(dir / ("shared-" + name), shared[i]) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "write_analytic_pictures: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
