/*
 * Leaves the intro for scene 3 when the video ends or the Next_Scene op is called, and stores
 * Intro_State as 1, which the loading screen reads to pass over the intro.
 */
#include "game/flow/Intro_Manager.h"

#include "platform/core/registry.h"
#include "platform/store/store.h"
#include "platform/video/video_player.h"

namespace by::game {

void Intro_Manager::on_start() {
    if (!videoPlayer) return;
    // An intro that cannot play has no end to wait for: it counts as seen.
    if (!videoPlayer->clip) {
        Next_Scene();
        return;
    }
    // The callback holds a handle, not a plain this, and tests it before the call.
    Handle<Intro_Manager> self(this);
    videoPlayer->subscribe_end(
        [self](video::VideoPlayer& vp) {
            if (self) self->CheckOver(vp);
        },
        Handle<Component>(this));
}

void Intro_Manager::CheckOver(video::VideoPlayer&) {
    Next_Scene();
}

void Intro_Manager::Next_Scene() {
    by::store::current().set_int("Intro_State", 1);
    engine().load_scene(3, true);
}

void Intro_Manager::describe(Describer<Intro_Manager>& d) {
    d.field("videoPlayer", &Intro_Manager::videoPlayer).op("Next_Scene", &Intro_Manager::Next_Scene);
}

} // namespace by::game
