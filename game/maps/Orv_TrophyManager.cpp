#include "maps/Orv_TrophyManager.h"

#include "anim/animation_controller.h"
#include "store/store.h"
#include "tween/tween.h"

namespace by::game {
namespace {

// The lock image of a slot is its first child.
SceneObject* lock_image(const Handle<SceneObject>& slot) {
    return slot ? slot->child(0) : nullptr;
}

} // namespace

void Orv_TrophyManager::on_create() {
    if (AchievedTropyParent)
        for (auto& c : AchievedTropyParent->children())
            AchievedTropies.emplace_back(c.get());
    if (ClosedTropyParent)
        for (auto& c : ClosedTropyParent->children())
            ClosedTropies.emplace_back(c.get());
    ShowAchievedTropies();
}

void Orv_TrophyManager::on_start() {
    if (!Tropy_Case) return;
    initTrophyPos = Tropy_Case->position();
    initTrophyScale = Tropy_Case->local_scale;
}

void Orv_TrophyManager::ShowAchievedTropies() {
    const int claimed = by::store::current().get_int("tropyLevel");
    for (std::size_t i = 0; i < ClosedTropies.size() && i < AchievedTropies.size(); ++i) {
        if (static_cast<int>(i) >= claimed) break;
        if (ClosedTropies[i]) ClosedTropies[i]->set_active(false);
        if (AchievedTropies[i]) AchievedTropies[i]->set_active(true);
    }
}

void Orv_TrophyManager::lock_trigger(std::size_t slot, const std::string& trigger) {
    if (slot >= ClosedTropies.size()) return;
    if (SceneObject* lock = lock_image(ClosedTropies[slot]))
        if (auto* anim = lock->get<anim::AnimationController>()) anim->set_trigger(trigger);
}

void Orv_TrophyManager::AppearLockImage(bool onlyItself) {
    const int next = by::store::current().get_int("tropyLevel");
    if (next < 0) return;
    const std::size_t first = static_cast<std::size_t>(next);
    const std::size_t last = onlyItself ? first + 1 : ClosedTropies.size();
    for (std::size_t i = first; i < last && i < ClosedTropies.size(); ++i) {
        if (SceneObject* lock = lock_image(ClosedTropies[i]))
            if (auto* sprite = lock->get<render::Sprite>()) sprite->set_enabled(true);
        lock_trigger(i, "Appear");
        lock_trigger(i, "LockRotate");
    }
}

void Orv_TrophyManager::DisappearLockImage(bool onlyItself) {
    if (onlyItself) {
        const int next = by::store::current().get_int("tropyLevel");
        if (next >= 0) lock_trigger(static_cast<std::size_t>(next), "Dissappear");
        return;
    }
    for (std::size_t i = 0; i < ClosedTropies.size(); ++i)
        lock_trigger(i, "Dissappear");
}

void Orv_TrophyManager::PureInvisible(bool onlyItself) {
    if (onlyItself) {
        const int next = by::store::current().get_int("tropyLevel");
        if (next >= 0) lock_trigger(static_cast<std::size_t>(next), "PureInvisible");
        return;
    }
    for (std::size_t i = 0; i < ClosedTropies.size(); ++i)
        lock_trigger(i, "PureInvisible");
}

void Orv_TrophyManager::UnpauseOtherLockImages(SceneObject* chosenTropy) {
    for (auto& slot : ClosedTropies) {
        if (chosenTropy && slot.get() == chosenTropy) continue;
        if (SceneObject* lock = lock_image(slot))
            if (auto* anim = lock->get<anim::AnimationController>()) anim->set_enabled(true);
    }
}

void Orv_TrophyManager::ScaleUpThropyCase() {
    if (!Tropy_Case) return;
    tween::scale(*Tropy_Case, 0.1f, 0.6);
    tween::move_y(*Tropy_Case, 0.08f, 0.6);
}

void Orv_TrophyManager::ScaleDownThropyCase() {
    if (!Tropy_Case) return;
    tween::scale(*Tropy_Case, initTrophyScale, 0.6);
    tween::move_y(*Tropy_Case, initTrophyPos.y, 0.6);
}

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

void Orv_TrophyManager::ChangeThropyMenu() {
    fade_characters(0, 0.4);
    ScaleUpThropyCase();
    AppearLockImage(false);
}

void Orv_TrophyManager::CloseThropyMenu() {
    isTrophyPanelActive = false;
    fade_characters(1, 0.6);
    UnpauseOtherLockImages(nullptr);
    PureInvisible(false);
    ScaleDownThropyCase();
}

void Orv_TrophyManager::describe(Describer<Orv_TrophyManager>& d) {
    using T = Orv_TrophyManager;
    d.field("Boran_Sprite", &T::Boran_Sprite)
        .field("Yelli_Sprite", &T::Yelli_Sprite)
        .field("Tropy_Case", &T::Tropy_Case)
        .field("AchievedTropyParent", &T::AchievedTropyParent)
        .field("ClosedTropyParent", &T::ClosedTropyParent)
        .field("TropyItemAchieveParticle", &T::TropyItemAchieveParticle)
        .field("achievedTropy", &T::achievedTropy)
        .op("ShowAchievedTropies", &T::ShowAchievedTropies)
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
