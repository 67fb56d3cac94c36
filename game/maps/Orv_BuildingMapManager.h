#pragma once
// The building map screen's manager. The screen's frame is in the game scene; its buildings and their
// claim come with the building map's own work.
#include "core/engine.h"

namespace by::game {

class Orv_BuildingMapManager : public Component {
public:
    static void describe(Describer<Orv_BuildingMapManager>&) {}
};

} // namespace by::game
