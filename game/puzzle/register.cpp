/*
 * Adds the area's panel, level and character types to the registry, each under its class name. The
 * string is the name a type is known by, so changing one breaks whatever still uses the old name.
 */
#include "game/puzzle/register.h"

#include "game/puzzle/Boran_Pin.h"
#include "game/puzzle/IdleManager.h"
#include "game/puzzle/Panel_Opener.h"
#include "game/puzzle/Pin_Controller.h"
#include "game/puzzle/Pin_Level_Manager.h"
#include "game/puzzle/Pull_Controller.h"
#include "game/puzzle/Puzzle_Hint.h"
#include "game/puzzle/Yelli_Pin.h"
#include "game/puzzle/register_pieces.h"

#include "platform/core/registry.h"

namespace by::game {

void register_puzzle_types() {
    register_direction_names();
    auto& r = Registry::get();
    r.add<Panel_Opener>("Panel_Opener");
    r.add<IdleManager>("IdleManager");
    r.add<Pull_Controller>("Pull_Controller");
    r.add<Pin_Level_Manager>("Pin_Level_Manager");
    r.add<Pin_Controller>("Pin_Controller");
    r.add<Puzzle_Hint>("Puzzle_Hint");
    r.add<Boran_Pin>("Boran_Pin");
    r.add<Yelli_Pin>("Yelli_Pin");
    // Called from here so that one call to register_puzzle_types covers the pieces as well.
    register_piece_types();
}

} // namespace by::game
