// The video player component on the game's clock: ends, loops, pause and stop, the time scale, the
// trace, the draw list, and the decoding backend against the same clock.
#include "platform/video/decoder.h"
#include "platform/video/video.h"
#include "platform/video/video_player.h"

#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/core/trace.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <thread>

namespace by::video {
namespace {
using Json = nlohmann::json;
constexpr double dt = 1.0 / 60;

class Players : public ::testing::Test {
protected:
    void SetUp() override {
        start(Backend::headless);
        resources::set_root(BY_TEST_CONTENT);
        five_ = load_clip("Videos/test_five_seconds");
        resources::set_root(BY_GAME_CONTENT);
        loop_ = load_clip("Videos/panel_chapter_complete_loop"); // 4 s
        ASSERT_TRUE(five_ && loop_);
        trace::set_writer([this](const std::string& line) { events_.push_back(Json::parse(line)); });
    }
    void TearDown() override { trace::set_writer(nullptr); }

    VideoPlayer* make(const std::string& name, ClipPtr clip) {
        auto* vp = engine_.create_object(name)->add<VideoPlayer>();
        vp->set_clip(std::move(clip));
        return vp;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i)
            engine_.frame(dt);
    }
    std::vector<Json> video_events(const std::string& op) const {
        std::vector<Json> out;
        for (auto& e : events_)
            if (e["ev"] == "video" && e["op"] == op) out.push_back(e);
        return out;
    }

