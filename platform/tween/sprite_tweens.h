/*
 * Saves callers from naming a colour field: the overloads forward to the member-pointer templates
 * in tween.h, so the sprite or image becomes the owner and the tween dies with it.
 */
#pragma once
// Colour and fade tweens of sprites and UI images: the colour fields of the drawing components.
#include "platform/render/sprite.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"

namespace by::tween {

inline Tween color(render::Sprite& sprite, Color to, double seconds) {
    return color(sprite, &render::Sprite::color, to, seconds);
}
inline Tween fade(render::Sprite& sprite, float alpha, double seconds) {
    return fade(sprite, &render::Sprite::color, alpha, seconds);
}
inline Tween material_color(render::Sprite& sprite, Color to, double seconds) {
    return color(sprite, &render::Sprite::material_color, to, seconds);
}
// Writes only the alpha of material_color, so it can run beside a fade of the same sprite without
// either overwriting the other.
inline Tween material_fade(render::Sprite& sprite, float alpha, double seconds) {
    return fade(sprite, &render::Sprite::material_color, alpha, seconds);
}
inline Tween color(ui::Image& image, Color to, double seconds) {
    return color(image, &ui::Image::color, to, seconds);
}
inline Tween fade(ui::Image& image, float alpha, double seconds) {
    return fade(image, &ui::Image::color, alpha, seconds);
}

} // namespace by::tween
