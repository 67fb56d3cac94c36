#pragma once
// The trophy room: the case of trophy slots beside the two characters. It shows the trophies claimed so
// far ("tropyLevel"), plays the claim of the next one after a finished video chapter, and switches the
// room between its two looks: at rest, and open (characters faded, case grown).
#include "platform/core/engine.h"

#include "game/maps/slot_locks.h"
#include "platform/render/sprite.h"

#include <vector>

namespace by::game {

class Orv_TrophyManager : public Component {
public:
    Handle<render::Sprite> Boran_Sprite;
    Handle<render::Sprite> Yelli_Sprite;
    Handle<SceneObject> Tropy_Case;
    Vec3 initTrophyPos;
    Vec3 initTrophyScale{1, 1, 1};
    bool isTrophyPanelActive = false;
    Handle<SceneObject> AchievedTropyParent;
    Handle<SceneObject> ClosedTropyParent;
    std::vector<Handle<SceneObject>> AchievedTropies;
    std::vector<Handle<SceneObject>> ClosedTropies;
    Template TropyItemAchieveParticle;
    bool achievedTropy = false;

    void ShowAchievedTropies();
    // Run on the caller's own component at the end of a video chapter:
    // `owner.start_routine(handler.TrophyManager->AchieveTropy())`. 1.5 s later the main canvas takes
    // input again and, while a trophy is left, the room opens and claims it.
    Routine AchieveTropy();
    // Starts a claim; a request while one runs is dropped, so two requests never claim one slot twice.
    void ClaimThropy();
    Routine ThropyClaimSequence();
    void ActivateNewThropy(SceneObject* chosenLockedTropy, SceneObject* chosenClaimTropy);
    void TropyLevelUp();
    void InstantiateClaimParticle(SceneObject* instanceParent);
    void PauseOtherLockImages(SceneObject* chosenTropy);
    // With no slot given every lock image runs again.
    void UnpauseOtherLockImages(SceneObject* chosenTropy);
    void AppearLockImage(bool onlyItself);
    void DisappearLockImage(bool onlyItself);
    void PureInvisible(bool onlyItself);
    void ScaleUpThropyCase();
    void ScaleDownThropyCase();
    void FadeObjects();
    void AppearObjects();
    void ChangeThropyMenu();
    void CloseThropyMenu();

    // The number of trophies, also before the room has first been shown (the lists fill at creation).
    int count() const;
    bool claiming() const { return claim_.running; }

    void on_create() override;
    void on_start() override;
    void on_frame() override;
    void on_disable() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Orv_TrophyManager>& d);

private:
    void record_case();
    void fade_characters(float alpha, double seconds);
    void raise_and_count();
    bool case_recorded_ = false;
    slots::Claim claim_;
};

} // namespace by::game
