#include "puzzle/register_pieces.h"

#include "puzzle/Arrow.h"
#include "puzzle/Arrow_Mover.h"
#include "puzzle/Arrow_Mover_2.h"
#include "puzzle/Bucket.h"
#include "puzzle/Cannon_Controller.h"
#include "puzzle/Climb_Mover.h"
#include "puzzle/DeleteParticles.h"
#include "puzzle/Enemy.h"
#include "puzzle/Finish_Trigger.h"
#include "puzzle/Follow_The_Path.h"
#include "puzzle/Knife.h"
#include "puzzle/Missile.h"
#include "puzzle/MoverMaskController.h"
#include "puzzle/Object_Mover.h"
#include "puzzle/PEDestoryTimed.h"
#include "puzzle/PipeHandler.h"
#include "puzzle/PipeManager.h"
#include "puzzle/Rise_Above.h"
#include "puzzle/RockHandler.h"
#include "puzzle/Swapper.h"
#include "puzzle/TransformToMouseDirection.h"
#include "puzzle/Untouchable_Glow.h"

#include "core/registry.h"

namespace by::game {

void register_piece_types() {
    register_enemy_direction_names();
    register_anim_state_names();
    auto& r = Registry::get();
    r.add<Enemy>("Enemy");
    r.add<Cannon_Controller>("Cannon_Controller");
    r.add<Missile>("Missile");
    r.add<Knife>("Knife");
    r.add<Bucket>("Bucket");
    r.add<RockHandler>("RockHandler");
    r.add<DeleteParticles>("DeleteParticles");
    r.add<PEDestoryTimed>("PEDestoryTimed");
    r.add<Follow_The_Path>("Follow_The_Path");
    r.add<Arrow_Mover>("Arrow_Mover");
    r.add<Arrow>("Arrow");
    r.add<Arrow_Mover_2>("Arrow_Mover_2");
    r.add<Finish_Trigger>("Finish_Trigger");
    r.add<Climb_Mover>("Climb_Mover");
    r.add<Object_Mover>("Object_Mover");
    r.add<Rise_Above>("Rise_Above");
    r.add<Untouchable_Glow>("Untouchable_Glow");
    r.add<Swapper>("Swapper");
    r.add<TransformToMouseDirection>("TransformToMouseDirection");
    r.add<PipeHandler>("PipeHandler");
    r.add<PipeManager>("PipeManager");
    r.add<MoverMaskController>("MoverMaskController");
}

} // namespace by::game
