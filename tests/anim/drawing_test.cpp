// Colour, alpha and picture keys reach the real drawing components: a sprite first, else a UI image.
#include "anim_test_util.h"

#include "platform/core/trace.h"
#include "platform/render/sprite.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>

namespace by {
namespace {

// Plays the same state on an object with both a sprite and an image and on one with only an image,
// then compares the final colour and picture. The image beside the sprite must keep its white
// colour.
TEST(DrawingComponents, ColourAndPictureKeysReachSpritesAndImages) {
    test::setup();
    trace::set_writer({});
    test::AnimWorld w;
    SceneObject* both = w.engine.create_object("Both");
    auto* sprite = both->add<render::Sprite>();
    auto* behind = both->add<ui::Image>();
    auto* a = both->add<anim::AnimationController>();
    a->set_controller("Animations/Pose");
    SceneObject* ui_only = w.engine.create_object("Button");
    auto* image = ui_only->add<ui::Image>();
    auto* b = ui_only->add<anim::AnimationController>();
    b->set_controller("Animations/Pose");

    a->play("Move");
    b->play("Move");
    // One frame more than the 60 of Move, so both objects hold the last keys and exact comparison
    // is possible.
    w.run(61);
    EXPECT_EQ(sprite->color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(sprite->picture, "Pictures/run_1");
    EXPECT_EQ(behind->color, (Color{1, 1, 1, 1})) << "the sprite is the one animated";
    EXPECT_EQ(image->color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(image->picture, "Pictures/run_1");
}

} // namespace
} // namespace by
