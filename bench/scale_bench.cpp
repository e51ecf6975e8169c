// Scaling one 1024 x 1024 picture to the seven common icon sizes, beside decoding the same picture from PNG
// (BM_DecodePng/1024): how a scale compares with the decode that precedes it. Crisp edges and rendering an
// SVG to every size Windows uses are timed beside it, and every side up to 512 of a 4096 x 4096 picture.
#include "artwork.h"
#include "codecs/svg_renderer.h"
#include "editor/scale_offer.h"
#include "imaging/resample.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tessarine;

constexpr imaging::PixelSize kSizes[]
    = { { 16, 16 }, { 24, 24 }, { 32, 32 }, { 48, 48 }, { 64, 64 }, { 128, 128 }, { 256, 256 } };

// All seven in one call, as the program and tessarine-cli ask for them.
void BM_ScaleStandardSizes(benchmark::State& state)
{
    const auto source = bench::artwork(1024);
    for (auto _ : state) {
        auto scaled = imaging::scaleToSizes(source, kSizes);
        if (!scaled)
            state.SkipWithError("scale failed");
        benchmark::DoNotOptimize(scaled);
    }
}

// Each size from the whole source: what sharing the work saves.
void BM_ScaleStandardSizesOneByOne(benchmark::State& state)
{
    const auto source = bench::artwork(1024);
    for (auto _ : state) {
        for (const auto size : kSizes) {
            auto scaled = imaging::scaleToFit(source, size.width, size.height);
            if (!scaled)
                state.SkipWithError("scale failed");
            benchmark::DoNotOptimize(scaled);
        }
    }
}

// The same with Crisp edges: every size tries its sub-pixel placements.
void BM_ScaleCrisp(benchmark::State& state)
{
    const auto source = bench::artwork(1024);
    for (auto _ : state) {
        auto scaled = imaging::scaleToSizes(source, kSizes, { .crisp = true });
        if (!scaled)
            state.SkipWithError("scale failed");
        benchmark::DoNotOptimize(scaled);
    }
}

// An icon drawing, loaded and rendered to the 15 sizes of "windows-all" (Arg 1: with Crisp edges).
void BM_RenderSvgSizes(benchmark::State& state)
{
    const std::string svg = bench::iconSvg();
    std::vector<imaging::PixelSize> sizes;
    for (const int side : editor::kWindowsAllScalesSizes)
        sizes.push_back({ side, side });
    for (auto _ : state) {
        auto loaded = codecs::loadSvg(std::as_bytes(std::span(svg.data(), svg.size())));
        if (!loaded) {
            state.SkipWithError("load failed");
            break;
        }
        auto images = codecs::renderSvgToSizes(loaded.value(), sizes, { .crisp = state.range(0) != 0 });
        if (!images)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(images);
    }
}

// Every side from 1 to 512 of a 4096 x 4096 picture in one call: the sides above 256 read one working copy.
std::vector<imaging::PixelSize> everySide(int from, int to)
{
    std::vector<imaging::PixelSize> sizes;
    for (int side = from; side <= to; ++side)
        sizes.push_back({ side, side });
    return sizes;
}

const imaging::Image& hugeArtwork()
{
    static const imaging::Image source = bench::artwork(4096);
    return source;
}

void BM_ScaleEverySide(benchmark::State& state)
{
    const auto sizes = everySide(1, 512);
    for (auto _ : state) {
        auto scaled = imaging::scaleToSizes(hugeArtwork(), sizes);
        if (!scaled)
            state.SkipWithError("scale failed");
        benchmark::DoNotOptimize(scaled);
    }
}

// The baseline: each side above 256 from the whole source, the rest from the 512, as before the working copy.
void BM_ScaleEverySideEachFromSource(benchmark::State& state)
{
    auto small = everySide(1, 256);
    small.push_back({ 512, 512 });
    for (auto _ : state) {
        for (int side = 257; side < 512; ++side)
            benchmark::DoNotOptimize(imaging::scaleToFit(hugeArtwork(), side, side));
        auto scaled = imaging::scaleToSizes(hugeArtwork(), small);
        if (!scaled)
            state.SkipWithError("scale failed");
        benchmark::DoNotOptimize(scaled);
    }
}

} // namespace

BENCHMARK(BM_ScaleEverySide)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ScaleEverySideEachFromSource)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ScaleStandardSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleCrisp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSvgSizes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleStandardSizesOneByOne)->Unit(benchmark::kMillisecond);
