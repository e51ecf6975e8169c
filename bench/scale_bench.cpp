// Scaling one 1024 x 1024 picture to the seven common icon sizes, beside decoding the same picture from PNG
// (BM_DecodePng/1024): how a scale compares with the decode that precedes it.
#include "artwork.h"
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
        if (scaled.back().isNull())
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
            if (scaled.isNull())
                state.SkipWithError("scale failed");
            benchmark::DoNotOptimize(scaled);
        }
    }
}

} // namespace

BENCHMARK(BM_ScaleStandardSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleStandardSizesOneByOne)->Unit(benchmark::kMillisecond);
