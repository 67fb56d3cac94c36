#pragma once
// What the scenario player and the main loop need of the modules that face the player: input, drawing,
// the window and the ad network. Each answer that cannot apply gives the reason for a `skip` event.
#include "platform/core/object.h"

#include <filesystem>
#include <optional>
#include <string>

namespace by::runtime {

enum class Phase { down, move, up };

class Frontend {
public:
    virtual ~Frontend() = default;
    // Input, applied at the next frame's input step. Empty optional: accepted; else why not.
    virtual std::optional<std::string> pointer(Phase phase, float x, float y) = 0;
    virtual std::optional<std::string> touch(int id, Phase phase, float x, float y) = 0;
    virtual std::optional<std::string> wheel(float value) = 0;
    virtual std::optional<std::string> key(const std::string& name, bool down) = 0;
    // Where a player would tap to press `target`, or why no tap can reach it.
    virtual std::optional<std::string> press_point(SceneObject& target, float& x, float& y) = 0;
    virtual std::optional<std::string> shot(const std::filesystem::path& file) = 0;
    virtual std::optional<std::string> ads(bool fill) = 0;
    virtual std::optional<std::string> ad(const std::string& action) = 0;
    // The app going to the background and coming back.
    virtual std::optional<std::string> background(bool away) = 0;
    // Window mode: true once the player closed the window.
    virtual bool pump_window() { return false; }
};

} // namespace by::runtime
