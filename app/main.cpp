// Boran & Yelli: the game binary.
#include "runtime/runner.h"

int main(int argc, char** argv) {
    by::runtime::Setup setup;
    setup.register_types = [] {};
    setup.install = [](by::Engine&, const by::runtime::Options& options) -> std::unique_ptr<by::runtime::Frontend> {
        if (!options.headless) return nullptr;
        return by::runtime::make_bare_frontend();
    };
    return by::runtime::run(argc, argv, setup);
}
