// The on-screen joystick: axis values while a finger is down, the rectangle's world position, and whether
// the rectangle follows the finger.
#include "platform/sdk/joystick.h"

#include <gtest/gtest.h>
#include <optional>

namespace by {
namespace {
using sdk::Joystick;

// Reads the joystick in its own every-frame hook, before the joystick's (it comes first in tree order).
struct Reader : Component {
    Joystick* stick = nullptr;
    Vec2 rect;
    Vec2 axes;
    void on_frame() override {
        rect = stick->rect_position();
        axes = stick->axes();
    }
};

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        Joystick::set_finger_reader([this] { return finger_; });
    }
    void TearDown() override { Joystick::set_finger_reader({}); }
    Engine engine_;
    std::optional<Vec2> finger_;
    Reader* reader_ = engine_.create_object("Map")->add<Reader>();

    Joystick* make(bool follow) {
        auto* j = engine_.create_object("Joystick")->add<Joystick>();
        j->follow_finger = follow;
        j->radius = 1;
        j->size = {2, 2};
        reader_->stick = j;
        return j;
    }
    void frame(std::optional<Vec2> finger) {
        finger_ = finger;
        engine_.frame(1.0 / 60.0);
    }
};

void expect_near(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5);
    EXPECT_NEAR(got.y, want.y, 1e-5);
}

TEST_F(JoystickTest, FollowingRectangleJumpsToThePressAndIsDraggedAlong) {
    Joystick* j = make(true);
    frame(std::nullopt);
    expect_near(j->axes(), {0, 0});
    frame(Vec2{5, 5});
    expect_near(reader_->rect, {5, 5}); // seen by a reader earlier in the same frame
    expect_near(reader_->axes, {0, 0});
    frame(Vec2{5.5f, 4.5f});
    EXPECT_NEAR(j->horizontal(), 0.5f, 1e-5);
    EXPECT_NEAR(j->vertical(), -0.5f, 1e-5);
    frame(Vec2{8, 5}); // 3 units right: the rectangle follows to stay 1 behind
    expect_near(j->rect_position(), {7, 5});
    expect_near(j->axes(), {1, 0});
    frame(std::nullopt);
    expect_near(j->axes(), {0, 0});
    EXPECT_FALSE(j->is_held());
    expect_near(j->rect_position(), {7, 5}); // stays where the finger left it
}

TEST_F(JoystickTest, FixedRectangleTakesOnlyPressesInsideItAndClampsToTheCircle) {
    Joystick* j = make(false);
    frame(Vec2{5, 5}); // outside the 2 × 2 rectangle
    EXPECT_FALSE(j->is_held());
    frame(Vec2{0.5f, 0}); // slid inside: still ignored until the finger lifts
    expect_near(j->axes(), {0, 0});
    frame(std::nullopt);
    frame(Vec2{0.5f, 0});
    EXPECT_TRUE(j->is_held());
    expect_near(j->axes(), {0.5f, 0});
    frame(Vec2{3, 4}); // far outside: the direction at full length
    expect_near(j->axes(), {0.6f, 0.8f});
    expect_near(j->rect_position(), {0, 0});
}

} // namespace
} // namespace by
