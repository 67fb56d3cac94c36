/*
 * Copies Boran's Untouchable flag onto this object's sprite each frame, with no link to set up:
 * Boran_Pin is looked up on the parent. Without a parent or that component the sprite stays
 * hidden.
 */
#include "game/puzzle/Untouchable_Glow.h"

#include "game/puzzle/Boran_Pin.h"

#include "platform/core/registry.h"
#include "platform/render/sprite.h"

namespace by::game {

void Untouchable_Glow::on_start() {
    show(false);
}

void Untouchable_Glow::on_frame() {
    const SceneObject* parent = object().parent();
    const auto* boran = parent ? parent->get<Boran_Pin>() : nullptr;
    show(boran && boran->Untouchable);
}

void Untouchable_Glow::show(bool on) {
    if (auto* sprite = object().get<render::Sprite>(); sprite && sprite->enabled() != on)
        sprite->set_enabled(on);
}

void Untouchable_Glow::describe(Describer<Untouchable_Glow>&) {}

} // namespace by::game
