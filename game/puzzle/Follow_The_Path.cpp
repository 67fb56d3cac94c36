/*
 * Moves a character to one point at a time. New_Route replaces the point and rearms the walk by
 * setting waypointIndex to 0; on_frame then calls Move until the point is reached and the index
 * becomes 1. Drop_Down_2 selects the animation only, not the speed or the path.
 */
#include "game/puzzle/Follow_The_Path.h"

#include "platform/core/registry.h"

#include "game/puzzle/Pieces.h"

namespace by::game {

void Follow_The_Path::on_enable() {
    if (enabled_once_) return;
    enabled_once_ = true;
    if (Drop_Down_2 == Anim_State::Overland)
        pieces::play(object(), "Idle");
    else if (Drop_Down_2 == Anim_State::Sea)
        pieces::play(object(), "Swim");
}

void Follow_The_Path::on_frame() {
    Move();
}

void Follow_The_Path::Move() {
    // An index other than 0 means arrived, so the object is left alone until New_Route rearms it.
    if (waypointIndex != 0 || GO.empty()) return;
    const Vec3 to = GO[0];
    pieces::move_towards(object(), to, moveSpeed);
    const Vec3 d = object().position() - to;
    // z counts too: a route point off the plane is never reached, though the character parks under it.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f) ++waypointIndex;
}

void Follow_The_Path::New_Route(Vec3 Pos) {
    GO.clear();
    GO.push_back(Pos);
    // Runs before the index is reset: a character still travelling steps towards the new point at
    // once, while one that had arrived waits for the next frame.
    Move();
    waypointIndex = 0;
    if (Drop_Down_2 == Anim_State::Overland)
        pieces::play(object(), "Run");
    else if (Drop_Down_2 == Anim_State::Sea)
        pieces::play(object(), "Swim");
}

void Follow_The_Path::describe_state(nlohmann::ordered_json& out) const {
    out["waypointIndex"] = waypointIndex;
}

void Follow_The_Path::describe(Describer<Follow_The_Path>& d) {
    d.field("moveSpeed", &Follow_The_Path::moveSpeed)
        .field("waypointIndex", &Follow_The_Path::waypointIndex)
        .field("GO", &Follow_The_Path::GO)
        .field("Drop_Down_2", &Follow_The_Path::Drop_Down_2);
}

void register_anim_state_names() {
    using A = Follow_The_Path::Anim_State;
    EnumNames::add<A>({{"Overland", A::Overland}, {"Sea", A::Sea}, {"Sit", A::Sit}});
}

} // namespace by::game
