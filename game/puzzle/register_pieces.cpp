/*
 * Fills the registry with the types that puzzles are assembled from. Two helper calls first
 * register names for the enemy direction and the animation state, then each type is added under a
 * string equal to its class name. A new piece type needs its header and its own line here to be
 * known by name.
 */
#include "game/puzzle/register_pieces.h"

#include "game/puzzle/Arrow.h"
#include "game/puzzle/Arrow_Mover.h"
#include "game/puzzle/Arrow_Mover_2.h"
#include "game/puzzle/Bucket.h"
#include "game/puzzle/Cannon_Controller.h"
#include "game/puzzle/Climb_Mover.h"
#include "game/puzzle/DeleteParticles.h"
#include "game/puzzle/Enemy.h"
#include "game/puzzle/Finish_Trigger.h"
#include "game/puzzle/Follow_The_Path.h"
#include "game/puzzle/Knife.h"
#include "game/puzzle/Missile.h"
#include "game/puzzle/MoverMaskController.h"
#include "game/puzzle/Object_Mover.h"
#include "game/puzzle/PEDestoryTimed.h"
#include "game/puzzle/PipeHandler.h"
#include "game/puzzle/PipeManager.h"
#include "game/puzzle/Rise_Above.h"
#include "game/puzzle/RockHandler.h"
#include "game/puzzle/Swapper.h"
#include "game/puzzle/TransformToMouseDirection.h"
#include "game/puzzle/Untouchable_Glow.h"

#include "platform/core/registry.h"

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
    // Describes no fields, as it finds Boran_Pin on its parent at run time, but still has to be
    // added to be known by name.
    r.add<Untouchable_Glow>("Untouchable_Glow");
    r.add<Swapper>("Swapper");
    r.add<TransformToMouseDirection>("TransformToMouseDirection");
    // The pipe types work as a set: PipeManager counts the placed PipeHandler pieces, then
    // activates the object that carries MoverMaskController.
    r.add<PipeHandler>("PipeHandler");
    r.add<PipeManager>("PipeManager");
    r.add<MoverMaskController>("MoverMaskController");
}

} // namespace by::game
