#pragma once
// The building map: every solved puzzle raises the next building on the town map. It shows the buildings
// claimed so far ("buildingLevel") and plays the claim of the next one while the map camera flies there.
#include "platform/core/engine.h"

#include "game/maps/slot_locks.h"

#include <vector>

namespace by::game {

class Orv_MapCameraController;

class Orv_BuildingMapManager : public Component {
public:
    Vec3 initBuildingPos;
    Vec3 initBuildingScale{1, 1, 1};
    bool isBuildingPanelActive = false;
    Handle<SceneObject> AchievedBuildingParent;
    Handle<SceneObject> ClosedBuildingParent;
    std::vector<Handle<SceneObject>> AchievedBuildings;
    std::vector<Handle<SceneObject>> ClosedBuildings;
    Template BuildingItemAchieveParticle;
    bool achievedBuilding = false;
    Handle<Orv_MapCameraController> MapCameraController;

    void ShowAchievedTropies();
    // Run on the solved-puzzle panel's own component:
    // `owner.start_routine(handler.Orv_BuildingMapManager->ActivateNewBuildingObject(Completed_Panel))`.
    // 0.5 s later the panel's canvas group takes input again and, while a building is left, the map
    // opens and claims it.
    Routine ActivateNewBuildingObject(Handle<SceneObject> Completed_Panel);
    void ClaimBuilding();
    // One claim at a time: a request while one runs is dropped.
    Routine BuildingClaimSequence();
    void ActivateNewBuilding(SceneObject* chosenLockedTropy, SceneObject* chosenClaimTropy);
    void buildingLevelUp();
    void InstantiateClaimParticle(SceneObject* instanceParent);
    void PauseOtherLockImages(SceneObject* chosenTropy);
    void UnpauseOtherLockImages(SceneObject* chosenTropy);
    void AppearLockImage(bool onlyItself);
    void DisappearLockImage(bool onlyItself);
    void ChangeBuildingMenu();

    // The number of buildings, also before the map has first been shown (the lists fill at creation).
    int count() const;
    bool claiming() const { return claim_.running; }

    void on_create() override;
    void on_frame() override;
    void on_disable() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Orv_BuildingMapManager>& d);

private:
    void start_claim();
    slots::Claim claim_;
    int claim_level_ = 0;
};

} // namespace by::game
