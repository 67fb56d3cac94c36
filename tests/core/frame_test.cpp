// The frame contract: which hooks run, in which order, and what time does to them.
#include "test_components.h"

#include <gtest/gtest.h>

namespace by {
namespace {
using test::journal;
using test::Recorder;

// Sixty frames of dt make one second of game time; the frame counts in the tests below rest on
// that.
constexpr double dt = 1.0 / 60.0;

// GoogleTest builds a new Frame, and with it a new Engine, for each test, while the journal is
// shared by the whole process. SetUp empties the journal so that no test counts the hooks of an
// earlier one.
class Frame : public ::testing::Test {
protected:
    void SetUp() override { test::setup(); }
    Engine engine_;

    // The object's name becomes the prefix of its journal entries, so tests that read the journal
    // need distinct names to tell objects apart.
    Recorder* make(const std::string& name, SceneObject* parent = nullptr) {
        return engine_.create_object(name, parent)->add<Recorder>();
    }
    void run(int frames, double step = dt) {
        for (int i = 0; i < frames; ++i)
            engine_.frame(step);
    }
    // Compares whole entries, so the argument needs both parts, as in "X.step".
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(journal().begin(), journal().end(), entry));
    }
};

// Frames of 0.02 s are exactly one physics step long, which is why each run here shows a single
// step entry. The second frame shows that create, enable and start are not repeated.
TEST_F(Frame, HooksRunInFrameOrderAndStartComesFirst) {
    make("X");
    run(1, 0.02);
    const std::vector<std::string> first = {"X.create", "X.enable", "X.start", "X.step", "X.frame"};
    EXPECT_EQ(journal(), first);
    journal().clear();
    run(1, 0.02);
    EXPECT_EQ(journal(), (std::vector<std::string>{"X.step", "X.frame"}));
}

TEST_F(Frame, PhysicsStepsFollowGameTime) {
    make("X");
    run(1, 0.1); // five steps of 0.02 in one long frame
    EXPECT_EQ(count("X.step"), 5);
    journal().clear();
    // A frame of 1 s would be due 50 steps of 0.02 s; the cap cuts that to eight.
    run(1, 1.0); // never more than eight a frame
    EXPECT_EQ(count("X.step"), 8);
    journal().clear();
    engine_.set_time_scale(0);
    // At scale 0 no game time passes, so no step falls due, yet the frame hook still runs ten
    // times and sees a delta of 0.
    run(10, 0.1);
    EXPECT_EQ(count("X.step"), 0);
    EXPECT_EQ(count("X.frame"), 10);
    EXPECT_EQ(engine_.time.delta, 0);
}

TEST_F(Frame, ObjectDestroyedInAStepIsFoundUntilTheFrameEnds) {
    auto* r = make("Doomed");
    run(1, 0.02);
    // The Recorder asks for its own destruction in the physics step. Frame hooks come after the
    // steps, so Probe looks for the object between the request and the actual removal at the end
    // of the same frame.
    r->destroy_self_in_step = true;
    struct Probe : Component {
        bool seen = false;
        void on_frame() override { seen = engine().find("Doomed") != nullptr; }
    };
    auto* probe = engine_.create_object("Probe")->add<Probe>();
    run(1, 0.02);
    EXPECT_TRUE(probe->seen);
    EXPECT_EQ(engine_.find("Doomed"), nullptr);
    // Exactly one of each: the request and the removal must not both run the teardown hooks.
    EXPECT_EQ(count("Doomed.destroy"), 1);
    EXPECT_EQ(count("Doomed.disable"), 1);
}

// phase records how far the routine has come. Each wait lies between two values, so a test can
// tell which wait the routine is standing at.
struct Waiter : Component {
    int phase = 0;
    void on_start() override { start_routine(Run()); }
    Routine Run() {
        phase = 1;
        co_await wait_seconds(1.0);
        phase = 2;
        co_await wait_seconds(0);
        phase = 3;
    }
};

