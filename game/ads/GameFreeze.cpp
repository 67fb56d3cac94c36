/*
 * Keeps the holders as one bit mask and pushes it to the time scale, the audio and the world's
 * input after each hold or release.
 */
#include "game/ads/GameFreeze.h"

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace by::game {
namespace {

struct State {
    unsigned long long engine = 0; // holds belong to one engine: a new run starts unfrozen
    unsigned holders = 0;
};

// Comparing serials on every access drops holds left over from an earlier engine.
State& state() {
    static State s;
    if (s.engine != engine().serial()) s = State{engine().serial(), 0};
    return s;
}

unsigned bit(GameFreeze::Holder h) {
    return 1u << static_cast<unsigned>(h);
}

// SocialHidden alone gives mask 2: time and world input stop, but audio plays on, as its bit is
// not among the three tested.
void apply() {
    using H = GameFreeze::Holder;
    const unsigned holders = state().holders;
    engine().set_time_scale(holders ? 0.0 : 1.0);
    audio::set_paused((holders & (bit(H::Advert) | bit(H::Pause) | bit(H::Background))) != 0);
    input::hold_world_input(holders != 0);
}

} // namespace

void GameFreeze::hold(Holder holder) {
    state().holders |= bit(holder);
    apply();
}

void GameFreeze::release(Holder holder) {
    state().holders &= ~bit(holder);
    apply();
}

bool GameFreeze::held(Holder holder) {
    return (state().holders & bit(holder)) != 0;
}

bool GameFreeze::frozen() {
    return state().holders != 0;
}

} // namespace by::game
