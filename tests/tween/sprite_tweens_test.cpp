// Colour and fade tweens of the real drawing components.
#include "platform/tween/sprite_tweens.h"

#include <gtest/gtest.h>

namespace by {
namespace {

TEST(SpriteTweens, ColourFadeAndMaterialOfSpritesAndImages) {
    Engine engine;
    tween::TweenSystem tweens{engine};
    SceneObject* o = engine.create_object("Marker");
    auto* sprite = o->add<render::Sprite>();
    auto* image = o->add<ui::Image>();
    // Alpha starts at 0, so the colour tween has to move all of red, green and alpha to reach its
    // end.
    sprite->color = {1, 1, 1, 0};
    tween::color(*sprite, Color{0.5f, 0.25f, 1, 1}, 0.5);
    // Runs beside the colour tween on the same sprite; each writes its own field.
    tween::material_fade(*sprite, 0.5f, 0.5);
    // Delay and duration add up to 60 frames, so alpha still holds 0.75 after the first 30.
    tween::fade(*image, 0.0f, 0.5).delay(0.5).from(0.75f);
    EXPECT_EQ(image->color.a, 0.75f);
    for (int i = 0; i < 30; ++i)
        engine.frame(1.0 / 60.0);
    EXPECT_EQ(sprite->color, (Color{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(sprite->material_color, (Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(image->color.a, 0.75f);
    for (int i = 0; i < 30; ++i)
        engine.frame(1.0 / 60.0);
    EXPECT_EQ(image->color, (Color{1, 1, 1, 0}));
}

} // namespace
} // namespace by