// The frame in which the wait begins counts towards it. The first 1 + 58 frames make 59/60 s,
// which is too little; the 600 frozen frames add nothing; the next frame completes 60/60 s and the
// routine goes on.
TEST_F(Frame, RoutineWaitsInGameTimeAndFreezesAtScaleZero) {
    auto* w = engine_.create_object("W")->add<Waiter>();
    run(1);
    EXPECT_EQ(w->phase, 1);
    run(58);
    EXPECT_EQ(w->phase, 1) << "resumed before 1 s of game time";
    engine_.set_time_scale(0);
    run(600);
    EXPECT_EQ(w->phase, 1) << "resumed while time scale was 0";
    engine_.set_time_scale(1);
    run(1);
    EXPECT_EQ(w->phase, 2) << "1 s of game time has passed";
    run(1);
    EXPECT_EQ(w->phase, 3) << "a wait of 0 resumes in the next frame";
}

// After reactivation 120 frames pass, twice what the wait needs. A phase still at 1 therefore
// shows both that the old routine is gone and that on_start did not begin a new one, which would
// have reached 2 by then.
TEST_F(Frame, RoutineEndsWhenItsObjectIsDeactivated) {
    auto* w = engine_.create_object("W")->add<Waiter>();
    run(2);
    ASSERT_EQ(w->phase, 1);
    w->object().set_active(false);
    run(120);
    w->object().set_active(true);
    run(120);
    EXPECT_EQ(w->phase, 1);
}

TEST_F(Frame, DelayedCallFiresAtItsTimeAndIsDroppedWithItsComponent) {
    auto* a = make("A");
    auto* b = make("B");
    a->call_later("Ping", 0.5);
    b->call_later("Ping", 0.5);
    b->object().set_active(false); // an inactive object still gets its call
    // The component itself is passed here, not its object, and its pending call must go with it.
    engine_.destroy(a);
    // 0.5 s is 30 frames of dt, so the call must be absent after 29 and present after one more.
    run(29);
    EXPECT_EQ(count("B.Ping"), 0);
    run(1);
    EXPECT_EQ(count("B.Ping"), 1);
    EXPECT_EQ(count("A.Ping"), 0);
}

TEST_F(Frame, FindByNameSkipsInactiveObjectsAndTypeFindNeedsEnabled) {
    auto* first = make("Same");
    auto* second = make("Same");
    first->object().set_active(false);
    EXPECT_EQ(engine_.find("Same"), &second->object());
    second->set_enabled(false);
    // Neither Recorder qualifies: the first is enabled but on an inactive object, the second is
    // disabled on an active one.
    EXPECT_EQ(engine_.find_component<Recorder>(), nullptr);
    first->object().set_active(true);
    // Both objects are active now and share the name; the one created first wins.
    EXPECT_EQ(engine_.find("Same"), &first->object());
    EXPECT_EQ(engine_.find_component<Recorder>(), first);
}

TEST_F(Frame, ActivationWalksTheTree) {
    auto* parent = make("P");
    make("C", &parent->object());
    run(1);
    journal().clear();
    // No frame runs between the switch and the check, so the hooks must be called inside
    // set_active, the parent's before the child's.
    parent->object().set_active(false);
    EXPECT_EQ(journal(), (std::vector<std::string>{"P.disable", "C.disable"}));
    journal().clear();
    parent->object().set_active(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"P.enable", "C.enable"}));
}

