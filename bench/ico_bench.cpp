// Laying out an icon of the seven standard sizes against a plain copy of the same bytes; a 256 x 256
// frame as a PNG entry beside the same frame as a bitmap entry.
#include "artwork.h"
#include "codecs/decode_image_file.h"
#include "ico/icon_file_writer.h"
#include "ico/png_entry.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

using namespace tessarine;

constexpr std::array kSizes { 16, 24, 32, 48, 64, 128, 256 };

const std::vector<ico::IconSlot>& sevenFrames()
{
    static const std::vector<ico::IconSlot> slots = [] {
        std::vector<ico::IconSlot> out;
        for (const int size : kSizes) {
            imaging::Image image(size, size);
            auto pixels = image.pixels();
            for (std::size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = static_cast<std::uint8_t>(i * 7);
            out.push_back(ico::makeIcon(image));
        }
        return out;
    }();
    return slots;
}

void BM_IcoLayout(benchmark::State& state)
{
    const auto& slots = sevenFrames();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> file = ico::layoutIconFile(slots).value();
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_IcoLayout);

// The floor: allocating and copying the finished file's bytes once.
void BM_IcoLayoutBaseline(benchmark::State& state)
{
    const std::vector<std::uint8_t> source = ico::layoutIconFile(sevenFrames()).value();
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(source.begin(), source.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_IcoLayoutBaseline);

// Arg 0: the program's own 256 x 256 icon (flat shapes, soft edges); 1: gradients with grain.
const ico::IconImage& artworkFrame(std::int64_t which)
{
    static const ico::IconImage icon = [] {
        const auto decoded = codecs::decodeImageFile(
            TESSARINE_SOURCE_DIR "/resources/icons/tessarine-256.png", { 256, 256 });
        if (!decoded.ok())
            std::abort(); // the benchmark is meaningless without its input
        return *ico::makeIcon(decoded.image());
    }();
    static const ico::IconImage grain = *ico::makeIcon(bench::artwork(256));
    return which == 0 ? icon : grain;
}

void BM_EncodePngEntry(benchmark::State& state)
{
    const auto& frame = artworkFrame(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> png = ico::encodePngEntry(frame).value();
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["entry_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodePngEntry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The baseline: the same frame laid out as a bitmap entry, as every frame is without PNG entries.
void BM_BitmapEntryLayout(benchmark::State& state)
{
    const std::vector<ico::IconSlot> slots { artworkFrame(state.range(0)) };
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> file = ico::layoutIconFile(slots).value();
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["entry_bytes"] = static_cast<double>(bytes - 22); // less the directory
}
BENCHMARK(BM_BitmapEntryLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
