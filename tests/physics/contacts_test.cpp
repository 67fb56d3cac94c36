// Contacts: which hooks run, how often, on which side, and when changes made inside them take effect.
#include "physics_fixture.h"

#include <gtest/gtest.h>

namespace by {
namespace {
using physics::BoxCollider;
using physics::CircleCollider;
using test::ContactLog;

struct Contacts : ::testing::Test {
    test::PhysicsWorld p;
    long long frame() const { return p.w.engine.time.frame; }
};

// The frames at which `log` saw `hook`.
std::vector<long long> frames_of(const ContactLog& log, const std::string& hook) {
    std::vector<long long> out;
    for (auto& e : log.events)
        if (e.rfind(hook + " ", 0) == 0) out.push_back(std::stoll(e.substr(e.find('@') + 1)));
    return out;
}

TEST_F(Contacts, BeginOnceThenContinueEveryStepThenEndOnceOnBothSides) {
    SceneObject* ground = p.ground({0, -0.5f, 0}, {10, 1});
    SceneObject* ball = p.ball("Ball", {0, 0.7f, 0});
    auto* gl = ground->add<ContactLog>();
    auto* bl = ball->add<ContactLog>();
    p.steps(30);
    ASSERT_EQ(bl->count("begin"), 1);
    EXPECT_EQ(bl->events.front().substr(0, 12), "begin Ground");
    EXPECT_EQ(gl->count("begin"), 1);
    EXPECT_EQ(gl->events.front().substr(0, 10), "begin Ball");
    const long long began = frames_of(*bl, "begin")[0];
    std::vector<long long> expected;
    for (long long f = began + 1; f <= frame(); ++f)
        expected.push_back(f);
    EXPECT_EQ(frames_of(*bl, "continue"), expected);
    EXPECT_EQ(frames_of(*gl, "continue"), expected);
    // The contact's normal pushes the ball up, out of the ground.
    EXPECT_GT(bl->last.normal.y, 0.9f);
    EXPECT_LT(gl->last.normal.y, -0.9f);
    EXPECT_EQ(bl->last.other_collider.get(), ground->get<BoxCollider>());

    ball->set_position({0, 5, 0}); // lifted by script
    p.steps(3);
    EXPECT_EQ(frames_of(*bl, "end"), (std::vector<long long>{frame() - 2}));
    EXPECT_EQ(gl->count("end"), 1);
    EXPECT_EQ(bl->count("continue"), static_cast<int>(expected.size()));
    EXPECT_EQ(p.world->touching_pairs(), 0);
}

TEST_F(Contacts, TriggerEnterReachesBothSidesAndPushesNothing) {
    SceneObject* zone = p.ground({0, 0, 0}, {2, 2});
    zone->name = "Zone";
    zone->get<BoxCollider>()->is_trigger = true;
    SceneObject* ball = p.ball("Ball", {0, 3, 0}, 0.3f);
    auto* zl = zone->add<ContactLog>();
    auto* bl = ball->add<ContactLog>();
    p.steps(60);
    EXPECT_EQ(zl->events, (std::vector<std::string>{std::string("trigger Ball @") +
                                                    std::to_string(frames_of(*zl, "trigger").at(0))}));
    ASSERT_EQ(bl->count("trigger"), 1);
    EXPECT_EQ(bl->events.front().substr(0, 12), "trigger Zone");
    EXPECT_EQ(bl->count("begin") + bl->count("continue") + bl->count("end"), 0);
    EXPECT_LT(ball->position().y, -2.0f); // fell through
}

TEST_F(Contacts, TriggerFlippedAtRunTimeStopsPushingAndEntersAgain) {
    SceneObject* ground = p.ground({0, -0.5f, 0}, {10, 1});
    SceneObject* ball = p.ball("Ball", {0, 0.7f, 0});
    auto* bl = ball->add<ContactLog>();
    p.steps(20);
    ASSERT_EQ(bl->count("begin"), 1);
    ground->get<BoxCollider>()->set_trigger(true);
    p.steps(40);
    EXPECT_EQ(bl->count("end"), 1);
    EXPECT_EQ(bl->count("trigger"), 1);
    EXPECT_LT(ball->position().y, -0.5f);
}

// A ball rests on "Pin"; something happens to the pin. The ball hears the end and falls.
TEST(ContactEnds, DestroyingDisablingOrDeactivatingAColliderEndsItsContacts) {
    const std::vector<std::pair<std::string, std::function<void(Engine&, SceneObject&)>>> cases = {
        {"destroy object", [](Engine& e, SceneObject& pin) { e.destroy(&pin); }},
        {"destroy collider", [](Engine& e, SceneObject& pin) { e.destroy(pin.get<BoxCollider>()); }},
        {"disable collider", [](Engine&, SceneObject& pin) { pin.get<BoxCollider>()->set_enabled(false); }},
        {"deactivate object", [](Engine&, SceneObject& pin) { pin.set_active(false); }},
    };
    for (auto& [name, act] : cases) {
        SCOPED_TRACE(name);
        test::PhysicsWorld q;
        SceneObject* pin = q.ground({0, -0.5f, 0}, {4, 1});
        pin->name = "Pin";
        Handle<ContactLog> pl = pin->add<ContactLog>(); // gone with a destroyed pin
        SceneObject* ball = q.ball("Ball", {0, 0.7f, 0});
        auto* bl = ball->add<ContactLog>();
        q.steps(20);
        ASSERT_EQ(bl->count("begin"), 1);
        act(q.w.engine, *pin);
        q.steps(1);
        const std::size_t pin_hooks = pl ? pl->events.size() : 0;
        EXPECT_EQ(bl->count("end"), 1);
        EXPECT_EQ(bl->events.back().substr(0, 7), "end Pin");
        const float y = ball->position().y;
        q.steps(10);
        EXPECT_LT(ball->position().y, y - 0.1f);
        EXPECT_EQ(bl->count("end"), 1);
        if (pl) {
            EXPECT_EQ(pl->events.size(), pin_hooks); // a disabled or inactive pin hears nothing more
        }
    }
}

TEST_F(Contacts, ChangesMadeInsideAHookTakeEffectAfterTheStepsHooks) {
    SceneObject* ground = p.ground({0, -0.5f, 0}, {10, 1});
    SceneObject* left = p.ball("Left", {-2, 0.7f, 0});
    SceneObject* right = p.ball("Right", {2, 0.7f, 0});
    auto* gl = ground->add<ContactLog>();
    // The first ball to land switches the other one's collider off and destroys itself.
    gl->react = [&](const std::string& hook, const Contact& c) {
        if (hook != "begin" || gl->count("begin") != 1) return;
        SceneObject* other = c.other.get() == left ? right : left;
        other->get<CircleCollider>()->set_enabled(false);
        p.w.engine.destroy(c.other.get());
    };
    p.steps(30);
    ASSERT_EQ(gl->count("begin"), 2);
    const auto begins = frames_of(*gl, "begin");
    EXPECT_EQ(begins[0], begins[1]); // the second landing was still delivered
    const std::string first = gl->events[0].substr(6, gl->events[0].find(' ', 6) - 6);
    const std::string second = gl->events[1].substr(6, gl->events[1].find(' ', 6) - 6);
    EXPECT_NE(first, second);
    // Both pairs end in the same frame: the disabled one after the hooks of the step, the destroyed one
    // at the end of the frame; neither continues.
    EXPECT_EQ(frames_of(*gl, "end"), (std::vector<long long>{begins[0], begins[0]}));
    EXPECT_EQ(gl->count("continue"), 0);
    EXPECT_EQ(gl->events[2].substr(0, 4 + second.size()), "end " + second);
    EXPECT_EQ(gl->events[3].substr(0, 4 + first.size()), "end " + first);
}

TEST_F(Contacts, CategoryAndMaskChooseWhatCollides) {
    SceneObject* ground = p.ground({0, -0.5f, 0}, {10, 1});
    ground->get<BoxCollider>()->category = 0x0002;
    SceneObject* ghost = p.ball("Ghost", {-2, 0.7f, 0});
    ghost->get<CircleCollider>()->mask = 0xFFFF & ~0x0002;
    SceneObject* ball = p.ball("Ball", {2, 0.7f, 0});
    p.steps(40);
    EXPECT_LT(ghost->position().y, -1.0f);
    EXPECT_NEAR(ball->position().y, 0.5f, 0.05f);
}

} // namespace
} // namespace by
