#pragma once
// The game's entry point: command line, start-up checks, the headless or windowed main loop, and the
// scenario player.
#include "frontend.h"
#include "options.h"

#include <functional>
#include <memory>

namespace by {
class Engine;
}

namespace by::runtime {

struct Setup {
    // Adds every component type the content may name.
    std::function<void()> register_types;
    // Installs the frame systems of the modules and returns the frontend for this run.
    std::function<std::unique_ptr<Frontend>(Engine&, const Options&)> install;
};

int run(int argc, char** argv, const Setup& setup);

// A frontend for a run with no input or drawing modules: every such command is skipped.
std::unique_ptr<Frontend> make_bare_frontend();

} // namespace by::runtime
