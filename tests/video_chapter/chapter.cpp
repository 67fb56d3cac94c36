/*
 * Drives a video chapter through the game's own buttons and reads back what was played from the
 * recorded video events. play_chapter comes first, as it starts the scene. After it, answer and
 * run_past move the game on, while played_at and plays_of only search the events.
 */
#include "chapter.h"

#include "game/flow/Orv_GameHandler.h"

#include "platform/input/input.h"
#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace by::test {

game::Video_Generator& play_chapter(World& w, int chapter) {
    w.start("GameScene");
    w.frames(2);
    auto& store = by::store::current();
    store.set_int("activatedTropy", 1);
    // Chapters 1, 2 and 3 give 1, 3 and 5.
    store.set_int("GeneralLevel", 2 * chapter - 1);
    store.set_int("Level", chapter);
    tap(w, "/MainSceneCanvas/PlayButton");
    w.frames(2);
    auto* g = w.engine().find_component<game::Video_Generator>();
    if (!g) throw std::runtime_error("Play did not start a video chapter");
    return *g;
}

void answer(World& w, char which) {
    const std::string target = std::string(panel) + (which == 'A' ? "/ChoiceA" : "/ChoiceB");
    const bool ready = w.run_until(
        [&] {
            SceneObject* o = w.engine().find_path(target);
            return o && o->active_in_scene() && input::check_press(*o).reachable;
        },
        10);
    // A failure returns from this function only: the tap is skipped, but the calling test runs on.
    ASSERT_TRUE(ready) << "no answer panel to press";
    tap(w, target);
}

bool run_past(World& w, game::Video_Generator::MyEnum state, double limit) {
    auto* g = w.engine().find_component<game::Video_Generator>();
    // Having no generator also ends the wait.
    return w.run_until([&] { return !g || g->myDropDown != state; }, limit);
}

double played_at(World& w, const std::string& clip, int nth) {
    // nth counts from zero and drops only on a matching play: with 1, the first match is passed
    // over and the second returned.
    for (auto& e : w.events("video"))
        if (e["op"] == "play" && e["clip"] == clip && nth-- == 0) return e["t"].get<double>();
    return -1;
}

// A play that resumes a paused clip counts too.
int plays_of(World& w, const std::string& clip) {
    int n = 0;
    for (auto& e : w.events("video"))
        if (e["op"] == "play" && e["clip"] == clip) ++n;
    return n;
}

} // namespace by::test