TEST_F(Frame, ScenesLoadAtTheStartOfTheNextFrameAndAsyncOneLater) {
    engine_.set_build_list({"First", "Second"});
    engine_.start_in_scene("First");
    EXPECT_EQ(engine_.active_build_index(), 0);
    ASSERT_NE(engine_.find("A"), nullptr);
    EXPECT_EQ(engine_.find("Inner"), nullptr) << "inactive in the file";

    // Only a request: the old scene must stay whole until the next frame begins, so callers may go
    // on using its objects for the rest of the current one.
    engine_.load_scene("Second");
    EXPECT_NE(engine_.find("A"), nullptr);
    run(1);
    EXPECT_EQ(engine_.active_scene().name, "Second");
    EXPECT_EQ(engine_.find("A"), nullptr);

    // Loads by position in the build list, where 0 is "First"; the second argument asks for the
    // asynchronous load.
    engine_.load_scene(0, true);
    run(1);
    EXPECT_EQ(engine_.active_build_index(), 1) << "an asynchronous load takes one frame more";
    run(1);
    EXPECT_EQ(engine_.active_build_index(), 0);
}

TEST_F(Frame, KeptAliveObjectsSurviveAReload) {
    engine_.set_build_list({"First", "Second"});
    engine_.start_in_scene("First");
    SceneObject* kept = engine_.find("A");
    engine_.keep_alive(kept);
    // The handles tell survival from replacement: the one to the old B must become empty even
    // though the reload brings another object of that name.
    Handle<SceneObject> kept_handle(kept), b(engine_.find("B"));
    engine_.reload_scene();
    run(1);
    EXPECT_TRUE(kept_handle);
    EXPECT_FALSE(b);
    EXPECT_NE(engine_.find("B"), nullptr) << "the reloaded scene has a new B";
    // The pointer is compared, not just the name, so a newly loaded A in its place would fail.
    EXPECT_EQ(engine_.find("A"), kept);
}

TEST_F(Frame, SpawnedTemplateIsNamedCloneWithReferencesInsideTheCopy) {
    SceneObject* panel = engine_.spawn("PanelChoice");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->name, "PanelChoice(Clone)");
    EXPECT_EQ(engine_.find("PanelChoice(Clone)"), panel);
    auto* r = panel->get<Recorder>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->target.get(), panel->child(0));
    EXPECT_EQ(r->numbers, (std::vector<int>{1, 2, 3}));

    // Copies an object of the scene instead of a template file, and hangs the copy under its own
    // source. The suffix is added once more, and the copy's target must be its own first child,
    // not the panel's.
    SceneObject* copy = engine_.spawn(*panel, panel);
    EXPECT_EQ(copy->name, "PanelChoice(Clone)(Clone)");
    EXPECT_EQ(copy->get<Recorder>()->target.get(), copy->child(0))
        << "references into the copied tree follow it";
    EXPECT_EQ(copy->parent(), panel);
}

TEST_F(Frame, QuitRunsQuitHooksThenTearsDown) {
    make("Q");
    run(1);
    journal().clear();
    engine_.request_quit();
    run(1);
    EXPECT_TRUE(engine_.has_quit());
    // The frame in which quitting is asked for is finished first; only after its step and frame
    // hooks come quit, disable and destroy.
    EXPECT_EQ(journal(), (std::vector<std::string>{"Q.step", "Q.frame", "Q.quit", "Q.disable", "Q.destroy"}));
}

TEST_F(Frame, WorldTransformFollowsParents) {
    auto* p = engine_.create_object("P");
    p->local_position = {10, 0, 0};
    p->local_rotation = 90;
    p->local_scale = {2, 2, 1};
    auto* c = engine_.create_object("C", p);
    c->local_position = {1, 0, 0};
    // The parent's scale comes first, then its rotation, then its position: (1, 0) doubles to (2,
    // 0), turns by 90 degrees to (0, 2) and moves to (10, 2).
    const Vec3 w = c->position();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    // Setting a world position has to undo the parent's transform: the offset (-10, 0) turns back
    // to (0, 10) and halves to a local (0, 5). The rotation must stay as it was.
    c->set_position({0, 0, 0});
    EXPECT_NEAR(c->position().x, 0, 1e-5);
    EXPECT_NEAR(c->position().y, 0, 1e-5);
    EXPECT_FLOAT_EQ(c->rotation(), 90);
}

} // namespace
} // namespace by
