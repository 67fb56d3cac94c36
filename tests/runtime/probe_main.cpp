// The game's runner with one extra component that logs a random draw at start: lets tests see the seed.
#include "core/engine.h"
#include "core/log.h"
#include "core/random.h"
#include "runtime/runner.h"

namespace {
struct RandomProbe : by::Component {
    void on_start() override { by::log::debug("draw " + std::to_string(by::random().range(0, 1000000))); }
    static void describe(by::Describer<RandomProbe>&) {}
};
} // namespace

int main(int argc, char** argv) {
    by::runtime::Setup setup;
    setup.register_types = [] { by::Registry::get().add<RandomProbe>("RandomProbe"); };
    setup.install = [](by::Engine&, const by::runtime::Options&) { return by::runtime::make_bare_frontend(); };
    return by::runtime::run(argc, argv, setup);
}
