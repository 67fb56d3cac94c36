#include "game/puzzle/Arrow_Mover.h"

#include "game/puzzle/Follow_The_Path.h"

#include "platform/core/registry.h"
#include "platform/store/store.h"

namespace by::game {
namespace {

void send(const Handle<SceneObject>& who, Vec3 to) {
    // A character without a route of its own stays where it is.
    if (!who) return;
    if (auto* path = who->get<Follow_The_Path>()) path->New_Route(to);
}

} // namespace

void Arrow_Mover::on_enable() {
    if (enabled_once_) return;
    enabled_once_ = true;
    Player = engine().find("Yelli");
    if (SceneObject* boran = engine().find("Boran")) Player_2 = boran;
}

void Arrow_Mover::route(Vec3 to) {
    // A Yelli later in the puzzle's tree than the arrow was not active yet when the arrow came on.
    if (!Player) Player = engine().find("Yelli");
    send(Player, to);
    send(Player_2, to);
}

void Arrow_Mover::on_press() {
    route(object().position());
}

void Arrow_Mover::on_trigger_enter(const Contact& contact) {
    if (!contact.other || (contact.other->tag != "Boran" && contact.other->tag != "Yelli")) return;
    // Wins nothing: it only lets a later failure scream again.
    by::store::current().set_string("Puzzle_State", "Completed");
    Vec3 to = object().position();
    if (Finish_Arrow) to.x += 10;
    route(to);
}

void Arrow_Mover::describe(Describer<Arrow_Mover>& d) {
    d.field("Player", &Arrow_Mover::Player)
        .field("Player_2", &Arrow_Mover::Player_2)
        .field("Finish_Arrow", &Arrow_Mover::Finish_Arrow);
}

} // namespace by::game
