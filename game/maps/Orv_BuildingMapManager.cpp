/*
 * Runs the building map, where the stored buildingLevel is both the number of buildings claimed
 * and the index of the next one to claim. A claim starts from the achievedBuilding flag,
 * ClaimBuilding or a developer key, and all of them pass through start_claim, which lets one run
 * at a time. The sequence moves the camera, drops the lock, swaps the closed slot for the achieved
 * one and raises the stored level. claim_ carries its progress, so that on_disable can complete a
 * claim that is cut short.
 */
#include "game/maps/Orv_BuildingMapManager.h"

#include "game/audio/SoundManager.h"
#include "game/maps/Orv_MapCameraController.h"
#include "game/screens/GameScreens.h"
#include "platform/core/registry.h"

#include "platform/input/input.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"

namespace by::game {
namespace {

using Sound = SoundManager::Sound;

int stored_building_level() {
    return by::store::current().get_int("buildingLevel");
}

// The canvas group on `o` or on its nearest ancestor that has one.
ui::CanvasGroup* nearest_group(SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* g = o->get<ui::CanvasGroup>()) return g;
    return nullptr;
}

} // namespace

// Before on_create has filled the list, the count comes from the parent's children, so it is
// already right for a map that was never opened. With neither list nor parent it is 0.
int Orv_BuildingMapManager::count() const {
    if (!ClosedBuildings.empty() || !ClosedBuildingParent) return static_cast<int>(ClosedBuildings.size());
    return static_cast<int>(ClosedBuildingParent->children().size());
}

// The slot lists must be filled first, since both calls below work on them.
void Orv_BuildingMapManager::on_create() {
    slots::fill(AchievedBuildings, AchievedBuildingParent);
    slots::fill(ClosedBuildings, ClosedBuildingParent);
    ShowAchievedTropies();
    AppearLockImage(false);
}

void Orv_BuildingMapManager::ShowAchievedTropies() {
    slots::show_claimed(ClosedBuildings, AchievedBuildings, stored_building_level());
}

void Orv_BuildingMapManager::on_frame() {
    // The key is ignored once every building is claimed: with 5 slots, a stored level of 5 fails
    // the test.
    if (input::dev_key_went_down("3") && stored_building_level() < count() && !claim_.running) {
        if (GameScreens* h = GameScreens::get()) h->Switch_To_Building_Menu();
        start_claim();
    }
    // The flag is cleared before the claim starts, so one request gives at most one claim; a
    // request that comes during a running claim is dropped.
    if (achievedBuilding) {
        achievedBuilding = false;
        start_claim();
    }
}

// The panel's group takes input again before the checks below, so the panel is usable even when
// there is nothing left to claim. The component may be gone after the wait, which is why self is
// tested before it is used.
Routine Orv_BuildingMapManager::ActivateNewBuildingObject(Handle<SceneObject> Completed_Panel) {
    Handle<Orv_BuildingMapManager> self(this);
    co_await wait_seconds(0.5);
    if (Completed_Panel)
        if (auto* group = nearest_group(Completed_Panel.get())) group->set_interactable(true);
    GameScreens* h = GameScreens::get();
    if (!self || !h || stored_building_level() >= self->count() || self->claiming()) co_return;
    h->Switch_To_Building_Menu();
    self->ClaimBuilding();
}

void Orv_BuildingMapManager::ClaimBuilding() {
    start_claim();
}

void Orv_BuildingMapManager::start_claim() {
    if (claim_.running) return;
    start_routine(BuildingClaimSequence());
}

// A full claim takes four seconds: one for the camera to travel, two for the swap and one more
// before the other locks move again. A level past the last slot, or an empty slot, ends it before
// claim_ is touched.
Routine Orv_BuildingMapManager::BuildingClaimSequence() {
    const int level = stored_building_level();
    SceneObject* locked = slots::at(ClosedBuildings, level);
    SceneObject* building = slots::at(AchievedBuildings, level);
    if (!locked || !building) co_return;
    claim_ = {};
    claim_.running = true;
    // Remembers the store's wipe count, so that on_disable can tell whether the save was wiped
    // during the claim.
    claim_.wipes = by::store::current().wipes();
    claim_.locked = locked;
    claim_.item = building;
    claim_.item_scale = building->local_scale;
    claim_level_ = level;
    AppearLockImage(false);
    if (MapCameraController) MapCameraController->MoveCameraToTargetPos();
    co_await wait_seconds(1.0);

    // This has to come before ActivateNewBuilding, because it looks up the lock by the stored
    // level. With level 2 stored it triggers lock 2; after the level-up it would trigger lock 3.
    DisappearLockImage(true);
    ActivateNewBuilding(claim_.locked.get(), claim_.item.get());
    co_await wait_seconds(2.0);

    if (MapCameraController) MapCameraController->isReachingTarget = false;
    co_await wait_seconds(1.0);

    UnpauseOtherLockImages(claim_.locked.get());
    // Cleared last: until here start_claim refuses a second claim and on_disable still finishes
    // this one.
    claim_.running = false;
}

