// Boran & Yelli: the game binary.
#include "flow/register.h"
#include "runtime/runner.h"

int main(int argc, char** argv) {
    by::runtime::Setup setup;
    setup.register_types = [] { by::game::register_types(); };
    return by::runtime::run(argc, argv, setup);
}
