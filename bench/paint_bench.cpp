// The pencil: a drag of 200 mouse samples at 1000 % zoom, from canvas points to pixels in the editor's
// stroke. What a sample costs must not grow with the frame: the stroke copies the picture once when it
// begins, never per sample.
#include "editor/session.h"
#include "quiet_prompter.h"

#include <benchmark/benchmark.h>

#ifdef TESSARINE_BENCH_GUI
#include "views/preview_paint.h"
#endif

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace tessarine;

constexpr int kSamples = 200;
constexpr float kZoomOffset = 900.0f; // 1000 %

// One frame of side x side, selected.
void putFrame(editor::Session& session, int side)
{
    frames::FrameList list;
    list.emplace_back(imaging::Image(side, side), "bench.png");
    session.editor.resetDocument(frames::Document(std::move(list), 0));
}

// The pixels under a drag round a circle of radius 60 canvas pixels (6 frame pixels) about the middle
// of a 1280 x 800 preview, as the canvas maps its mouse samples; the first is where the press was.
std::vector<imaging::PixelPoint> dragSamples(int side)
{
    std::vector<imaging::PixelPoint> samples;
    for (int i = 0; i <= kSamples; ++i) {
        const double angle = 2.0 * 3.14159265358979 * i / kSamples;
        const int x = 640 + static_cast<int>(std::lround(60.0 * std::cos(angle)));
        const int y = 400 + static_cast<int>(std::lround(60.0 * std::sin(angle)));
#ifdef TESSARINE_BENCH_GUI
        const QPoint p = views::previewSourcePoint(QSize(1280, 800), side, side, kZoomOffset, QPoint(x, y));
        samples.push_back({ p.x(), p.y() });
#else
        samples.push_back({ (x - 640 + 1000) / 10 - 100 + side / 2, (y - 400 + 1000) / 10 - 100 + side / 2 });
#endif
    }
    return samples;
}

// Seconds the samples of one drag took, press and release left out.
double timeDrag(
    editor::Session& session, const std::vector<imaging::PixelPoint>& samples, imaging::Rgba color)
{
    if (!session.painter.beginStroke("Pencil", samples.front(), color))
        return 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 1; i < samples.size(); ++i)
        session.painter.continueStroke(samples[i]);
    const auto end = std::chrono::steady_clock::now();
    session.painter.endStroke();
    return std::chrono::duration<double>(end - start).count();
}

// A whole drag on a 256 x 256 frame: press, 200 samples, release (which records the step).
void BM_PencilDrag(benchmark::State& state)
{
    bench::QuietPrompter prompter;
    editor::Session session(prompter);
    const int side = static_cast<int>(state.range(0));
    putFrame(session, side);
    const std::vector<imaging::PixelPoint> samples = dragSamples(side);
    std::uint8_t shade = 0;
    for (auto _ : state) {
        const imaging::Rgba color { ++shade, 0, 0, 255 }; // a new colour, so every drag changes pixels
        session.painter.beginStroke("Pencil", samples.front(), color);
        for (std::size_t i = 1; i < samples.size(); ++i)
            session.painter.continueStroke(samples[i]);
        session.painter.endStroke();
    }
    state.counters["samples"] = benchmark::Counter(
        static_cast<double>(kSamples) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PencilDrag)->Arg(256)->Unit(benchmark::kMicrosecond);

// The same drag on a 16 x 16 and a 512 x 512 frame, alternately in one run: the time per sample of each
// and their ratio, which should stay near 1.
void BM_PencilSampleCostBySize(benchmark::State& state)
{
    bench::QuietPrompter prompter;
    editor::Session small(prompter);
    editor::Session large(prompter);
    putFrame(small, 16);
    putFrame(large, 512);
    const std::vector<imaging::PixelPoint> smallSamples = dragSamples(16);
    const std::vector<imaging::PixelPoint> largeSamples = dragSamples(512);
    double smallSeconds = 0.0;
    double largeSeconds = 0.0;
    std::uint8_t shade = 0;
    for (auto _ : state) {
        const imaging::Rgba color { ++shade, 0, 0, 255 };
        const double s = timeDrag(small, smallSamples, color);
        const double l = timeDrag(large, largeSamples, color);
        smallSeconds += s;
        largeSeconds += l;
        state.SetIterationTime(s + l);
    }
    const double samples = static_cast<double>(kSamples) * static_cast<double>(state.iterations());
    state.counters["ns_per_sample_16"] = smallSeconds / samples * 1e9;
    state.counters["ns_per_sample_512"] = largeSeconds / samples * 1e9;
    state.counters["ratio_512_to_16"] = smallSeconds > 0.0 ? largeSeconds / smallSeconds : 0.0;
}
BENCHMARK(BM_PencilSampleCostBySize)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
