// One headless frame of 2,000 objects, each with an every-frame component, plus ten finds by name.
#include "platform/core/engine.h"

#include <benchmark/benchmark.h>

namespace {
struct Spinner : by::Component {
    float angle = 0;
    void on_frame() override { angle += 90.0f * static_cast<float>(by::engine().time.delta); }
};

void BM_HeadlessFrame(benchmark::State& state) {
    by::Engine engine;
    std::vector<by::SceneObject*> parents;
    for (int i = 0; i < 2000; ++i) {
        // Twenty trees of a hundred: a realistic depth for the finds to walk.
        by::SceneObject* parent = i % 100 == 0 ? nullptr : parents.back();
        auto* o = engine.create_object("Object" + std::to_string(i), parent);
        o->add<Spinner>();
        if (i % 100 == 0) parents.push_back(o);
    }
    engine.frame(1.0 / 60.0);
    int k = 0;
    for (auto _ : state) {
        engine.frame(1.0 / 60.0);
        for (int f = 0; f < 10; ++f)
            benchmark::DoNotOptimize(engine.find("Object" + std::to_string((k++ * 197) % 2000)));
    }
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace

BENCHMARK_MAIN();
