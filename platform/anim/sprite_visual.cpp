/*
 * Makes sprites animatable in colour, picture and turn, the turn being written to the sprite's own
 * field.
 */
#include "platform/anim/visual.h"
#include "platform/render/sprite.h"

namespace by::anim {

void add_sprite_visual() {
    add_visual<render::Sprite>(
        &render::Sprite::color, [](render::Sprite& s, const std::string& picture) { s.set_picture(picture); },
        [](render::Sprite& s, float degrees) { s.turn = degrees; });
}

} // namespace by::anim
