#include "game/maps/register.h"

#include "game/maps/LevelMapCaption.h"
#include "game/maps/Orv_LevelMapManager.h"
#include "game/maps/Orv_LevelMenuManager.h"
#include "game/maps/Orv_MapCameraController.h"

#include "platform/core/registry.h"

namespace by::game {

// The three screen managers the handler holds are registered with the handler's own types.
void register_maps() {
    register_level_map_names();
    auto& r = Registry::get();
    r.add<Orv_LevelMenuManager>("Orv_LevelMenuManager");
    r.add<Orv_MapCameraController>("Orv_MapCameraController");
    r.add<LevelMapCaption>("LevelMapCaption");
}

} // namespace by::game
