// Boran & Yelli: the game binary.
#include "game/author/chapter_start.h"
#include "game/author/check_command.h"
#include "game/flow/register.h"
#include "platform/runtime/runner.h"

#include <iostream>

// Hands the runner the game's own hooks, all set before the run call, and returns its result as
// the process exit code.
int main(int argc, char** argv) {
    by::runtime::Setup setup;
    // Only stores the callable; no type is registered at this point.
    setup.register_types = [] { by::game::register_types(); };
    setup.check = [] { return by::author::run_check(std::cout); };
    setup.prepare_chapter = by::author::write_chapter_progress;
    setup.enter_chapter = by::author::enter_chapter;
    return by::runtime::run(argc, argv, setup);
}
