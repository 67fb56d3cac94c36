#pragma once
// The screenshot key: space (or a scene asking through `TakeAShot`) captures the screen at twice its
// size into the data folder as "shot_" + game time + ".png".
#include "platform/core/engine.h"

#include <filesystem>
#include <string>

namespace by::game {

class screenshot : public Component {
public:
    bool TakeAShot = false;

    void on_frame() override;
    static void describe(Describer<screenshot>& d);

    // "shot_" + the game time as a 32-bit float in plain decimals + ".png"; when that file exists
    // (time stands still under a freeze) "_2", "_3", ... before ".png".
    static std::filesystem::path file_for(const std::filesystem::path& folder, double game_time);
    // Where captures go: the folder of the saved progress.
    static std::filesystem::path folder();
};

} // namespace by::game
