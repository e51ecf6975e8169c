// tessarine-bench entry point; the views' benchmarks need a QGuiApplication on the offscreen platform.
#include <benchmark/benchmark.h>

#ifdef TESSARINE_BENCH_GUI
#include <QGuiApplication>
#endif

int main(int argc, char** argv)
{
#ifdef TESSARINE_BENCH_GUI
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
