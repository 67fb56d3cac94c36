/*
 * Walks Yelli and settles her attempt as completed or failed. Her first landing sets Move_State,
 * on_frame moves her while it is set, and collisions lead to Complete_It or Fail_It, which stop
 * her and write the result to the store. Both outcomes set isFinished, which the collision handler
 * tests so that the first one reached decides; isFailed tells them apart.
 */
#include "game/puzzle/Yelli_Pin.h"

#include "game/puzzle/Boran_Pin.h"
#include "game/puzzle/Follow_The_Path.h"
#include "game/puzzle/Outcome.h"
#include "game/puzzle/Pull_Controller.h"
#include "game/puzzle/Tags.h"

#include "platform/anim/animation_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/store/store.h"

namespace by::game {

// Keeps the handles it already has when no holder is found.
void Yelli_Pin::take_panels() {
    if (Pull_Controller* holder = Pull_Controller::find()) {
        F_Object = holder->Failed_Object;
        C_Object = holder->Completed_Object;
    }
}

void Yelli_Pin::on_start() {
    Yelli_Anim = object().get<anim::AnimationController>();
    Yes_Audio = audio::load_clip("Sounds/hohoho");
    Scream_Audio = audio::load_clip("Sounds/scream_yelli");
    source_ = object().add<audio::AudioSource>();
    // Taken now as well as at every collision: a hazard that reaches her before anything touched her
    // must still find the fail panel.
    take_panels();
}

void Yelli_Pin::on_frame() {
    if (!Move_State) return;
    if (Yelli_Anim) Yelli_Anim->play("Run");
    // The step is the frame's time along her own negative x axis, so the pace of one unit per
    // second does not depend on the frame rate.
    outcome::translate_own_axes(object(), {-static_cast<float>(engine().time.delta), 0});
}

void Yelli_Pin::on_collision_begin(const Contact& contact) {
    take_panels();
    if (!contact.other) return;
    const std::string& tag = contact.other->tag;
    // The tag alone is not enough: the other object must also carry a Boran_Pin.
    if (tag == tags::Boran && !Finish_State && !isFinished && contact.other->get<Boran_Pin>()) {
        Complete_It();
    } else if (tag == tags::Plane && !isFinished && !First_State) {
        // First_State lets only the first landing start the walk; later contacts with the ground
        // leave Move_State alone.
        Move_State = true;
        First_State = true;
    }
    // Fail_It does not test isFinished itself, so the check belongs here; without it a completed
    // attempt would be overwritten as failed.
    if (tag == tags::Player && !isFinished) Fail_It();
    if (tag == tags::Metaball_liquid && !isFinished) Fail_It();
}

void Yelli_Pin::Complete_It() {
    // An attempt already settled cannot complete again, which keeps the level from advancing
    // twice.
    if (isFailed || isFinished) return;
    // The level's advance and the outcome keys reach the disk in one commit.
    const Store::Batch together(by::store::current());
    outcome::level_advance();
    Move_State = false;
    isFinished = true;
    auto& store = by::store::current();
    store.set_string("Puzzle_State", "Completed");
    log::debug(store.get_string("Puzzle_State"));
    store.set_string("failedPuzzle", "false");
    if (Yelli_Anim) Yelli_Anim->play("Happy");
    if (source_) source_->play_one_shot(Yes_Audio, 1.0f);
}

void Yelli_Pin::Fail_It() {
    isFinished = true;
    if (source_) source_->play_one_shot(Scream_Audio, 0.5f);
    // Swimming, she has no sad pose to take.
    const auto* path = object().get<Follow_The_Path>();
    if (Yelli_Anim && !(path && path->Drop_Down_2 == Follow_The_Path::Anim_State::Sea))
        Yelli_Anim->play("Yelli_Sad");
    Move_State = false;
    isFailed = true;
    auto& store = by::store::current();
    store.set_string("Puzzle_State", "Failed");
    log::debug(store.get_string("Puzzle_State"));
    // Both handles come from take_panels, so that has to have run before a failure.
    outcome::fail_panel_step(F_Object, C_Object);
}

void Yelli_Pin::describe_state(nlohmann::ordered_json& out) const {
    out["Move_State"] = Move_State;
    out["isFinished"] = isFinished;
    out["isFailed"] = isFailed;
}

void Yelli_Pin::describe(Describer<Yelli_Pin>& d) {
    d.field("Move_State", &Yelli_Pin::Move_State)
        .field("Finish_State", &Yelli_Pin::Finish_State)
        .op("Complete_It", &Yelli_Pin::Complete_It)
        .op("Fail_It", &Yelli_Pin::Fail_It);
}

} // namespace by::game
