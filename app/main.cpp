// Boran & Yelli: the game binary.
#include "author/chapter_start.h"
#include "author/check_command.h"
#include "flow/register.h"
#include "runtime/runner.h"

#include <iostream>

int main(int argc, char** argv) {
    by::runtime::Setup setup;
    setup.register_types = [] { by::game::register_types(); };
    setup.check = [] { return by::author::run_check(std::cout); };
    setup.prepare_chapter = by::author::write_chapter_progress;
    setup.enter_chapter = by::author::enter_chapter;
    return by::runtime::run(argc, argv, setup);
}