// The sounds play even if one of the two objects is gone by now, but then no slot is replaced and
// the level stays.
void Orv_BuildingMapManager::ActivateNewBuilding(SceneObject* chosenLockedTropy,
                                                 SceneObject* chosenClaimTropy) {
    SoundManager::PlaySound(Sound::Activate_New_Building_Sound);
    SoundManager::PlaySound(Sound::Building_Map_Background_Music);
    SoundManager::PlaySound(Sound::PufSound);
    if (!chosenLockedTropy || !chosenClaimTropy) return;
    claim_.locked = chosenLockedTropy;
    claim_.item = chosenClaimTropy;
    claim_.item_scale = chosenClaimTropy->local_scale;
    Handle<Orv_BuildingMapManager> self(this);
    Handle<SceneObject> locked(chosenLockedTropy), item(chosenClaimTropy);
    // The callback holds handles and tests self, since the map may be destroyed before it runs.
    slots::replace_slot(claim_, [self, locked, item] {
        if (!self) return;
        self->InstantiateClaimParticle(item.get());
        self->PauseOtherLockImages(locked.get());
    });
    // The level goes up here and not in the callback, so the count does not wait for the swap. The
    // counted mark then keeps on_disable from adding a second level for the same building.
    buildingLevelUp();
    claim_.counted = true;
}

void Orv_BuildingMapManager::buildingLevelUp() {
    auto& store = by::store::current();
    store.set_int("buildingLevel", add_saturated(store.get_int("buildingLevel"), 1));
}

// Leaving the map ends the claim's routine; the building is still earned and shown, the camera lands on
// it and takes input again, and no lock stays frozen.
void Orv_BuildingMapManager::on_disable() {
    if (!claim_.running) return;
    // Stopped first, so the sequence cannot resume after the claim has been finished by hand.
    stop_routines();
    // A wipe just before the map went leaves nothing to count into.
    if (!claim_.counted && by::store::current().wipes() == claim_.wipes) {
        buildingLevelUp();
        claim_.counted = true;
    }
    slots::finish_at_once(claim_, ClosedBuildings);
    // Uses the level noted at the start, because the stored one may have moved on: for building 2
    // the store already says 3.
    if (MapCameraController) MapCameraController->land_at(claim_level_);
}

void Orv_BuildingMapManager::InstantiateClaimParticle(SceneObject* instanceParent) {
    if (!instanceParent || BuildingItemAchieveParticle.empty()) return;
    Handle<SceneObject> fx(engine().spawn(BuildingItemAchieveParticle, instanceParent));
    // The effect is a child of the building and may be destroyed with it inside the five seconds,
    // hence the test of the handle.
    tween::wait(*this, 5.0).on_complete([fx] {
        if (fx) engine().destroy(fx.get());
    });
}

void Orv_BuildingMapManager::PauseOtherLockImages(SceneObject* chosenTropy) {
    slots::pause_others(ClosedBuildings, chosenTropy);
}

void Orv_BuildingMapManager::UnpauseOtherLockImages(SceneObject* chosenTropy) {
    slots::unpause_others(ClosedBuildings, chosenTropy);
}

// Unlike the trophy case, showing every lock sets no trigger: the locks simply become visible.
void Orv_BuildingMapManager::AppearLockImage(bool onlyItself) {
    // The stored level is the first slot still locked: with 2 stored, slots 0 and 1 are claimed
    // and the locks start at 2.
    const int next = stored_building_level();
    if (!onlyItself) {
        slots::appear_from(ClosedBuildings, next, false);
        return;
    }
    if (SceneObject* lock = slots::lock_image(ClosedBuildings, next)) {
        if (auto* sprite = lock->get<render::Sprite>()) sprite->set_enabled(true);
        slots::trigger(ClosedBuildings, next, "Appear");
        slots::trigger(ClosedBuildings, next, "LockRotate");
    }
}

// With onlyItself the lock is found by the stored level, so the call must precede the level-up.
// The trigger's odd spelling is a lookup name and has to match the animation's.
void Orv_BuildingMapManager::DisappearLockImage(bool onlyItself) {
    if (onlyItself)
        slots::trigger(ClosedBuildings, stored_building_level(), "Dissappear");
    else
        slots::trigger_all(ClosedBuildings, "Dissappear");
}

// A toggle: the flag alone decides the direction, so callers must pair their calls.
void Orv_BuildingMapManager::ChangeBuildingMenu() {
    if (isBuildingPanelActive) {
        isBuildingPanelActive = false;
        UnpauseOtherLockImages(nullptr);
        DisappearLockImage(false);
    } else {
        isBuildingPanelActive = true;
        AppearLockImage(false);
    }
}

void Orv_BuildingMapManager::describe_state(nlohmann::ordered_json& out) const {
    out["claiming"] = claim_.running;
    out["isBuildingPanelActive"] = isBuildingPanelActive;
}

void Orv_BuildingMapManager::describe(Describer<Orv_BuildingMapManager>& d) {
    using B = Orv_BuildingMapManager;
    // Both parents are required because on_create fills the slot lists from them.
    d.required("AchievedBuildingParent", &B::AchievedBuildingParent)
        .required("ClosedBuildingParent", &B::ClosedBuildingParent)
        .field("BuildingItemAchieveParticle", &B::BuildingItemAchieveParticle)
        .field("achievedBuilding", &B::achievedBuilding)
        .field("MapCameraController", &B::MapCameraController)
        .op("ShowAchievedTropies", &B::ShowAchievedTropies)
        .op("ClaimBuilding", &B::ClaimBuilding)
        .op("buildingLevelUp", &B::buildingLevelUp)
        .op("AppearLockImage", &B::AppearLockImage)
        .op("DisappearLockImage", &B::DisappearLockImage)
        .op("ChangeBuildingMenu", &B::ChangeBuildingMenu);
}

} // namespace by::game
