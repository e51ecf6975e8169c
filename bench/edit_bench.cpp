// An edit of one frame among many: what the undo history keeps per step and what the edit costs as the
// document grows. Pictures are shared between the document and its history, so both stay at one frame's
// worth whatever the frame count.
#include "editor/editor.h"
#include "imaging/pixel_ops.h"
#include "quiet_prompter.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace tessarine;

constexpr int kSide = 256;
constexpr int kEdits = 100;

// count frames of kSide x kSide, each different, the middle one selected.
frames::Document document(int count)
{
    frames::FrameList list;
    for (int i = 0; i < count; ++i) {
        imaging::Image picture(kSide, kSide);
        picture.pixels()[0] = static_cast<std::uint8_t>(i);
        list.emplace_back(std::move(picture), "frame.png");
    }
    return frames::Document(std::move(list), count / 2);
}

// One Shift step of the selected frame through the editor's one edit path; its time in seconds.
double shiftOnce(editor::Editor& editor)
{
    const int row = *editor.document().selectedIndex();
    const auto start = std::chrono::steady_clock::now();
    editor.apply("Shift", [row](frames::Document& doc) {
        return doc.replacePicture(row, imaging::shifted(doc.at(row).picture(), 1, 0, true));
    });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Counters: HistoryPerStep, the history's bytes per step over one frame's pixel bytes (at most 1.1);
// EditTime64over16, the time per edit with 64 frames over that with 16. The two documents are edited in
// turn, so both meet the same state of the memory allocator and the same load on the machine.
void BM_EditOneFrameOfMany(benchmark::State& state)
{
    constexpr double kFrameBytes = double { kSide } * kSide * imaging::Image::kBytesPerPixel;
    double fewSeconds = 0;
    double manySeconds = 0;
    double fewPerStep = 0;
    double manyPerStep = 0;
    for (auto _ : state) {
        bench::QuietPrompter prompter;
        editor::Editor few(prompter);
        editor::Editor many(prompter);
        few.resetDocument(document(16));
        many.resetDocument(document(64));
        for (int i = 0; i < kEdits; ++i) {
            // Which goes first alternates, so neither always finds memory the other just freed.
            if (i % 2 == 0) {
                fewSeconds += shiftOnce(few);
                manySeconds += shiftOnce(many);
            } else {
                manySeconds += shiftOnce(many);
                fewSeconds += shiftOnce(few);
            }
        }
        fewPerStep = static_cast<double>(few.historyBytes()) / kEdits / kFrameBytes;
        manyPerStep = static_cast<double>(many.historyBytes()) / kEdits / kFrameBytes;
    }
    state.counters["HistoryPerStep"] = fewPerStep;
    state.counters["HistoryPerStep64"] = manyPerStep;
    state.counters["EditTime64over16"] = manySeconds / fewSeconds;
    state.counters["EditMicroseconds16"]
        = fewSeconds / (static_cast<double>(state.iterations()) * kEdits) * 1e6;
}
BENCHMARK(BM_EditOneFrameOfMany)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
