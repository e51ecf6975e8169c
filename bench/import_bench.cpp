// Importing ten 512 x 512 PNGs against decoding them alone: import should add next to nothing.
#include "codecs/decode_image_file.h"
#include "editor/session.h"
#include "quiet_prompter.h"

#include "../tests/support/png_fixture.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace tessarine;

constexpr int kFiles = 10;
constexpr int kSide = 512;

// Ten files in a folder of their own, written once for the whole run.
const std::vector<std::string>& tenPngs()
{
    static const std::vector<std::string> paths = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tessarine-import-bench";
        std::filesystem::create_directories(dir);
        std::vector<std::string> out;
        for (int i = 0; i < kFiles; ++i) {
            imaging::Image image = support::patternImage(kSide, kSide);
            image.pixels()[0] = static_cast<std::uint8_t>(i); // ten different files
            const std::string path = (dir / ("frame" + std::to_string(i) + ".png")).string();
            if (!support::writePngFile(path, image))
                return std::vector<std::string> {};
            out.push_back(path);
        }
        return out;
    }();
    return paths;
}

// Opens the same files every time and answers Yes to the duplicate questions (all are 512 x 512).
class OpeningPrompter : public bench::QuietPrompter {
public:
    std::vector<std::string> chooseFilesToOpen(std::string_view, std::span<const editor::FileFilter>) override
    {
        return tenPngs();
    }
};

void BM_DecodeTenPngs(benchmark::State& state)
{
    if (tenPngs().size() != kFiles) {
        state.SkipWithError("cannot write the PNG files");
        return;
    }
    // The ten images stay alive together, as an import's frames do: that memory is part of the work.
    for (auto _ : state) {
        std::vector<imaging::Image> images;
        images.reserve(kFiles);
        for (const std::string& path : tenPngs()) {
            imaging::DecodeResult decoded = codecs::decodeImageFile(path, frames::kFrameLimits);
            if (decoded)
                images.push_back(std::move(decoded).image());
        }
        if (images.size() != kFiles)
            state.SkipWithError("a file did not decode");
        benchmark::DoNotOptimize(images);
    }
}
BENCHMARK(BM_DecodeTenPngs)->Unit(benchmark::kMillisecond);

void BM_ImportTenPngs(benchmark::State& state)
{
    if (tenPngs().size() != kFiles) {
        state.SkipWithError("cannot write the PNG files");
        return;
    }
    OpeningPrompter prompter;
    editor::Session session(prompter);
    editor::Editor& editor = session.editor;
    for (auto _ : state) {
        // Open replaces the ten frames of the previous round; nothing is unsaved, so nothing asks first.
        editor.resetDocument({});
        session.importer.importImages(false);
        if (editor.document().frames().size() != kFiles)
            state.SkipWithError("the import did not load ten frames");
        benchmark::DoNotOptimize(editor.document());
    }
}
BENCHMARK(BM_ImportTenPngs)->Unit(benchmark::kMillisecond);

} // namespace
