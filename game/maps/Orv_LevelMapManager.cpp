#include "maps/Orv_LevelMapManager.h"

#include "audio/SoundManager.h"

#include "store/store.h"
#include "tween/tween.h"

namespace by::game {

void Orv_LevelMapManager::on_create() {
    index = by::store::current().get_int("levelmap_level");
    if (SceneObject* indicator = levelMapIndicator.get()) {
        const float height = static_cast<float>(index) * level_step;
        tween::move_local_y(*indicator, height, 0).ease(tween::Ease::flash);
        indicator->local_position.y = height;
    }
    // The marker the indicator stands on stays hidden too: the next level-up reveals it.
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (static_cast<int>(i) >= index && levels[i]) levels[i]->color = transparentColor;
}

void Orv_LevelMapManager::MoveCurrentLevel() {
    index = by::store::current().get_int("levelmap_level");
    if (SceneObject* indicator = levelMapIndicator.get())
        tween::move_local_y(*indicator, static_cast<float>(index) * level_step, 0).ease(tween::Ease::flash);
}

void Orv_LevelMapManager::LevelUp_MoveAnotherLevel() {
    auto& store = by::store::current();
    store.set_int("activatedTropy", 1);
    isSwiping = true;
    isClicked = false;
    index = store.get_int("levelmap_level");
    SoundManager::PlaySound(SoundManager::Sound::Activate_New_Chapter_Sound);
    if (SceneObject* indicator = levelMapIndicator.get()) {
        Handle<Orv_LevelMapManager> self(this);
        tween::move_local_y(*indicator, static_cast<float>(index) * level_step, 0.5)
            .from(static_cast<float>(index - 1) * level_step)
            .ease(tween::Ease::linear)
            .on_complete([self] {
                Orv_LevelMapManager* map = self.get();
                if (!map) return;
                map->isSwiping = false;
                const int i = map->index;
                if (i >= 0 && i < static_cast<int>(map->levels.size()) &&
                    map->levels[static_cast<std::size_t>(i)]) {
                    render::Sprite& marker = *map->levels[static_cast<std::size_t>(i)];
                    tween::color(marker, &render::Sprite::color, map->mainColor, 0.5);
                }
            });
    }
    store.set_int("levelmap_level", store.get_int("levelmap_level") + 1);
}

void Orv_LevelMapManager::describe(Describer<Orv_LevelMapManager>& d) {
    d.field("levelMapIndicator", &Orv_LevelMapManager::levelMapIndicator)
        .field("levels", &Orv_LevelMapManager::levels)
        .field("mainColor", &Orv_LevelMapManager::mainColor)
        .field("transparentColor", &Orv_LevelMapManager::transparentColor)
        .op("LevelUp_MoveAnotherLevel", &Orv_LevelMapManager::LevelUp_MoveAnotherLevel)
        .op("MoveCurrentLevel", &Orv_LevelMapManager::MoveCurrentLevel);
}

} // namespace by::game
