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
    // Adds the game's component types; the engine modules' types are added by the runner.
    std::function<void()> register_types;
};

int run(int argc, char** argv, const Setup& setup);

} // namespace by::runtime
