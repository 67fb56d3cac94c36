/*
 * Keeps the simulated session in one static state that the functions here read and change. init()
 * stores the callback that hide_game() later calls; before that, hide_game() only emits its trace
 * event.
 */
#include "platform/sdk/social.h"

#include "platform/core/trace.h"

namespace by::sdk::social {
namespace {

struct State {
    bool initialized = false;
    bool init_fails = false;
    int activations = 0;
    std::function<void(bool)> on_hide_game;
};
State& state() {
    static State s;
    return s;
}
void emit(const char* op) {
    trace::emit("social", {{"op", op}});
}

} // namespace

bool is_initialized() {
    return state().initialized;
}

void init(std::function<void()> on_init, std::function<void(bool)> on_hide_game) {
    State& s = state();
    s.on_hide_game = std::move(on_hide_game);
    // The callback and the outcome are stored before `on_init` runs, so it can already query
    // is_initialized().
    s.initialized = !s.init_fails;
    emit(s.initialized ? "init" : "init_failed");
    if (on_init) on_init();
}

void activate_app() {
    ++state().activations;
    emit("activate");
}

void set_init_fails(bool fails) {
    state().init_fails = fails;
}

void hide_game(bool shown) {
    emit(shown ? "show" : "hide");
    // Calls a copy, so the callback may itself call init() or reset() without destroying the
    // function being run.
    if (auto fn = state().on_hide_game) fn(shown);
}

int activations() {
    return state().activations;
}

// Also drops the stored callback and the request to fail initialisation.
void reset() {
    state() = State{};
}

} // namespace by::sdk::social
