/*
 * Sends Object_1 up past this piece after a tap. on_press only sets Rise_State; on_frame then does
 * the moving until contact with an object tagged "Boran" switches the component off.
 */
#include "game/puzzle/Rise_Above.h"

#include "platform/core/registry.h"

#include "game/puzzle/Boran_Pin.h"
#include "game/puzzle/Pieces.h"

namespace by::game {

void Rise_Above::on_press() {
    if (!Rise_State) Rise_State = true;
}

void Rise_Above::on_frame() {
    if (!Rise_State || !Object_1) return;
    pieces::play(*Object_1, "Jump");
    // The target is worked out from this piece's place on each frame: with the piece at (3, 1) it
    // is (1, 11).
    const Vec3 at = object().position();
    pieces::move_towards(*Object_1, {at.x - 2, at.y + 10, 0}, speed);
    // Stays untouchable once landed: the jump is his way out of the puzzle's dangers.
    if (auto* boran = Object_1->get<Boran_Pin>()) boran->Untouchable = true;
}

void Rise_Above::on_collision_begin(const Contact& contact) {
    if (contact.other && contact.other->tag == "Boran") set_enabled(false);
}

void Rise_Above::describe_state(nlohmann::ordered_json& out) const {
    out["Rise_State"] = Rise_State;
}

void Rise_Above::describe(Describer<Rise_Above>& d) {
    d.field("Object_1", &Rise_Above::Object_1).field("Rise_State", &Rise_Above::Rise_State);
}

} // namespace by::game
