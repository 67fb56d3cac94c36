/*
 * Moves Boran while Move_State is set and turns his first decisive contact into an outcome.
 * Contacts lead to Complete_It or Fail_It, which stop him, store the result and pass the two panel
 * objects fetched in on_start to the outcome step. isFinished is the latch they share: once it is
 * set, no contact ends the puzzle again.
 */
#include "game/puzzle/Boran_Pin.h"

#include "game/puzzle/Outcome.h"
#include "game/puzzle/Pull_Controller.h"
#include "game/puzzle/Tags.h"

#include "platform/anim/animation_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/registry.h"
#include "platform/store/store.h"

namespace by::game {

void Boran_Pin::on_start() {
    Boran_Anim = object().get<anim::AnimationController>();
    Yes_Audio = audio::load_clip("Sounds/yes_boran");
    Scream_Audio = audio::load_clip("Sounds/scream_boran");
    source_ = object().add<audio::AudioSource>();
    if (Pull_Controller* holder = Pull_Controller::find()) {
        F_Object = holder->Failed_Object;
        C_Object = holder->Completed_Object;
    }
}

void Boran_Pin::on_frame() {
    if (!Move_State) return;
    if (Boran_Anim) Boran_Anim->play("Boran_Run");
    // One unit per second: a frame of 0.02 s passes -0.02 for x.
    outcome::translate_own_axes(object(), {-static_cast<float>(engine().time.delta), 0});
}

void Boran_Pin::on_collision_begin(const Contact& contact) {
    if (!contact.other) return;
    const std::string& tag = contact.other->tag;
    // Finish_State holds back only the completion and Untouchable only the two failures;
    // isFinished holds back all three.
    if (tag == tags::Yelli && !Finish_State && !isFinished) Complete_It();
    if (tag == tags::Player && !Untouchable && !isFinished) Fail_It();
    if (tag == tags::Metaball_liquid && !Untouchable && !isFinished) Fail_It();
}

void Boran_Pin::Complete_It() {
    // Guards direct calls as well: a completion after a failure changes nothing.
    if (isFinished) return;
    Move_State = false;
    isFinished = true;
    auto& store = by::store::current();
    // The batch stays open until the function returns, so it also spans complete_panel_step.
    const Store::Batch together(store);
    store.set_string("Puzzle_State", "Completed");
    store.set_string("failedPuzzle", "false");
    if (Boran_Anim) Boran_Anim->play("Happy");
    if (source_) source_->play_one_shot(Yes_Audio, 1.0f);
    outcome::complete_panel_step(F_Object, C_Object);
}

void Boran_Pin::Fail_It() {
    isFinished = true;
    auto& store = by::store::current();
    // A failure right after another one is silent, until a completion stores something else.
    if (store.get_string("Puzzle_State") != "Failed") {
        if (source_) source_->play_one_shot(Scream_Audio, 0.5f);
        if (Boran_Anim) Boran_Anim->play("Boran_Sad");
    }
    Move_State = false;
    // Has to come after the test above: stored earlier, it would make each failure look like a
    // repeat and silence the scream.
    store.set_string("Puzzle_State", "Failed");
    outcome::fail_panel_step(F_Object, C_Object);
}

void Boran_Pin::describe_state(nlohmann::ordered_json& out) const {
    out["Move_State"] = Move_State;
    out["isFinished"] = isFinished;
}

void Boran_Pin::describe(Describer<Boran_Pin>& d) {
    d.field("Move_State", &Boran_Pin::Move_State)
        .field("Untouchable", &Boran_Pin::Untouchable)
        .field("Finish_State", &Boran_Pin::Finish_State)
        .op("Complete_It", &Boran_Pin::Complete_It)
        .op("Fail_It", &Boran_Pin::Fail_It);
}

} // namespace by::game
