// The game's runner with one extra component that logs a random draw at start (so tests see the seed)
// and logs the clicks of the buttons bound to it.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/runtime/runner.h"

namespace {
struct RandomProbe : by::Component {
    void on_start() override { by::log::debug("draw " + std::to_string(by::random().range(0, 1000000))); }
    void Clicked() { by::log::debug("clicked"); }
    static void describe(by::Describer<RandomProbe>& d) { d.op("Clicked", &RandomProbe::Clicked); }
};
} // namespace

int main(int argc, char** argv) {
    by::runtime::Setup setup;
    setup.register_types = [] { by::Registry::get().add<RandomProbe>("RandomProbe"); };
    return by::runtime::run(argc, argv, setup);
}
