/*
 * Runs the trophy room: it opens and closes the case, shows locks and trophies, and plays the
 * claim of the next trophy. A request comes through AchieveTropy or the achievedTropy flag, passes
 * ClaimThropy and becomes the ThropyClaimSequence routine. The routine and on_disable share
 * claim_, whose counted flag keeps one claim from raising "tropyLevel" twice. Several methods find
 * the current slot by reading that key afresh, so whatever addresses the lock being opened has to
 * run before TropyLevelUp.
 */
#include "game/maps/Orv_TrophyManager.h"

#include "game/audio/SoundManager.h"
#include "game/screens/GameScreens.h"
#include "platform/core/registry.h"

#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"

#include <optional>

namespace by::game {
namespace {

// The number of trophies claimed, and so also the index of the next slot: at 2, slots 0 and 1 are
// claimed and slot 2 is next.
int stored_level() {
    return by::store::current().get_int("tropyLevel");
}

} // namespace

void Orv_TrophyManager::on_create() {
    // Both lists must be filled before ShowAchievedTropies, which works on them.
    slots::fill(AchievedTropies, AchievedTropyParent);
    slots::fill(ClosedTropies, ClosedTropyParent);
    ShowAchievedTropies();
    record_case();
}

// The case is recorded once, before anything has moved it: a claim may start in the very frame the room
// is first created, and the start hook would then read the case halfway through its growth.
void Orv_TrophyManager::on_start() {
    record_case();
}

void Orv_TrophyManager::record_case() {
    // The flag is set only once a case exists, so a call made without one leaves the recording to
    // a later call.
    if (case_recorded_ || !Tropy_Case) return;
    case_recorded_ = true;
    initTrophyPos = Tropy_Case->position();
    initTrophyScale = Tropy_Case->local_scale;
}

// The lists are filled in on_create; until then the parent's children are counted, so the room can
// be asked for its size before it has been created.
int Orv_TrophyManager::count() const {
    if (!ClosedTropies.empty() || !ClosedTropyParent) return static_cast<int>(ClosedTropies.size());
    return static_cast<int>(ClosedTropyParent->children().size());
}

void Orv_TrophyManager::ShowAchievedTropies() {
    slots::show_claimed(ClosedTropies, AchievedTropies, stored_level());
}

void Orv_TrophyManager::on_frame() {
    const bool requested = input::dev_key_went_down("1") || achievedTropy;
    if (requested && stored_level() < count()) {
        // The flag is cleared before the running test, so a request made during a claim is
        // dropped, not kept for later.
        achievedTropy = false;
        if (claim_.running) return;
        if (GameScreens* h = GameScreens::get()) h->Switch_To_TropyMenu();
        ClaimThropy();
    }
    // The branch above has already cleared the flag, so this one serves a request made when no
    // trophy is left to claim.
    if (achievedTropy) {
        achievedTropy = false;
        ClaimThropy();
    }
}

Routine Orv_TrophyManager::AchieveTropy() {
    // The component may be destroyed during the wait, so the routine keeps a handle and tests it
    // before touching any member again.
    Handle<Orv_TrophyManager> self(this);
    // The room switches in with no cloud to cover it: its pictures are made while the clip plays.
    if (GameScreens* h = GameScreens::get()) by::render::prefetch(*h->MenuScene);
    {
        // The inner block ends the canvas hold as soon as the wait is over, before any screen is
        // switched.
        std::optional<GameScreens::CanvasHold> hold;
        if (GameScreens* h = GameScreens::get()) hold.emplace(h->hold_main_canvas());
        co_await wait_seconds(1.5);
    }
    GameScreens* h = GameScreens::get();
    if (!self || !h) co_return;
    // Tested after the wait, since another claim may have started or finished meanwhile; on return
    // the screens are left as they are.
    if (stored_level() >= self->count() || self->claiming()) co_return;
    h->Switch_To_TropyMenu();
    h->VideoGameScene->set_active(false);
    h->MenuScene->set_active(true);
    h->VideoCompletedPanel->set_active(false);
    h->TopBar->set_active(false);
    self->ClaimThropy();
    h->MakeTickInActive();
}

void Orv_TrophyManager::ClaimThropy() {
    // A second routine would reset claim_ while the first still works with it.
    if (claim_.running) return;
    isTrophyPanelActive = true;
    fade_characters(0, 0.4);
    ScaleUpThropyCase();
    start_routine(ThropyClaimSequence());
}

Routine Orv_TrophyManager::ThropyClaimSequence() {
    const int level = stored_level();
    SceneObject* locked = slots::at(ClosedTropies, level);
    SceneObject* trophy = slots::at(AchievedTropies, level);
    if (!locked || !trophy) co_return;
    // Starting from an empty record clears counted from the previous claim. The wipe count is
    // noted so that on_disable can tell whether the store was wiped while this claim ran.
    claim_ = {};
    claim_.running = true;
    claim_.wipes = by::store::current().wipes();
    claim_.locked = locked;
    claim_.item = trophy;
    claim_.item_scale = trophy->local_scale;
    AppearLockImage(false);
    co_await wait_seconds(1.0);

    SoundManager::PlaySound(SoundManager::Sound::Activate_New_Thropy_Sound);
    SoundManager::PlaySound(SoundManager::Sound::PufSound);
    // This must come before ActivateNewThropy, which raises the level: at level 2 it triggers lock
    // 2, but afterwards it would address lock 3.
    DisappearLockImage(true);
    ActivateNewThropy(claim_.locked.get(), claim_.item.get());
    co_await wait_seconds(3.0);

    // The other locks are released while the claim still counts as running, so no new claim can
    // start between the two steps.
    UnpauseOtherLockImages(claim_.locked.get());
    claim_.running = false;
    // Over a chapter, the way back leads to its complete panel on the chapter's screen.
    if (GameScreens* h = GameScreens::get(); h && h->gameState == GameState::Video) {
        by::render::prefetch(*h->VideoGameScene);
        by::render::prefetch(*h->VideoCompletedPanel);
    }
}

void Orv_TrophyManager::ActivateNewThropy(SceneObject* chosenLockedTropy, SceneObject* chosenClaimTropy) {
    if (!chosenLockedTropy || !chosenClaimTropy) return;
    claim_.locked = chosenLockedTropy;
    claim_.item = chosenClaimTropy;
    // The scale is recorded before replace_slot is given the claim, so the record holds the
    // trophy's own size.
    claim_.item_scale = chosenClaimTropy->local_scale;
    chosenClaimTropy->local_position.y += 1;
    Handle<Orv_TrophyManager> self(this);
    Handle<SceneObject> locked(chosenLockedTropy), item(chosenClaimTropy);
    // The callback captures handles because the manager or either object may be gone by the time
    // it runs.
    slots::replace_slot(claim_, [self, locked, item] {
        if (!self) return;
        self->InstantiateClaimParticle(item.get());
        self->PauseOtherLockImages(locked.get());
    });
    TropyLevelUp();
    claim_.counted = true;
}

// Covers a claim cut short during its first second, before ActivateNewThropy has run. Later than
// that, counted is already set and neither the height nor the level changes again.
void Orv_TrophyManager::raise_and_count() {
    if (claim_.counted) return;
    if (SceneObject* trophy = claim_.item.get()) trophy->local_position.y += 1;
    TropyLevelUp();
    claim_.counted = true;
}

void Orv_TrophyManager::TropyLevelUp() {
    auto& store = by::store::current();
    store.set_int("tropyLevel", add_saturated(store.get_int("tropyLevel"), 1));
}

// Leaving the room ends the claim's routine; the trophy is still earned and shown, and no lock stays
// frozen.
void Orv_TrophyManager::on_disable() {
    if (!claim_.running) return;
    // The routine is stopped first, so it cannot resume and work on a claim that is being finished
    // here.
    stop_routines();
    // A wipe just before the room went (leaving after the last chapter) leaves nothing to count into.
    if (by::store::current().wipes() == claim_.wipes) raise_and_count();
    slots::finish_at_once(claim_, ClosedTropies);
}

void Orv_TrophyManager::InstantiateClaimParticle(SceneObject* instanceParent) {
    if (!instanceParent || TropyItemAchieveParticle.empty()) return;
    Handle<SceneObject> fx(engine().spawn(TropyItemAchieveParticle, instanceParent));
    // The effect hangs under the trophy and may disappear with it before the 5 seconds are over,
    // hence the test before destroying it.
    tween::wait(*this, 5.0).on_complete([fx] {
        if (fx) engine().destroy(fx.get());
    });
}

void Orv_TrophyManager::PauseOtherLockImages(SceneObject* chosenTropy) {
    slots::pause_others(ClosedTropies, chosenTropy);
}

void Orv_TrophyManager::UnpauseOtherLockImages(SceneObject* chosenTropy) {
    slots::unpause_others(ClosedTropies, chosenTropy);
}

// With false, the locks from the next trophy onward appear; with true, just the next one, whose
// sprite is enabled before its animations are triggered.
void Orv_TrophyManager::AppearLockImage(bool onlyItself) {
    const int next = stored_level();
    if (!onlyItself) {
        slots::appear_from(ClosedTropies, next, true);
        return;
    }
    if (SceneObject* lock = slots::lock_image(ClosedTropies, next)) {
        if (auto* sprite = lock->get<render::Sprite>()) sprite->set_enabled(true);
        slots::trigger(ClosedTropies, next, "Appear");
        slots::trigger(ClosedTropies, next, "LockRotate");
    }
}

// With true, the lock is chosen by the level stored at the time of the call.
void Orv_TrophyManager::DisappearLockImage(bool onlyItself) {
    if (onlyItself)
        slots::trigger(ClosedTropies, stored_level(), "Dissappear");
    else
        slots::trigger_all(ClosedTropies, "Dissappear");
}

void Orv_TrophyManager::PureInvisible(bool onlyItself) {
    if (onlyItself)
        slots::trigger(ClosedTropies, stored_level(), "PureInvisible");
    else
        slots::trigger_all(ClosedTropies, "PureInvisible");
}

void Orv_TrophyManager::ScaleUpThropyCase() {
    // The pose is recorded before the tweens change it; ScaleDownThropyCase needs the original
    // scale and height to return to.
    record_case();
    if (!Tropy_Case) return;
    tween::scale(*Tropy_Case, 0.1f, 0.6);
    tween::move_y(*Tropy_Case, 0.08f, 0.6);
}

void Orv_TrophyManager::ScaleDownThropyCase() {
    record_case();
    if (!Tropy_Case) return;
    tween::scale(*Tropy_Case, initTrophyScale, 0.6);
    tween::move_y(*Tropy_Case, initTrophyPos.y, 0.6);
}

// The two sprites are tested separately, so a scene may have either one alone.
void Orv_TrophyManager::fade_characters(float alpha, double seconds) {
    if (Boran_Sprite) tween::fade(*Boran_Sprite, &render::Sprite::color, alpha, seconds);
    if (Yelli_Sprite) tween::fade(*Yelli_Sprite, &render::Sprite::color, alpha, seconds);
}

void Orv_TrophyManager::FadeObjects() {
    fade_characters(0, 0.4);
}

void Orv_TrophyManager::AppearObjects() {
    fade_characters(1, 0.6);
}

// Opens the case for viewing: the remaining locks appear but no claim starts.
void Orv_TrophyManager::ChangeThropyMenu() {
    fade_characters(0, 0.4);
    ScaleUpThropyCase();
    AppearLockImage(false);
}

void Orv_TrophyManager::CloseThropyMenu() {
    isTrophyPanelActive = false;
    fade_characters(1, 0.6);
    // The locks are unpaused before the trigger, so that it reaches locks that are no longer held
    // still.
    UnpauseOtherLockImages(nullptr);
    PureInvisible(false);
    ScaleDownThropyCase();
}

void Orv_TrophyManager::describe_state(nlohmann::ordered_json& out) const {
    out["claiming"] = claim_.running;
    out["isTrophyPanelActive"] = isTrophyPanelActive;
}

void Orv_TrophyManager::describe(Describer<Orv_TrophyManager>& d) {
    using T = Orv_TrophyManager;
    // The three required entries are the case and the two parents from which the slot lists are
    // filled; the character sprites and the particle are optional, and the code skips them when
    // they are not set.
    d.field("Boran_Sprite", &T::Boran_Sprite)
        .field("Yelli_Sprite", &T::Yelli_Sprite)
        .required("Tropy_Case", &T::Tropy_Case)
        .required("AchievedTropyParent", &T::AchievedTropyParent)
        .required("ClosedTropyParent", &T::ClosedTropyParent)
        .field("TropyItemAchieveParticle", &T::TropyItemAchieveParticle)
        .field("achievedTropy", &T::achievedTropy)
        .op("ShowAchievedTropies", &T::ShowAchievedTropies)
        .op("ClaimThropy", &T::ClaimThropy)
        .op("TropyLevelUp", &T::TropyLevelUp)
        .op("AppearLockImage", &T::AppearLockImage)
        .op("DisappearLockImage", &T::DisappearLockImage)
        .op("PureInvisible", &T::PureInvisible)
        .op("ScaleUpThropyCase", &T::ScaleUpThropyCase)
        .op("ScaleDownThropyCase", &T::ScaleDownThropyCase)
        .op("FadeObjects", &T::FadeObjects)
        .op("AppearObjects", &T::AppearObjects)
        .op("ChangeThropyMenu", &T::ChangeThropyMenu)
        .op("CloseThropyMenu", &T::CloseThropyMenu);
}

} // namespace by::game
