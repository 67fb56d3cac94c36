#include "puzzle/register.h"

#include "puzzle/Boran_Pin.h"
#include "puzzle/IdleManager.h"
#include "puzzle/Panel_Opener.h"
#include "puzzle/Pin_Controller.h"
#include "puzzle/Pin_Level_Manager.h"
#include "puzzle/Pull_Controller.h"
#include "puzzle/Puzzle_Hint.h"
#include "puzzle/Yelli_Pin.h"
#include "puzzle/register_pieces.h"

#include "core/registry.h"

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
    register_piece_types();
}

} // namespace by::game
