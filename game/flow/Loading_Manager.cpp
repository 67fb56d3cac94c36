/*
 * Advances a made-up percentage frame by frame, shows it as text and bar, spawns GameAssets past
 * the halfway mark and, once 99 is reached, loads the next scene, chosen by the stored
 * Intro_State.
 */
#include "game/flow/Loading_Manager.h"

#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/store/store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

#include <cmath>

namespace by::game {

std::string Loading_Manager::label_for(float percent) {
    // nearbyint rounds in the current mode, which is to nearest with halves to even.
    return std::to_string(static_cast<long long>(std::nearbyint(percent))) + "%";
}

void Loading_Manager::on_frame() {
    if (Percent < 99) {
        const float dt = static_cast<float>(engine().time.delta);
        const int k = random().range(50, 100);
        // The step lies between 50 and k percent per second: at a frame time of 0.02 it is at
        // least 1 and at most 2.
        Percent += random().range(50 * dt, static_cast<float>(k) * dt);
        if (Load_Text) Load_Text->set_text(label_for(Percent));
        if (Load_Bar_2) Load_Bar_2->set_fill_amount(Percent / 99);
        // The flag limits the spawn to one, as the test holds on the later frames too.
        if (Percent > 50 && !isLoadedGameAssets) {
            isLoadedGameAssets = true;
            engine().spawn("GameAssets");
        }
        return;
    }
    // Reached on the frame after the bar fills; the flag keeps later frames from loading again.
    if (isFinishedLoading) return;
    isFinishedLoading = true;
    if (by::store::current().get_int("Intro_State") != 0)
        engine().load_scene(3, true);
    else
        engine().load_scene(Scene_Name_Intro, true);
}

void Loading_Manager::describe(Describer<Loading_Manager>& d) {
    d.field("Load_Text", &Loading_Manager::Load_Text)
        .field("Load_Bar_2", &Loading_Manager::Load_Bar_2)
        .field("Percent", &Loading_Manager::Percent)
        .field("Scene_Name_Intro", &Loading_Manager::Scene_Name_Intro)
        .field("isFinishedLoading", &Loading_Manager::isFinishedLoading)
        .field("isLoadedGameAssets", &Loading_Manager::isLoadedGameAssets);
}

} // namespace by::game
