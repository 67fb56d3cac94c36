// The tween library: end values and durations, eases, delays and start values, dead targets, frozen time.
#include "platform/tween/tween.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace by {
namespace {

// One frame at 60 per second: a tween of 0.5 s spans 30 frames, one of 1 s spans 60.
constexpr double dt = 1.0 / 60.0;

struct Swatch : Component {
    Color color{0.2f, 0.4f, 0.6f, 0.8f};
    Color tint{1, 1, 1, 1};
};

// Starts a tween in its frame's every-frame hook, as game code does.
struct Starter : Component {
    // Work for the next on_frame call; while it is empty the hook does nothing.
    std::function<void()> fn;
    void on_frame() override {
        // The exchange empties fn before the call, so the work runs in one frame only, and work
        // that sets a new fn while it runs does not have it wiped afterwards.
        if (fn) std::exchange(fn, nullptr)();
    }
};

// Members are built in the order they are declared: the engine has to come first, because the
// tween system and the objects are made from it, and on the way out the tween system goes before
// the engine does.
class World {
public:
    Engine engine;
    tween::TweenSystem tweens{engine};
    SceneObject* parent = engine.create_object("Parent");
    SceneObject* object = engine.create_object("Object", parent);
    Swatch* swatch = object->add<Swatch>();

