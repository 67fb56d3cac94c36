// Boran & Yelli: the game binary.
#include "runtime/runner.h"

int main(int argc, char** argv) {
    by::runtime::Setup setup;
    setup.register_types = [] {};
    return by::runtime::run(argc, argv, setup);
}
