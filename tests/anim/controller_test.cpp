// Animation controllers: poses from keys, events per pass, triggers and transitions, freezing, restarts.
#include "anim_test_util.h"

#include "platform/core/trace.h"

#include <gtest/gtest.h>

namespace by {
namespace {
using anim::AnimationController;
using test::Gun;
using test::Swatch;

// Drives animated objects frame by frame and checks poses, event counts and trace lines against
// values worked out by hand. A test typically makes an object with a controller, calls play or
// sets a trigger, then advances the world with w.run, whose default frame is a sixtieth of a
// second. Poses show on the object's transform and Swatch, events in the counters of its Gun, and
// state changes and errors in the trace, which the two helpers read back. A play shows in state
// and time at once, while a trigger waits for the next frame.
class Controller : public ::testing::Test {
protected:
    void SetUp() override { test::setup(); }
    void TearDown() override { trace::set_writer({}); }
    test::AnimWorld w;

    // The `anim` events of the trace, each as "path state" or "path !trigger".
    std::vector<std::string> anim_events() const {
        std::vector<std::string> out;
        for (auto& j : test::trace_lines())
            if (j["ev"] == "anim")
                out.push_back(j["path"].get<std::string>() + " " +
                              (j.contains("state") ? j["state"].get<std::string>()
                                                   : std::string(1, '!') + j["trigger"].get<std::string>()));
        return out;
    }
    // Each matching line adds 1, so a test can prove that a refused call was reported, and how
    // often.
    int errors() const {
        int n = 0;
        for (auto& j : test::trace_lines())
            n += j["ev"] == "log" && j["level"] == "error";
        return n;
    }
};

TEST_F(Controller, PoseFollowsTheKeysOfTheState) {
    AnimationController* a = w.make("Hero", "Animations/Pose");
    SceneObject& o = a->object();
    auto* swatch = o.get<Swatch>();
    o.local_position = {5, 5, 0};
    a->play("Move");
    // Move takes 60 frames and ends at offset (2, 4), so half of it gives 5 + 1 = 6 and 5 + 2 = 7.
    w.run(30); // half way
    EXPECT_NEAR(o.local_position.x, 6, 1e-4) << "position keys are offsets from where the state started";
    EXPECT_NEAR(o.local_position.y, 7, 1e-4);
    EXPECT_NEAR(o.local_scale.x, 1.5f, 1e-4);
    EXPECT_NEAR(o.local_scale.y, 2, 1e-4);
    EXPECT_NEAR(o.local_rotation, 45, 1e-3);
    EXPECT_NEAR(swatch->color.r, 0.5f, 1e-4);
    EXPECT_NEAR(swatch->color.b, 0.5f, 1e-4);
    w.run(1);
    EXPECT_EQ(swatch->picture, "Pictures/run_1");
    EXPECT_EQ(swatch->picture_changes, 2) << "a picture is set when the frame changes, not every frame";

    o.local_position.x += 10; // game code moves the object meanwhile
    // The offset sits on top of wherever the object now is: 5 + 10 + 2 = 17. A controller that
    // wrote absolute positions would undo the game's own move and give 7.
    w.run(60);
    EXPECT_NEAR(o.local_position.x, 17, 1e-4) << "a finished state holds its last key";
    EXPECT_NEAR(o.local_position.y, 9, 1e-4);
    EXPECT_EQ(o.local_scale, (Vec3{2, 3, 1}));
    EXPECT_EQ(o.local_rotation, 90);
    EXPECT_EQ(swatch->color, (Color{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(a->normalized_time(), 1);

    // Only the offset (2, 4) goes, 17 - 2 = 15 and 9 - 4 = 5, and the 10 added by game code stays.
    // No frame runs before the check, so play itself must do this.
    a->play("Fade"); // a state without position keys takes the old offset away
    EXPECT_NEAR(o.local_position.x, 15, 1e-4);
    EXPECT_NEAR(o.local_position.y, 5, 1e-4);
    w.run(15);
    EXPECT_NEAR(swatch->color.a, 0.5f, 1e-4);
    EXPECT_EQ(swatch->color.b, 1) << "alpha keys leave the colour alone";
}

TEST_F(Controller, LoopingOffsetsNeverPileUp) {
    AnimationController* a = w.make("Bobber", "Animations/Pose");
    SceneObject& o = a->object();
    a->play("Bob");
    // 630 frames are 10.5 s of looping. An offset added again on top of the last one would have
    // drifted away from 1 by now.
    w.run(60 * 10 + 30);
    EXPECT_NEAR(o.local_position.y, 1, 1e-3);
    a->play("Rest");
    EXPECT_NEAR(o.local_position.y, 0, 1e-3);
}

TEST_F(Controller, StepTracksHoldEachKey) {
    AnimationController* a = w.make("Light", "Animations/Pose");
    auto* swatch = a->object().get<Swatch>();
    a->play("Blink");
    w.run(11); // 0.183 s: still the first key
    EXPECT_EQ(swatch->color.a, 1);
    // 13 frames are 0.217 s, past the second key. A blended track would already have shown an
    // alpha below 1 at the check before.
    w.run(2);
    EXPECT_EQ(swatch->color.a, 0);
}

// Loop: 0.5 s, "Add 2" at 0 and "Shoot" at 0.25. 2.1 s are four passes and the start of a fifth, whatever
// the frame length; frames that end exactly on a pass's end leave the next pass's start to the next frame.
TEST_F(Controller, EventFiresOncePerPassOfItsState) {
    struct Row {
        int frames;
        double dt;
        int shots;
        int adds;
    };
    // For 2.1 s, passes start at 0, 0.5, 1, 1.5 and 2 (five adds) and shots fall at 0.25, 0.75,
    // 1.25 and 1.75 (four). A single frame of 2.1 s must deliver all of them. Three frames of 0.5
    // s end exactly at 1.5, so the pass starting there has not yet fired its add: three and three.
    for (const Row& row : {Row{126, 1.0 / 60, 4, 5}, Row{7, 0.3, 4, 5}, Row{3, 0.7, 4, 5}, Row{1, 2.1, 4, 5},
                           Row{3, 0.5, 3, 3}, Row{1, 1.0, 2, 2}, Row{4, 0.25, 2, 2}}) {
        SCOPED_TRACE(std::to_string(row.frames) + " frames of " + std::to_string(row.dt));
        AnimationController* a = w.make("Gun", "Animations/Gun");
        auto* gun = a->object().get<Gun>();
        a->play("Loop");
        w.run(row.frames, row.dt);
        EXPECT_EQ(gun->shots, row.shots);
        EXPECT_EQ(gun->total, 2 * row.adds) << "the event at time 0 fires at the start of each pass";
        w.engine.destroy(&a->object());
        // A frame of no length follows the destruction, so the next row makes its own "Gun"
        // without any time having passed.
        w.run(1, 0);
    }
}

TEST_F(Controller, FinishedStateFiresNoMoreUntilPlayedAgain) {
    AnimationController* a = w.make("Gun", "Animations/Gun");
    auto* gun = a->object().get<Gun>();
    a->play("Once");
    w.run(29);
    EXPECT_EQ(gun->shots, 0);
    // The event lies between frame 29 (0.483 s) and frame 31 (0.517 s), so it is checked from both
    // sides without relying on the exact frame.
    w.run(2);
    EXPECT_EQ(gun->shots, 1);
    w.run(120);
    EXPECT_EQ(gun->shots, 1);
    a->play("Once"); // already playing (finished): continues, so nothing fires
    w.run(60);
    EXPECT_EQ(gun->shots, 1);
    a->play("Once", 0, -1); // a negative normalised time starts it over
    EXPECT_FLOAT_EQ(a->normalized_time(), 0);
    w.run(40);
    EXPECT_EQ(gun->shots, 2);
}

TEST_F(Controller, NormalisedTimeChoosesWhereTheStateStarts) {
    AnimationController* a = w.make("Gun", "Animations/Gun");
    a->play("Loop", 0, 0.5f);
    EXPECT_FLOAT_EQ(a->state_time(), 0.25f);
    // Of 2.25 passes the fraction places the time, 0.25 * 0.5 s = 0.125 s, while normalized_time
    // keeps the whole passes. Layer -1 is accepted here, unlike layer 3 below.
    a->play("Loop", -1, 2.25f); // a looping state wraps, counting passes
    EXPECT_FLOAT_EQ(a->state_time(), 0.125f);
    EXPECT_FLOAT_EQ(a->normalized_time(), 2.25f);
    a->play("Once", 0, 3);
    EXPECT_FLOAT_EQ(a->normalized_time(), 1) << "others stop at their end";
    w.run(6);
    a->play("Cannon");
    w.run(6);
    const float t = a->state_time();
    a->play("Cannon"); // the state that is playing continues
    EXPECT_EQ(a->state_time(), t);
    a->play("Cannon", 3, 0); // no such layer: refused
    EXPECT_EQ(a->state_time(), t);
    a->play("Nonesuch");
    EXPECT_EQ(a->state(), "Cannon");
    // One error for the missing layer and one for the unknown state; neither disturbs what is
    // playing.
    EXPECT_EQ(errors(), 2);
}

TEST_F(Controller, TriggerMovesToItsStateAndTheTraceTellsIt) {
    AnimationController* a = w.make("Gun", "Animations/Gun");
    w.run(10);
    a->set_trigger("Fire");
    EXPECT_EQ(a->state(), "Idle") << "transitions are taken when the controller advances";
    w.run(1);
    EXPECT_EQ(a->state(), "Cannon");
    EXPECT_FALSE(a->is_trigger_set("Fire")) << "the transition uses the trigger up";
    w.run(60);
    EXPECT_EQ(a->state(), "Idle") << "the exit-time transition after one pass";
    a->set_trigger("Spin"); // from any state
    w.run(1);
    EXPECT_EQ(a->state(), "Loop");
    a->set_trigger("Fire"); // no transition from Loop uses it: it waits
    w.run(30);
    EXPECT_EQ(a->state(), "Loop");
    EXPECT_TRUE(a->is_trigger_set("Fire"));
    a->reset_trigger("Fire");
    EXPECT_FALSE(a->is_trigger_set("Fire"));
    // A trigger is traced when it is set, even if no transition takes it, as the last Fire shows.
    // Resetting it leaves no entry.
    EXPECT_EQ(anim_events(), (std::vector<std::string>{"/Gun Idle", "/Gun !Fire", "/Gun Cannon", "/Gun Idle",
                                                       "/Gun !Spin", "/Gun Loop", "/Gun !Fire"}));
}

TEST_F(Controller, DisabledControllerKeepsItsPose) {
    AnimationController* a = w.make("Hero", "Animations/Pose");
    SceneObject& o = a->object();
    a->play("Move");
    w.run(15);
    a->set_enabled(false);
    const Vec3 pos = o.local_position;
    const float rot = o.local_rotation;
    const float t = a->state_time();
    o.local_position = pos; // nothing but the controller would move it
    w.run(120);
    EXPECT_EQ(o.local_position, pos);
    EXPECT_EQ(o.local_rotation, rot);
    EXPECT_EQ(a->state_time(), t);
    a->set_enabled(true); // continues where it stopped
    // 15 frames before the pause and 44 after make 59 of 60, so the rotation is just short of 90.
    // Had the 120 disabled frames counted, the state would be finished already.
    w.run(44);
    EXPECT_LT(o.local_rotation, 90);
    w.run(1);
    EXPECT_EQ(o.local_rotation, 90);
}

TEST_F(Controller, TimeScaleZeroFreezesAnimations) {
    AnimationController* a = w.make("Gun", "Animations/Gun");
    auto* gun = a->object().get<Gun>();
    a->play("Loop");
    w.run(10);
    const float t = a->state_time();
    const int shots = gun->shots;
    w.engine.set_time_scale(0);
    // At normal speed 300 frames are 5 s, ten passes of Loop, so both time and shots would have
    // moved.
    w.run(300);
    EXPECT_EQ(a->state_time(), t);
    EXPECT_EQ(gun->shots, shots);
    w.engine.set_time_scale(1);
    w.run(10);
    EXPECT_GT(a->state_time(), t);
}

TEST_F(Controller, ReactivatedObjectStartsOverInTheDefaultState) {
    AnimationController* a = w.make("Gun", "Animations/Gun");
    a->set_trigger("Spin");
    w.run(10);
    // Loop has no transition for Fire, so it is still pending when the object goes inactive. If it
    // survived the restart, it would take Idle on to Cannon.
    a->set_trigger("Fire");
    a->object().set_active(false);
    w.run(10);
    EXPECT_EQ(a->state(), "Loop") << "inactive: nothing advances";
    a->object().set_active(true);
    EXPECT_EQ(a->state(), "Idle");
    EXPECT_FALSE(a->is_trigger_set("Fire"));
}

TEST_F(Controller, EventWithoutAReceiverIsReportedOnce) {
    AnimationController* a = w.make("Gun", "Animations/Gun");
    a->play("Quiet");
    w.run(40);
    // Starting over brings the event round a second time; the error count must stay at one.
    a->play("Quiet", 0, -1);
    w.run(40);
    EXPECT_EQ(errors(), 1);
}

TEST_F(Controller, SceneFieldLoadsTheControllerFile) {
    w.engine.set_build_list({"Stage"});
    w.engine.start_in_scene("Stage");
    SceneObject* gun = w.engine.find("Gun");
    ASSERT_NE(gun, nullptr);
    auto* a = gun->get<AnimationController>();
    EXPECT_EQ(a->state(), "Idle");
    a->set_trigger("Spin");
    // Spin is taken in the first frame, and 20 frames (0.333 s) pass the shot at 0.25 s but not
    // the next at 0.75 s.
    w.run(20);
    EXPECT_EQ(gun->get<Gun>()->shots, 1);
    // A spawned copy shares the file and starts afresh.
    SceneObject* copy = w.engine.spawn(*gun);
    // The original is in Loop by now, so Idle shows that the copy did not inherit its running
    // state.
    EXPECT_EQ(copy->get<AnimationController>()->state(), "Idle");
}

} // namespace
} // namespace by