    Engine engine_;
    ClipPtr five_, loop_;
    std::vector<Json> events_;
};

TEST_F(Players, FiveSecondsAtSpeedOneAndAQuarterEndAfterFourSecondsOnce) {
    auto* vp = make("Intro", five_);
    vp->set_playback_speed(1.25f);
    int calls = 0;
    vp->subscribe_end([&](VideoPlayer& p) {
        EXPECT_EQ(&p, vp);
        ++calls;
    });
    vp->play();
    run(239); // 3.983 s of game time
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(vp->is_playing());
    EXPECT_NEAR(vp->length() - vp->time(), 0.0208333, 1e-6);
    run(1); // 4 s
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(vp->is_playing());
    EXPECT_DOUBLE_EQ(vp->time(), 5.0);
    run(120);
    EXPECT_EQ(calls, 1);
    const auto ends = video_events("end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["clip"], "Videos/test_five_seconds");
    EXPECT_EQ(ends[0]["path"], "/Intro");
    EXPECT_EQ(ends[0]["f"], 240);
    // Played again after its end, it starts over.
    vp->play();
    EXPECT_EQ(vp->time(), 0.0);
    EXPECT_TRUE(vp->is_playing());
}

TEST_F(Players, ALoopingClipReportsEveryPassAndGoesOn) {
    auto* vp = make("Loop", loop_);
    vp->set_looping(true);
    std::vector<double> at;
    vp->subscribe_end([&](VideoPlayer&) { at.push_back(engine_.time.game_time); });
    vp->play();
    run(750); // 12.5 s
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 4.0, 1e-9);
    EXPECT_NEAR(at[1], 8.0, 1e-9);
    EXPECT_NEAR(at[2], 12.0, 1e-9);
    EXPECT_TRUE(vp->is_playing());
    EXPECT_NEAR(vp->time(), 0.5, 1e-9);
    EXPECT_EQ(video_events("end").size(), 3u);
    // No longer looping: this pass is the last.
    vp->set_looping(false);
    run(240);
    EXPECT_EQ(at.size(), 4u);
    EXPECT_FALSE(vp->is_playing());
}

TEST_F(Players, PauseKeepsTheTimeAndStopGoesBackToTheStart) {
    auto* vp = make("P", five_);
    vp->play();
    run(60);
    vp->pause();
    EXPECT_TRUE(vp->is_paused());
    run(60);
    EXPECT_NEAR(vp->time(), 1.0, 1e-9);
    vp->play();
    run(30);
    EXPECT_NEAR(vp->time(), 1.5, 1e-9);
    vp->stop();
    EXPECT_EQ(vp->time(), 0.0);
    EXPECT_FALSE(vp->is_playing());
    vp->play();
    vp->play(); // a second play changes nothing
    run(6);
    EXPECT_NEAR(vp->time(), 0.1, 1e-9);
    std::vector<std::string> ops;
    for (auto& e : events_)
        if (e["ev"] == "video") ops.push_back(e["op"]);
    EXPECT_EQ(ops, (std::vector<std::string>{"play", "pause", "play", "stop", "play"}));
}

TEST_F(Players, TimeScaleZeroFreezesAPlayingClip) {
    auto* vp = make("Frozen", five_);
    vp->play();
    run(30);
    engine_.set_time_scale(0);
    run(600);
    EXPECT_NEAR(vp->time(), 0.5, 1e-9);
    EXPECT_TRUE(vp->is_playing());
    engine_.set_time_scale(1);
    run(30);
    EXPECT_NEAR(vp->time(), 1.0, 1e-9);
}

TEST_F(Players, SubscribersAreCalledInOrderAndGoneOwnersAreDropped) {
    auto* vp = make("Main", five_);
    auto* owner_obj = engine_.create_object("Listener");
    auto* owner = owner_obj->add<VideoPlayer>(); // any component will do as an owner
    std::vector<int> calls;
    vp->subscribe_end([&](VideoPlayer&) { calls.push_back(1); });
    vp->subscribe_end([&](VideoPlayer&) { calls.push_back(2); }, Handle<Component>(owner));
    const int third = vp->subscribe_end([&](VideoPlayer&) { calls.push_back(3); });
    vp->unsubscribe_end(third);
    engine_.destroy(owner_obj);
    run(1);
    vp->set_playback_speed(50);
    vp->play();
    run(10);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    EXPECT_EQ(vp->end_subscriber_count(), 1);
}

TEST_F(Players, DisablingStopsAndTheDrawListFollowsPlayOrder) {
    auto* cam = engine_.create_object("Camera");
    auto* a = make("A", five_);
    auto* b = make("B", loop_);
    a->set_target_camera(cam);
    a->set_target_camera_alpha(0.99f);
    b->play();
    a->play();
    run(12);
    auto list = videos_to_draw();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].player, b);
    EXPECT_EQ(list[1].player, a);
    EXPECT_EQ(list[1].camera, cam);
    EXPECT_FLOAT_EQ(list[1].alpha, 0.99f);
    EXPECT_EQ(list[0].camera, nullptr);
    ASSERT_TRUE(list[1].frame);
    EXPECT_EQ(list[1].frame->width, five_->info().width);
    b->object().set_active(false);
    EXPECT_FALSE(b->is_playing());
    EXPECT_EQ(b->time(), 0.0);
    list = videos_to_draw();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].player, a);
}

// A clip drawn opaque at full strength hides the earlier ones of its shape on its camera: they are
// left out of the draw list, never decoded for it, and told they are covered. A see-through one, one
// on another camera or one of another shape hides nothing.
TEST_F(Players, AnOpaqueLaterClipHidesTheEarlierOnesOfItsShape) {
    resources::set_root(BY_GAME_CONTENT);
    const ClipPtr intro = load_clip("Videos/1_1_intro"), loop = load_clip("Videos/1_1_loop");
    ASSERT_TRUE(intro && loop);
    auto* cam = engine_.create_object("Camera");
    auto* under = make("Under", intro);
    auto* over = make("Over", loop);
    auto* small = make("Small", five_);
    for (auto* p : {under, over, small})
        p->set_target_camera(cam);
    under->play();
    small->play();
    over->play();
    run(3);
    auto list = videos_to_draw();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].player, small) << "another shape is not hidden";
    EXPECT_EQ(list[1].player, over);
    EXPECT_TRUE(under->player().covered());
    EXPECT_FALSE(over->player().covered());
    over->set_target_camera_alpha(0.99f);
    list = videos_to_draw();
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FALSE(under->player().covered());
    over->set_target_camera_alpha(1);
    over->set_target_camera(Handle<SceneObject>());
    EXPECT_EQ(videos_to_draw().size(), 3u);
    EXPECT_FALSE(under->player().covered());
    over->set_target_camera(cam);
    over->object().set_active(false);
    EXPECT_EQ(videos_to_draw().size(), 2u);
    EXPECT_FALSE(under->player().covered());
}

