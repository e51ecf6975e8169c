// Laying out an icon of the seven standard sizes against a plain copy of the same bytes.
#include "ico/icon_file_writer.h"

#include <benchmark/benchmark.h>

#include <array>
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
        const std::vector<std::uint8_t> file = ico::layoutIconFile(slots);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_IcoLayout);

// The floor: allocating and copying the finished file's bytes once.
void BM_IcoLayoutBaseline(benchmark::State& state)
{
    const std::vector<std::uint8_t> source = ico::layoutIconFile(sevenFrames());
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(source.begin(), source.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_IcoLayoutBaseline);

} // namespace
