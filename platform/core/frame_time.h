#pragma once
// Frame time as game code reads it: scaled by the time scale, so a scale of 0 freezes the game.

namespace by {

struct Time {
    static constexpr double physics_step = 0.02;
    static constexpr int max_steps_per_frame = 8;

    double delta = 0;          // this frame's game time (real frame time × scale); the step inside physics
    double unscaled_delta = 0; // the real frame time; for the engine and unscaled countdowns
    double game_time = 0;
    double unscaled_time = 0;
    double scale = 1;
    long long frame = 0;
    bool in_physics_step = false;
};

} // namespace by
