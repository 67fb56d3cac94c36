#pragma once
// The game's entry point: command line, start-up checks, the headless or windowed main loop, and the
// scenario player.
#include "platform/runtime/frontend.h"
#include "platform/runtime/options.h"

#include <functional>
#include <memory>

namespace by {
class Engine;
}

namespace by::runtime {

struct Setup {
    // Adds the game's component types; the engine modules' types are added by the runner.
    std::function<void()> register_types;
    // `boranyelli check`: every content rule over the resources' content folder; returns the exit code.
    std::function<int()> check;
    // --chapter N: writes the progress of a player reaching chapter N into the open store and names the
    // scene to start in; `enter_chapter` then goes into it after the scene's first frame.
    std::function<std::string(int chapter)> prepare_chapter;
    std::function<void()> enter_chapter;
};

int run(int argc, char** argv, const Setup& setup);

} // namespace by::runtime
