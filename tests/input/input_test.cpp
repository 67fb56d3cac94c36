// Input: what a frame latches from queued events, and where presses go.
#include "platform/input/input.h"

#include "render/fixture.h"

#include <gtest/gtest.h>

namespace by {
namespace {
using test::World;

// The input functions, the press provider and the selection are global, so SetUp clears what an
// earlier test left before the system joins the engine. Events sent by a test only queue up;
// frame() makes them readable.
struct Input : ::testing::Test {
    World w{{270, 480}};
    input::InputSystem system;
    void SetUp() override {
        input::reset();
        input::set_press_provider({});
        ui::set_selected(nullptr);
        w.engine.add_system(&system);
    }
    // The system is declared after the world and so is destroyed before it. It has to leave the
    // engine here, or the engine would keep a pointer to a dead member.
    void TearDown() override { w.engine.remove_system(&system); }
    void frame() { w.frames(1); }
    // Press and release get a frame each, so the press is handled while the pointer is still held.
    void tap(Vec2 p) {
        input::pointer_down(p.x, p.y);
        frame();
        input::pointer_up(p.x, p.y);
        frame();
    }
    // The result of get is dereferenced unchecked, so the path must name an object that carries a
    // PressProbe.
    test::PressProbe& probe(const std::string& path) { return *w.at(path).get<test::PressProbe>(); }
};

// An edge (went down, went up) is true for the one frame that took the event in, while held lasts
// from the press to the release.
TEST_F(Input, PointerEdgesLastOneFrameAndDownUpInOneFrameIsBoth) {
    input::pointer_move(5, 6);
    frame();
    EXPECT_FALSE(input::pointer_held());
    EXPECT_EQ(input::pointer_position(), (Vec2{5, 6}));
    input::pointer_down(10, 20);
    frame();
    EXPECT_TRUE(input::pointer_went_down());
    EXPECT_TRUE(input::pointer_held());
    frame();
    EXPECT_FALSE(input::pointer_went_down());
    EXPECT_TRUE(input::pointer_held());
    // Both events fall into one frame and the later one sets the position: the release at 31, 41
    // wins over the move to 30, 40.
    input::pointer_move(30, 40);
    input::pointer_up(31, 41);
    frame();
    EXPECT_TRUE(input::pointer_went_up());
    EXPECT_FALSE(input::pointer_held());
    EXPECT_EQ(input::pointer_position(), (Vec2{31, 41}));
    // A tap shorter than a frame must not get lost: both edges show in the same frame, though held
    // is already false at its end.
    input::pointer_down(1, 1);
    input::pointer_up(1, 1);
    frame();
    EXPECT_TRUE(input::pointer_went_down());
    EXPECT_TRUE(input::pointer_went_up());
    EXPECT_FALSE(input::pointer_held());
    frame();
    EXPECT_FALSE(input::pointer_went_up());
}

TEST_F(Input, TouchesReportPhasesAndMovementAndTheFirstDrivesThePointer) {
    input::touch(0, input::TouchEvent::down, 100, 100);
    frame();
    ASSERT_EQ(input::touches().size(), 1u);
    EXPECT_EQ(input::touches()[0].phase, input::TouchPhase::began);
    EXPECT_TRUE(input::pointer_went_down());
    input::touch(1, input::TouchEvent::down, 200, 200);
    // Moves within a frame add up. From 100, 100 by way of 110, 95 to 120, 90 the delta is 20,
    // -10, not the last step of 10, -5.
    input::touch(0, input::TouchEvent::move, 110, 95);
    input::touch(0, input::TouchEvent::move, 120, 90);
    frame();
    ASSERT_EQ(input::touches().size(), 2u);
    EXPECT_EQ(input::touches()[0].phase, input::TouchPhase::moved);
    EXPECT_EQ(input::touches()[0].delta, (Vec2{20, -10}));
    EXPECT_EQ(input::touches()[1].phase, input::TouchPhase::began);
    EXPECT_EQ(input::touches()[1].delta, (Vec2{0, 0}));
    EXPECT_EQ(input::pointer_position(), (Vec2{120, 90}));
    // Touch 0 sends nothing in this frame, so it turns stationary with a zero delta instead of
    // repeating its last movement.
    input::touch(1, input::TouchEvent::move, 190, 210);
    frame();
    EXPECT_EQ(input::touches()[0].phase, input::TouchPhase::stationary);
    EXPECT_EQ(input::touches()[0].delta, (Vec2{0, 0}));
    EXPECT_EQ(input::touches()[1].delta, (Vec2{-10, 10}));
    EXPECT_EQ(input::pointer_position(), (Vec2{120, 90})); // the second touch does not drive the pointer
    // An ended touch stays in the list for one frame so that its phase can be read, and is gone in
    // the next.
    input::touch(0, input::TouchEvent::up, 120, 90);
    frame();
    EXPECT_TRUE(input::pointer_went_up());
    ASSERT_EQ(input::touches().size(), 2u);
    EXPECT_EQ(input::touches()[0].phase, input::TouchPhase::ended);
    frame();
    ASSERT_EQ(input::touches().size(), 1u);
    // Touch 1 has moved up to index 0, so touches are told apart by id and not by index. It does
    // not take over the pointer either, which stays up.
    EXPECT_EQ(input::touches()[0].id, 1);
    EXPECT_FALSE(input::pointer_held());
}

TEST_F(Input, WheelAndKeysCountForTheNextFrameOnly) {
    input::wheel(0.5f);
    input::wheel(-0.2f);
    input::key_down("space");
    // The wheel has turned, but no frame has latched it yet.
    EXPECT_EQ(input::axis("Mouse ScrollWheel"), 0);
    frame();
    // Turns before a frame are summed: 0.5 - 0.2 = 0.3.
    EXPECT_FLOAT_EQ(input::axis("Mouse ScrollWheel"), 0.3f);
    EXPECT_EQ(input::axis("Horizontal"), 0);
    EXPECT_TRUE(input::key_went_down("space"));
    EXPECT_TRUE(input::key_held("space"));
    EXPECT_FALSE(input::key_went_down("1"));
    // With no new events the wheel falls back to 0 and the key's edge clears, but the key stays
    // held until its key_up.
    frame();
    EXPECT_EQ(input::axis("Mouse ScrollWheel"), 0);
    EXPECT_FALSE(input::key_went_down("space"));
    EXPECT_TRUE(input::key_held("space"));
    input::key_up("space");
    frame();
    EXPECT_TRUE(input::key_went_up("space"));
    EXPECT_FALSE(input::key_held("space"));
}

TEST_F(Input, AButtonOverAnObjectTakesThePressAndClicksOnRelease) {
    w.load("Presses");
    const Vec2 centre{135, 240}; // the button and the crate share the screen's centre
    input::pointer_down(centre.x, centre.y);
    frame();
    EXPECT_TRUE(w.at("/Canvas/Group/Ok").get<ui::Button>()->pressed());
    EXPECT_EQ(ui::selected().get(), &w.at("/Canvas/Group/Ok"));
    EXPECT_TRUE(probe("/Crate").calls.empty()); // the click waits for the release
    input::pointer_up(centre.x, centre.y);
    frame();
    // One click makes both calls on the crate's probe, in this order. They come from the button;
    // the crate itself counts no press, as the next check shows.
    EXPECT_EQ(probe("/Crate").calls, (std::vector<std::string>{"Click", "Add 5"}));
    EXPECT_EQ(probe("/Crate").presses, 0);
    EXPECT_FALSE(w.at("/Canvas/Group/Ok").get<ui::Button>()->pressed());
    // Released elsewhere: no click.
    input::pointer_down(centre.x, centre.y);
    frame();
    // The release at 5, 5 is off the button, so the list keeps the two calls of the first click.
    input::pointer_up(5, 5);
    frame();
    EXPECT_EQ(probe("/Crate").calls.size(), 2u);
}

// A button whose group is not interactable does nothing itself, yet still shields the crate behind
// it and does not become the selection.
TEST_F(Input, ANonInteractableGroupBlocksTheButtonAndWhatLiesUnder) {
    w.load("Presses");
    w.at("/Canvas/Group").get<ui::CanvasGroup>()->interactable = false;
    tap({135, 240});
    EXPECT_TRUE(probe("/Crate").calls.empty());
    EXPECT_EQ(probe("/Crate").presses, 0);
    EXPECT_FALSE(ui::selected());
    // Without the button the crate gets the press at once, on the way down.
    w.at("/Canvas/Group/Ok").set_active(false);
    input::pointer_down(135, 240);
    frame();
    EXPECT_EQ(probe("/Crate").presses, 1);
    input::pointer_up(135, 240);
    frame();
    // The release adds no second press: an object is pressed on the way down, where a button waits
    // for the release.
    EXPECT_EQ(probe("/Crate").presses, 1);
}

TEST_F(Input, TheTopmostObjectUnderThePointerThroughItsCameraGetsThePress) {
    w.load("Presses");
    render::Camera* cam = render::main_camera();
    // The points are worked out once, with the camera where the scene puts it, and stay fixed
    // screen points when the camera moves later.
    const Vec2 overlap = cam->world_to_screen({0.25f, 3, 0}); // Lid (order 2) over Box (order 1)
    tap(overlap);
    EXPECT_EQ(probe("/Lid").presses, 1);
    EXPECT_EQ(probe("/Box").presses, 0);
    const Vec2 box_only = cam->world_to_screen({1.3f, 3, 0});
    tap(box_only);
    EXPECT_EQ(probe("/Box").presses, 1);
    // The camera moved: the same screen point now looks at the overlap.
    cam->object().local_position.x = -0.8f;
    // Counted from a camera at x 0, the point that showed world x 1.3 now shows 1.3 - 0.8 = 0.5,
    // where Lid lies over Box.
    tap(box_only);
    EXPECT_EQ(probe("/Lid").presses, 2);
    // Without an active camera a screen point leads to no world point, so the tap reaches nothing
    // and the counts stand still.
    cam->object().set_active(false);
    tap(overlap);
    EXPECT_EQ(probe("/Lid").presses, 2);
    EXPECT_EQ(probe("/Crate").presses, 0);
}

// check_press must agree with what a real tap would do and say in fixed words why it would fail.
// The reason is empty exactly when the target is reachable.
TEST_F(Input, ScenarioPressChecksGiveTheReasonATapWouldFail) {
    w.load("Presses");
    struct Case {
        std::string target;
        std::function<void(World&)> change;
        std::string reason; // empty: reachable
    };
    // Several cases break one thing while the button still covers the crate. They fix which reason
    // wins: inactive, no camera and off screen are reported ahead of being covered.
    const std::vector<Case> cases = {
        {"/Canvas/Group/Ok", [](World&) {}, ""},
        {"/Canvas/Group/Ok",
         [](World& w) { w.at("/Canvas/Group").get<ui::CanvasGroup>()->interactable = false; },
         "not interactable"},
        {"/Canvas/Group/Ok",
         [](World& w) { w.at("/Canvas/Group/Ok").get<ui::Button>()->interactable = false; },
         "not interactable"},
        {"/Canvas/Group/Ok", [](World& w) { w.at("/Canvas/Group").set_active(false); }, "inactive"},
        {"/Crate", [](World&) {}, "covered by /Canvas/Group/Ok"},
        {"/Crate", [](World& w) { w.at("/Canvas/Group/Ok").set_active(false); }, ""},
        {"/Box", [](World&) {}, "covered by /Lid"}, // its centre lies under Lid
        {"/Lid", [](World&) {}, ""},
        {"/Crate", [](World& w) { w.at("/Crate").set_active(false); }, "inactive"},
        {"/Crate", [](World& w) { w.at("/MainCamera").set_active(false); }, "no camera draws it"},
        {"/Crate", [](World& w) { w.at("/Crate").local_position.x = 50; }, "off screen"},
        {"/Canvas", [](World&) {}, "no button"},
    };
    // Each case loads the scene afresh, because its change would otherwise carry over into the
    // next one.
    for (const Case& c : cases) {
        w.load("Presses");
        c.change(w);
        const input::PressCheck check = input::check_press(w.at(c.target));
        EXPECT_EQ(check.reachable, c.reason.empty()) << c.target << ": " << check.reason;
        EXPECT_EQ(check.reason, c.reason) << c.target;
    }
    w.load("Presses");
    // The scale is 480 / (2 * 5) = 48 px a unit, and screen y grows downwards: half a unit right
    // and three up from the centre 135, 240 gives 159, 96.
    const auto box = input::screen_point_of(w.at("/Box"));
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->x, 135 + 0.5f * 48, 0.01); // 48 px a unit at orthographic size 5 on 480 px
    EXPECT_NEAR(box->y, 240 - 3 * 48, 0.01);
}

// A provider has two halves that must agree: one lists what lies at a world point, the other tells
// where a given object can be pressed. Here both know only the shapeless object, to the right of x
// 2.
TEST_F(Input, ACollidersModuleCanReplaceWhatPressesHit) {
    w.load("Presses");
    SceneObject* shapeless = w.engine.create_object("Shapeless");
    auto* p = shapeless->add<test::PressProbe>();
    // The functions hold a reference to the local variable shapeless, so the provider must be
    // taken out before the test returns.
    input::set_press_provider(
        {[&](const render::Camera&, Vec2 world, std::vector<input::PressCandidate>& out) {
             if (world.x > 2) out.push_back({shapeless, 0, 0});
         },
         [&](const SceneObject& o) -> std::optional<Vec2> {
             // This point has to be one the first function answers for: 2.5 is beyond 2, so the
             // check finds the object at its own point.
             if (&o == shapeless) return Vec2{2.5f, 0};
             return std::nullopt;
         }});
    tap(render::main_camera()->world_to_screen({2.5f, 0, 0}));
    EXPECT_EQ(p->presses, 1);
    EXPECT_TRUE(input::check_press(*shapeless).reachable);
    // Lid could be pressed in the plain scene, but the provider gives no point for it, and a
    // provider replaces the built-in search instead of adding to it.
    EXPECT_EQ(input::check_press(w.at("/Lid")).reason, "nothing to press");
    // An empty provider brings the built-in search back, so Lid is reachable again.
    input::set_press_provider({});
    EXPECT_TRUE(input::check_press(w.at("/Lid")).reachable);
}

} // namespace
} // namespace by