    // Moves the parent off the origin so that world and local positions differ. With the object at
    // local x 1 its world x is 11, and a tween that wrote the wrong space would miss its end
    // value.
    World() { parent->local_position = {10, 0, 0}; }
    void run(int frames, double step = dt) {
        for (int i = 0; i < frames; ++i)
            engine.frame(step);
    }
};

// Plain lists of floats let one table compare positions, scales, angles and colours with the same
// operator.
std::vector<float> xyz(Vec3 v) {
    return {v.x, v.y, v.z};
}
std::vector<float> rgba(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// One row of the table: start begins a tween of 0.5 s, read gives the value it drives. The list in
// end needs as many entries as read returns, since lists of different length are unequal and the
// check on frame 29 would then pass without proving anything.
struct KindCase {
    const char* name;
    // May also prepare the world before it starts the tween, as the rotate_world row does.
    std::function<tween::Tween(World&)> start;
    std::function<std::vector<float>(World&)> read;
    std::vector<float> end;
};

class EachKind : public ::testing::TestWithParam<KindCase> {};

// Half a second is 30 frames: on the 29th the tween is still under way, on the 30th it has written its end
// value exactly and run its callback once.
TEST_P(EachKind, EndsExactlyOnItsTargetAfterItsDuration) {
    World w;
    // Sets known starts for the axes a row leaves alone: move_local_y has to end on {1, 22.5, 1},
    // with x and z as they were set here.
    w.object->local_position = {1, 1, 1};
    w.object->local_scale = {1, 1, 1};
    const auto& c = GetParam();
    int done = 0;
    // Holds what the callback itself could read, so the order of the last write and the callback
    // can be checked after the frame.
    std::vector<float> at_callback;
    c.start(w).on_complete([&] {
        ++done;
        at_callback = c.read(w);
    });
    w.run(29);
    EXPECT_EQ(done, 0);
    EXPECT_NE(c.read(w), c.end) << "already at the end after 29 of 30 frames";
    w.run(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(c.read(w), c.end);
    EXPECT_EQ(at_callback, c.end) << "the callback runs after the end value is written";
    // The finished tween has left the system by the end of the frame that ran its callback.
    EXPECT_EQ(w.tweens.count(), 0u);
    // Another half second would show a second callback or a late write.
    w.run(30);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(c.read(w), c.end);
}

// The last argument turns each row's name into its test name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EachKind,
    ::testing::Values(KindCase{"move_world",
                               [](World& w) {
                                   // World coordinates: with the parent at x 10 the object has to
                                   // reach local x -7 to stand at 3.
                                   return tween::move(*w.object, {3, 4, -10}, 0.5);
                               },
                               [](World& w) { return xyz(w.object->position()); },
                               {3, 4, -10}},
                      KindCase{"move_world_y",
                               [](World& w) { return tween::move_y(*w.object, 7, 0.5); },
                               [](World& w) { return std::vector<float>{w.object->position().y}; },
                               {7}},
                      KindCase{"move_local",
                               [](World& w) {
                                   return tween::move_local(*w.object, {-2, 5, 0}, 0.5);
                               },
                               [](World& w) { return xyz(w.object->local_position); },
                               {-2, 5, 0}},
                      KindCase{"move_local_y_keeps_x_and_z",
                               [](World& w) { return tween::move_local_y(*w.object, 22.5f, 0.5); },
                               [](World& w) { return xyz(w.object->local_position); },
                               {1, 22.5f, 1}},
                      KindCase{"scale_uniform",
                               [](World& w) { return tween::scale(*w.object, 0.1f, 0.5); },
                               [](World& w) { return xyz(w.object->local_scale); },
                               {0.1f, 0.1f, 0.1f}},
                      KindCase{"scale_per_axis",
                               [](World& w) {
                                   return tween::scale(*w.object, Vec3{2, 3, 1}, 0.5);
                               },
                               [](World& w) { return xyz(w.object->local_scale); },
                               {2, 3, 1}},
                      KindCase{"scale_x",
                               [](World& w) { return tween::scale_x(*w.object, 4, 0.5); },
                               [](World& w) { return xyz(w.object->local_scale); },
                               {4, 1, 1}},
                      KindCase{"rotate_world",
                               [](World& w) {
                                   // Under a parent turned by 30, world angle 120 means a local
                                   // angle of 90, so a mix-up of the two spaces would end on 150.
                                   w.parent->local_rotation = 30;
                                   return tween::rotate(*w.object, 120, 0.5);
                               },
                               [](World& w) { return std::vector<float>{w.object->rotation()}; },
                               {120}},
                      KindCase{"rotate_local",
                               [](World& w) { return tween::rotate_local(*w.object, 90, 0.5); },
                               [](World& w) { return std::vector<float>{w.object->local_rotation}; },
                               {90}},
                      KindCase{"color",
                               [](World& w) {
                                   // The pointer to member picks which Color field of the
                                   // component is driven.
                                   return tween::color(*w.swatch, &Swatch::color, Color{1, 0, 0, 1}, 0.5);
                               },
                               [](World& w) { return rgba(w.swatch->color); },
                               {1, 0, 0, 1}},
                      KindCase{"fade_keeps_rgb",
                               [](World& w) { return tween::fade(*w.swatch, &Swatch::color, 0, 0.5); },
                               [](World& w) { return rgba(w.swatch->color); },
                               {0.2f, 0.4f, 0.6f, 0}},
                      KindCase{
                          "second_colour_field",
                          [](World& w) {
                              return tween::color(*w.swatch, &Swatch::tint, Color{0, 0.5f, 0, 0.25f}, 0.5);
                          },
                          [](World& w) { return rgba(w.swatch->tint); },
                          {0, 0.5f, 0, 0.25f}},
                      KindCase{"getter_setter_colour",
                               [](World& w) {
                                   // The lambdas are called in later frames, after this function
                                   // has returned, so they take a copy of the pointer and not a
                                   // reference to the local variable.
                                   Swatch* s = w.swatch;
                                   return tween::color(
                                       *s, [s] { return s->tint; }, [s](Color c) { s->tint = c; },
                                       Color{0, 0, 1, 1}, 0.5);
                               },
                               [](World& w) { return rgba(w.swatch->tint); },
                               {0, 0, 1, 1}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Tween, TimerRunsOnlyItsCallbackAfterItsSeconds) {
    World w;
    int done = 0;
    // A timer drives no value, so only the callback count can show it: 29 frames are about 0.483
    // s, the 30th makes 0.5 s.
    tween::wait(*w.swatch, 0.5).on_complete([&] { ++done; });
    w.run(29);
    EXPECT_EQ(done, 0);
    w.run(1);
    EXPECT_EQ(done, 1);
}

// The documented formulas, written out again here.
float out_quad(float t) {
    // Starts fast and slows towards the end: at t = 0.1 it gives 1 - 0.9 * 0.9 = 0.19.
    return 1 - (1 - t) * (1 - t);
}
float flash(float t) {
    // Runs the whole curve in the first quarter and then stays at 1: t = 0.1 becomes 0.4 and gives
    // 1 - 0.6 * 0.6 = 0.64.
    return out_quad(std::min(1.0f, 4 * t));
}

TEST(Ease, FlashAndDefaultFollowTheirCurves) {
    EXPECT_EQ(tween::default_ease, tween::Ease::out_quad);
    // The samples take in both ends and lie on either side of 0.25, where flash stops rising.
    for (float t : {0.0f, 0.05f, 0.1f, 0.2f, 0.25f, 0.3f, 0.5f, 0.75f, 0.9f, 1.0f}) {
        SCOPED_TRACE(t);
        EXPECT_FLOAT_EQ(tween::evaluate(tween::Ease::out_quad, t), out_quad(t));
        EXPECT_FLOAT_EQ(tween::evaluate(tween::Ease::flash, t), flash(t));
        EXPECT_FLOAT_EQ(tween::evaluate(tween::Ease::linear, t), t);
    }
    EXPECT_FLOAT_EQ(tween::evaluate(tween::Ease::flash, 0.25f), 1)
        << "the flash is over in a quarter of the time";
}

// A tween samples its ease: 0.1 s into a 1 s move from 0 to 1 the object stands at ease(0.1).
TEST(Ease, TweensMoveAlongTheirEase) {
    struct Row {
        // When false the tween is left with its default ease, and the ease in the row is not
        // applied.
        bool named;
        tween::Ease ease;
        float at_tenth;
    };
    for (const Row& row :
         {Row{false, tween::Ease::out_quad, out_quad(0.1f)}, Row{true, tween::Ease::flash, flash(0.1f)},
          Row{true, tween::Ease::linear, 0.1f}}) {
        World w;
        int done = 0;
        auto t = tween::move_local_x(*w.object, 1, 1.0).on_complete([&] { ++done; });
        if (row.named) t.ease(row.ease);
        w.run(1, 0.1);
        // The move covers a distance of 1 from local x 0, so the position equals the eased
        // fraction: 0.19 by default, 0.64 for flash and 0.1 for linear.
        EXPECT_NEAR(w.object->local_position.x, row.at_tenth, 1e-6);
        w.run(8, 0.1);
        EXPECT_EQ(done, 0) << "completion waits for the full duration, whatever the ease";
        // Ten steps of 0.1 added up as doubles give slightly less than 1.0, so a strict comparison
        // with such a sum would complete a frame late.
        w.run(1, 0.1);
        EXPECT_EQ(done, 1);
    }
}

TEST(Tween, DiesWithItsTargetWithoutItsCallback) {
    World w;
    SceneObject* other = w.engine.create_object("Other");
    // This target is a component that dies alone while its object lives on, unlike the object
    // tweens, whose target goes down with its parent.
    auto* other_swatch = other->add<Swatch>();
    int callbacks = 0;
    tween::move(*w.object, {5, 5, 0}, 0.5).on_complete([&] { ++callbacks; });
    tween::scale(*w.object, 3, 0.5).on_complete([&] { ++callbacks; });
    tween::color(*other_swatch, &Swatch::color, Color{0, 0, 0, 0}, 0.5).on_complete([&] { ++callbacks; });
    w.run(10);
    ASSERT_EQ(w.tweens.count(), 3u);
    w.engine.destroy(w.parent); // takes the object with it
    w.engine.destroy(other_swatch);
    w.run(30);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(w.tweens.count(), 0u);
    EXPECT_EQ(other->components().size(), 0u);
}

// Destroyed in the frame it would have completed in: the target still exists until the frame ends, yet the
// tween treats it as gone.
TEST(Tween, TargetDestroyedInItsLastFrameGetsNoCallback) {
    World w;
    auto* starter = w.engine.create_object("Starter")->add<Starter>();
    auto* swatch = w.engine.create_object("Other")->add<Swatch>();
    int callbacks = 0;
    tween::scale(*w.object, 3, 0.5).on_complete([&] { ++callbacks; });
    tween::color(*swatch, &Swatch::color, Color{0, 0, 0, 0}, 0.5).on_complete([&] { ++callbacks; });
    w.run(29);
    // The hook runs before the tweens are updated in the same frame, so both targets are already
    // marked for destruction when the 30th step would complete their tweens.
    starter->fn = [&] {
        w.engine.destroy(w.object);
        w.engine.destroy(swatch); // a component alone, its object stays
    };
    w.run(1);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(w.tweens.count(), 0u);
}

TEST(Tween, KillStopsWhereItIsWithoutItsCallback) {
    World w;
    int callbacks = 0;
    auto t =
        tween::move_local_x(*w.object, 10, 1.0).ease(tween::Ease::linear).on_complete([&] { ++callbacks; });
    // A second tween on the same object: killing the first through its handle must leave this one
    // running.
    tween::rotate_local(*w.object, 90, 1.0).on_complete([&] { ++callbacks; });
    w.run(30);
    t.kill();
    const float x = w.object->local_position.x;
    EXPECT_FALSE(t.running());
    EXPECT_TRUE(tween::is_tweening(*w.object));
    // Ends whatever still runs on the object, here the rotation, without needing its handle.
    tween::kill(*w.object);
    EXPECT_FALSE(tween::is_tweening(*w.object));
    // Together with the first 30 frames this goes past the full second of both tweens, so a
    // survivor would have moved the object or called back.
    w.run(60);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(w.object->local_position.x, x);
}

TEST(Tween, TimeScaleZeroFreezesIt) {
    World w;
    int done = 0;
    tween::move_local_x(*w.object, 1, 0.5).ease(tween::Ease::linear).on_complete([&] { ++done; });
    w.run(10);
    const float x = w.object->local_position.x;
    w.engine.set_time_scale(0);
    // Ten seconds of frames at scale 0 add nothing; the 10 frames before and the 20 after make up
    // the 30 the tween needs.
    w.run(600);
    EXPECT_EQ(w.object->local_position.x, x);
    EXPECT_EQ(done, 0);
    w.engine.set_time_scale(1);
    w.run(19);
    EXPECT_EQ(done, 0);
    w.run(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(w.object->local_position.x, 1);
}

TEST(Tween, DelayedTweenWithAStartValueAppliesItAtOnce) {
    World w;
    w.object->local_position = {0, 0, 0};
    int done = 0;
    // The start value is given before the delay here, and it must show at once even though the
    // tween itself waits.
    tween::move_local_y(*w.object, 10, 1.0).from(5.0f).delay(0.5).ease(tween::Ease::linear).on_complete([&] {
        ++done;
    });
    EXPECT_EQ(w.object->local_position.y, 5) << "the start value is set by the call itself";
    w.run(30); // the delay
    EXPECT_EQ(w.object->local_position.y, 5);
    w.run(30);
    // Halfway through the second after the delay: 5 + (10 - 5) / 2 = 7.5.
    EXPECT_NEAR(w.object->local_position.y, 7.5f, 1e-4);
    w.run(29);
    EXPECT_EQ(done, 0) << "delay and duration add up";
    w.run(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(w.object->local_position.y, 10);
}

// Without a start value the tween starts from wherever its target is when the delay ends.
TEST(Tween, DelayedTweenReadsItsStartWhenTheDelayEnds) {
    World w;
    w.object->local_position = {0, 0, 0};
    tween::move_local_x(*w.object, 10, 1.0).delay(0.5).ease(tween::Ease::linear);
    w.run(10);
    // Moves the target 10 frames into the delay. The tween then goes from 4 to 10 and stands at 7
    // halfway; a start read at the call would give 5.
    w.object->local_position.x = 4;
    // 20 frames finish the delay, 30 more are half of the duration.
    w.run(20 + 30);
    EXPECT_NEAR(w.object->local_position.x, 7, 1e-4);
}

struct TurnCase {
    float from;
    float to;
    bool fast;
    float halfway; // the angle read back halfway through a linear tween
};

// Fast mode takes the shortest way and lands on the exact end angle given, as whole-degree checks need.
TEST(Rotation, FastQuarterTurnsLandExactly) {
    // Angles are not wrapped to one turn: 350 to 440 passes 395, not 35. The fast turn from 0 to
    // 270 runs down towards -90 and is then written as 270, the same direction under the number
    // the caller asked for.
    const TurnCase cases[] = {
        {0, 90, true, 45},     {90, 180, true, 135}, {180, 270, true, 225},
        {-90, 0, true, -45},   {0, 270, true, -45}, // the short way round is −90
        {0, 270, false, 135},                       // the plain mode turns the long way
        {350, 440, true, 395},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + (c.fast ? " fast" : ""));
        World w;
        w.object->local_rotation = c.from;
        float at_callback = 0;
        auto t = tween::rotate_local(*w.object, c.to, 0.5).ease(tween::Ease::linear).on_complete([&] {
            at_callback = w.object->local_rotation;
        });
        if (c.fast) t.fast();
        w.run(15);
        // On the way a small rounding error is allowed; the end value and the one seen by the
        // callback must match exactly.
        EXPECT_NEAR(w.object->local_rotation, c.halfway, 1e-3);
        w.run(15);
        EXPECT_EQ(w.object->local_rotation, c.to);
        EXPECT_EQ(at_callback, c.to);
    }
}

TEST(Rotation, RepeatedFastQuarterTurnsWithDefaultEaseStayExact) {
    World w;
    w.parent->local_rotation = 30;
    w.object->local_rotation = 0;
    int turns = 0;
    // Passes itself on as the callback of each turn and refers to this scope by reference, so the
    // chain has to finish before the test returns.
    std::function<void()> turn = [&] {
        // Counts before it checks: six calls start a turn, the seventh only counts, which leaves
        // turns at 7.
        if (++turns > 6) return;
        // Each turn begins exactly where the last one ended, for example the third at 30 + 90 * 2
        // = 210, so an error would add up over the chain.
        EXPECT_EQ(w.object->rotation(), 30.0f + 90.0f * static_cast<float>(turns - 1));
        tween::rotate(*w.object, w.object->rotation() + 90, 0.5).fast().on_complete(turn);
    };
    turn();
    // Six turns take 180 frames; the 35 left over show that the chain has stopped.
    w.run(7 * 30 + 5);
    EXPECT_EQ(turns, 7);
    EXPECT_EQ(w.object->rotation(), 30.0f + 6 * 90.0f);
}

TEST(Tween, ZeroDurationCompletesOnTheNextUpdate) {
    World w;
    int done = 0;
    tween::move_local(*w.object, {3, 3, 0}, 0).ease(tween::Ease::flash).on_complete([&] { ++done; });
    EXPECT_EQ(done, 0) << "never on the caller's stack";
    // Neither the value nor the callback comes with the call itself; both wait for the next frame.
    EXPECT_NE(w.object->local_position, (Vec3{3, 3, 0}));
    w.run(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(w.object->local_position, (Vec3{3, 3, 0}));

    // Started in a frame's hooks, it completes at step 7 of that same frame.
    auto* starter = w.engine.create_object("Starter")->add<Starter>();
    w.run(1); // the starter's start hook
    starter->fn = [&] { tween::move_local_x(*w.object, -1, 0).on_complete([&] { ++done; }); };
    w.run(1);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(w.object->local_position.x, -1);
}

// A tween started from a frame's hooks or from a completion callback (a sequence) takes its full duration
// from the moment it was started.
TEST(Tween, SequencesChainThroughCallbacks) {
    World w;
    auto* starter = w.engine.create_object("Starter")->add<Starter>();
    w.run(1);
    int steps = 0;
    starter->fn = [&] {
        tween::move_local_y(*w.object, 2.5f, 0.5).ease(tween::Ease::linear).on_complete([&] {
            ++steps;
            tween::color(*w.swatch, &Swatch::color, Color{1, 1, 1, 1}, 0.5).on_complete([&] { ++steps; });
        });
    };
    // The tween starts inside the first of these frames and gets none of that frame's time, so it
    // has had 29 steps here and completes on the 31st frame.
    w.run(30);
    EXPECT_EQ(steps, 0);
    w.run(1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(w.object->local_position.y, 2.5f);
    // The colour tween began in the callback, after that frame's time was spent, so it needs 30
    // whole frames of its own: 29 here and one more.
    w.run(29);
    EXPECT_EQ(steps, 1);
    w.run(1);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(w.swatch->color, (Color{1, 1, 1, 1}));
}

TEST(Tween, StartValueOfTheWrongShapeIsRefused) {
    World w;
    const Color before = w.swatch->color;
    tween::color(*w.swatch, &Swatch::color, Color{0, 0, 0, 1}, 1).from(3.0f); // logs, changes nothing
    EXPECT_EQ(w.swatch->color, before);
    // A single number is accepted for a scale and sets all three axes.
    tween::scale(*w.object, 2, 1).from(0.5f);
    EXPECT_EQ(w.object->local_scale, (Vec3{0.5f, 0.5f, 0.5f}));
    // For a fade the single number is the alpha; red, green and blue keep their values.
    tween::fade(*w.swatch, &Swatch::color, 1, 1).from(0.0f);
    EXPECT_EQ(w.swatch->color, (Color{before.r, before.g, before.b, 0}));
}

} // namespace
} // namespace by
