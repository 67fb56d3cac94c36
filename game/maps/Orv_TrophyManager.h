#pragma once
// The trophy room: the case of trophy slots beside the two characters. This part shows the trophies
// claimed so far and switches the room between its two looks (at rest, and open for viewing); the claim
// of a new trophy comes with the room's own work.
#include "core/engine.h"

#include "render/sprite.h"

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
    void AppearLockImage(bool onlyItself);
    void DisappearLockImage(bool onlyItself);
    void PureInvisible(bool onlyItself);
    // With no slot given every lock image runs again.
    void UnpauseOtherLockImages(SceneObject* chosenTropy);
    void ScaleUpThropyCase();
    void ScaleDownThropyCase();
    void FadeObjects();
    void AppearObjects();
    void ChangeThropyMenu();
    void CloseThropyMenu();

    void on_create() override;
    void on_start() override;
    static void describe(Describer<Orv_TrophyManager>& d);

private:
    void lock_trigger(std::size_t slot, const std::string& trigger);
    void fade_characters(float alpha, double seconds);
};

} // namespace by::game
