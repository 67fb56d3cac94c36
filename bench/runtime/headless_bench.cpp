// Headless frames per second of a 2,000-object scene, with the trace written to a file and without.
// Every frame twenty objects blink, so a traced frame writes twenty `active` events.
#include "platform/core/engine.h"
#include "platform/runtime/trace_file.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {
struct Blinker : by::Component {
    bool blink = false;
    int n = 0;
    void on_frame() override {
        if (blink && object().child_count() > 0) object().child(0)->set_active(++n % 2 == 0);
    }
};

void run_frames(benchmark::State& state, bool traced) {
    by::runtime::TraceFile trace;
    const auto file = std::filesystem::temp_directory_path() / "by_bench_trace.jsonl";
    std::string error;
    if (traced && !trace.open(file.string(), error)) state.SkipWithError(error.c_str());
    by::Engine engine;
    for (int i = 0; i < 1000; ++i) {
        auto* o = engine.create_object("Object" + std::to_string(i));
        auto* b = o->add<Blinker>();
        b->blink = i % 50 == 0;
        engine.create_object("Child" + std::to_string(i), o)->add<Blinker>();
    }
    for (auto _ : state)
        engine.frame(1.0 / 60.0);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove(file);
}

void BM_HeadlessFrameTraced(benchmark::State& state) {
    run_frames(state, true);
}
void BM_HeadlessFrameUntraced(benchmark::State& state) {
    run_frames(state, false);
}
BENCHMARK(BM_HeadlessFrameUntraced)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessFrameTraced)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