std::size_t thread_count() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// The five-second test clip on the decoding backend (headless again afterwards).
class Decoding : public ::testing::Test {
protected:
    void SetUp() override {
        start(Backend::decoding);
        resources::set_root(BY_TEST_CONTENT);
        clear_clip_cache();
        clip = load_clip("Videos/test_five_seconds");
        ASSERT_TRUE(clip);
        p.set_clip(clip);
    }
    void TearDown() override {
        p.set_clip(nullptr);
        start(Backend::headless);
    }
    // The pictures `d` holds once it holds `n`, or after four seconds.
    static std::size_t wait_held(const Decoder& d, std::size_t n) {
        for (int i = 0; i < 4000 && d.frames_held() != n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return d.frames_held();
    }
    ClipPtr clip;
    Player p;
};

// The decoding backend keeps the same clock, and the pictures it shows keep up with it.
TEST_F(Decoding, PicturesFollowTheClockAtSpeedOneAndAQuarter) {
    const auto threads_before = thread_count();
    p.set_playback_speed(1.25);
    p.play();
    EXPECT_EQ(thread_count(), threads_before + 1);
    int ends = 0;
    int frames = 0;
    double last_shown = -1;
    bool went_backwards = false;
    // Real-time pacing so that the decoder thread has a frame's time to work, as in a window.
    for (; frames < 300 && ends == 0; ++frames) {
        ends += p.advance(dt);
        if (const Frame* f = p.current_frame()) {
            if (f->time < last_shown) went_backwards = true;
            last_shown = f->time;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(frames, 240);
    EXPECT_FALSE(went_backwards);
    const Frame* f = p.current_frame(); // an ended clip keeps its last picture
    ASSERT_TRUE(f);
    EXPECT_GT(f->time, 5.0 - 0.25);
    const auto s = p.stats();
    EXPECT_GT(s.presented + s.dropped, 0);
    EXPECT_EQ(thread_count(), threads_before); // its decoder closed at the end
    ASSERT_TRUE(p.play());                     // and opens again for the next pass
    for (int i = 0; i < 300 && !p.current_frame(); ++i) {
        p.advance(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(p.current_frame());
    EXPECT_LT(p.current_frame()->time, 1.0);
}

// Without skip-on-drop, time never runs ahead of the pictures, not even before the first one: a run
// that asks for far more time than the decoder can give shows every frame, in order.
TEST_F(Decoding, WithoutSkipOnDropEveryFrameIsShown) {
    p.set_skip_on_drop(false);
    p.play();
    const double frame = 1.0 / clip->info().frame_rate;
    EXPECT_LE(p.advance(10.0), 0); // the decoder cannot have caught up yet
    EXPECT_LE(p.time(), frame + 1e-9);
    int ends = 0;
    for (int i = 0; i < 200000 && ends == 0; ++i) {
        ends += p.advance(1.0); // no pacing at all
        if (ends == 0) std::this_thread::yield();
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(p.stats().dropped, 0);
    EXPECT_EQ(p.stats().presented, clip->info().frame_count);
}

// A stopped player shows nothing: it holds no decoder thread (nor its frames) until it plays again.
TEST_F(Decoding, StopClosesTheDecoderAndPlayOpensItAgain) {
    const auto threads_before = thread_count();
    p.play();
    EXPECT_EQ(thread_count(), threads_before + 1);
    p.advance(dt);
    p.stop();
    EXPECT_EQ(thread_count(), threads_before);
    EXPECT_FALSE(p.current_frame());
    ASSERT_TRUE(p.play());
    EXPECT_EQ(thread_count(), threads_before + 1);
    for (int i = 0; i < 400 && !p.current_frame(); ++i) {
        p.advance(0); // time stays at the start
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(p.current_frame());
    EXPECT_EQ(p.current_frame()->time, 0.0);
}

// The pictures of a start come late (the file opens on the decoder's thread while the clock runs): they
// go on screen in order and catch up rather than being passed over. Once one has been on time, a
// picture more than a frame behind is passed over again.
TEST_F(Decoding, LateFirstPicturesAreShownInOrderUntilTheyCatchUp) {
    const double f = 1.0 / clip->info().frame_rate;
    Decoder d(clip, 4, 1); // four queued, as the player has for this clip
    d.restart(1);
    auto wait_for = [&](double at) {
        for (int i = 0; i < 4000 && d.newest(1) < at - 1e-6; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return d.newest(1) >= at - 1e-6;
    };
    ASSERT_TRUE(wait_for(2 * f));
    EXPECT_EQ(d.present(1, 2.5 * f), 0); // three are due: the first goes on screen
    EXPECT_EQ(d.current().at, 0.0);
    EXPECT_EQ(d.present(1, 2.6 * f), 0);
    EXPECT_NEAR(d.current().at, f, 1e-9);
    EXPECT_EQ(d.present(1, 2.7 * f), 0); // frame 2 is on time: caught up
    EXPECT_NEAR(d.current().at, 2 * f, 1e-9);
    ASSERT_TRUE(wait_for(5 * f));
    EXPECT_EQ(d.present(1, 5.5 * f), 1); // frame 3 is two frames behind: passed over for frame 4
    EXPECT_NEAR(d.current().at, 4 * f, 1e-9);
    // Another generation's pictures are never shown.
    EXPECT_EQ(d.present(2, 10.0), 0);
    EXPECT_EQ(d.current().frame, nullptr);
}

// Covered, a decoder keeps one picture besides the one on screen instead of its queue, and its pictures
// still come in order as the clock moves; uncovered, it fills its queue again.
TEST_F(Decoding, ACoveredDecoderHoldsTwoPicturesAndStillKeepsUp) {
    const double f = 1.0 / clip->info().frame_rate;
    Decoder d(clip, 4, 1);
    d.restart(1);
    EXPECT_EQ(wait_held(d, 5), 5u);
    d.set_covered(true);
    double at = 0;
    for (int k = 0; k < 12; ++k, at += f) {
        for (int i = 0; i < 4000 && d.newest(1) < at - 1e-6; ++i) // the one due is ready
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(d.present(1, at), 0);
        EXPECT_NEAR(d.current().at, at, 1e-9);
        EXPECT_LE(d.frames_held(), std::max<std::size_t>(2, 5 - k));
    }
    EXPECT_EQ(wait_held(d, 2), 2u);
    d.set_covered(false);
    EXPECT_EQ(wait_held(d, 5), 5u);
}

// A full decoder sleeps until a batch of its queue is free, whatever settings a player repeats every
// frame, and then refills it in one wake-up.
TEST_F(Decoding, AFullDecoderWakesOncePerBatchNotForRepeatedSettings) {
    const double f = 1.0 / clip->info().frame_rate;
    Decoder d(clip, 4, 1);
    d.restart(1);
    ASSERT_EQ(wait_held(d, 5), 5u);
    const long long full = d.wakeups();
    for (int i = 0; i < 50; ++i) { // what a player's every frame tells it
        d.set_looping(false);
        d.set_speed(1.25);
        d.set_skip_late(true);
        d.set_covered(false);
        d.set_clock(0, true);
        d.present(1, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(d.wakeups(), full);
    // Twenty pictures taken one by one: at most a wake-up for each pair freed (fewer when the thread
    // finds more room as it works), never one a picture.
    for (int k = 1; k <= 20; ++k) {
        for (int i = 0; i < 4000 && d.newest(1) < k * f - 1e-6; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(d.present(1, k * f), 0);
        EXPECT_NEAR(d.current().at, k * f, 1e-9);
    }
    EXPECT_GE(d.wakeups() - full, 1);
    EXPECT_LE(d.wakeups() - full, 11);
}

} // namespace
} // namespace by::video
