// The sequencer's players and states: how every clip's player is set up, the state names it takes,
// and a stage whose clip is missing.
#include "chapter.h"

#include "platform/store/store.h"
#include "platform/video/video_player.h"

#include <gtest/gtest.h>

namespace by::test {
namespace {

using State = game::Video_Generator::MyEnum;

video::VideoPlayer* player(World& w, const char* name) {
    SceneObject* o = w.engine().find(name);
    return o ? o->get<video::VideoPlayer>() : nullptr;
}

TEST(Sequencer, EveryClipPlaysOnItsOwnPlayerSetUpAlike) {
    World w;
    game::Video_Generator& g = play_chapter(w, 9);
    struct Expect {
        const char* name;
        State reached;
        float alpha;
        bool loops;
    };
    for (const Expect& e :
         {Expect{"gameObject1", State::Intro, 0.99f, false}, Expect{"gameObject2", State::Loop, 1, true},
          Expect{"gameObject3", State::Select_True, 1, false}}) {
        SCOPED_TRACE(e.name);
        if (e.reached == State::Loop) {
            ASSERT_TRUE(run_past(w, State::Intro));
        }
        if (e.reached == State::Select_True) answer(w, 'A');
        ASSERT_TRUE(w.run_until([&] { return player(w, e.name) != nullptr; }, 2));
        video::VideoPlayer& p = *player(w, e.name);
        EXPECT_EQ(g.Current_Player.get(), &p);
        EXPECT_EQ(p.object().parent(), &g.object());
        EXPECT_FLOAT_EQ(p.playback_speed, 1.25f);
        EXPECT_FLOAT_EQ(p.get_direct_audio_volume(0), 0.6f);
        EXPECT_FALSE(p.wait_for_first_frame);
        EXPECT_TRUE(p.skip_on_drop);
        EXPECT_EQ(p.target_camera.get(), &g.object());
        EXPECT_FLOAT_EQ(p.target_camera_alpha, e.alpha);
        EXPECT_EQ(p.is_looping(), e.loops);
    }
    // The loop ends after its current pass instead of running on under the answer.
    ASSERT_NE(player(w, "gameObject2"), nullptr);
    EXPECT_FALSE(player(w, "gameObject2")->is_looping());
}

TEST(Sequencer, StateNamesAreTakenExactlyAndEveryCallRemovesThePanel) {
    struct Case {
        const char* name;
        State after;
    };
    for (const Case& c :
         {Case{"correct", State::Loop}, Case{"", State::Loop}, Case{"Correct", State::Select_True},
          Case{"Wrong", State::Select_False}, Case{"Empty", State::Empty}}) {
        SCOPED_TRACE(c.name);
        World w;
        game::Video_Generator& g = play_chapter(w, 9);
        ASSERT_TRUE(w.run_until([&] { return w.engine().find_path(panel) != nullptr; }, 5));
        w.clear();
        g.Set_Video_State(c.name);
        EXPECT_EQ(g.myDropDown, c.after);
        w.frames(1);
        EXPECT_TRUE(w.has("destroy", {{"path", panel}}));
    }
}

// A clip that cannot play counts as played: the stage goes on to its answers after one line naming it.
TEST(Sequencer, AStageWithoutItsIntroClipGoesOnToItsAnswers) {
    World w;
    game::Video_Generator& g = play_chapter(w, 9);
    w.frames(2);
    by::store::current().set_int("Stage", 4);
    w.engine().destroy(w.engine().find("gameObject1"));
    w.clear();
    w.seconds(5);
    EXPECT_EQ(g.myDropDown, State::Loop);
    EXPECT_TRUE(w.engine().find_path(panel));
    int errors = 0;
    for (auto& e : w.events("log"))
        if (e["level"] == "error")
            errors += e["text"].get<std::string>().find("Videos/9_4_intro") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

} // namespace
} // namespace by::test
