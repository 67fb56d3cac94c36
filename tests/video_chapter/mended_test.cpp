// The three faults mended in the video chapters, each with the case that showed it.
#include "chapter.h"

#include "game/flow/Orv_GameHandler.h"
#include "game/video/ChoiceManager.h"

#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "platform/video/video_player.h"

#include <gtest/gtest.h>

namespace by::test {
namespace {

using State = game::Video_Generator::MyEnum;

// The stall watch's window once ran on across a change of clip: an answer clip that started just
// before the window opened on the loop closed was taken for stalled and restarted.
TEST(Mended, AnAnswerClipStartingAsTheLoopsWindowClosesIsNotRestarted) {
    World w;
    game::Video_Generator& g = play_chapter(w, 7);
    ASSERT_TRUE(w.run_until([&] { return g.myDropDown == State::Loop && w.engine().find_path(panel); }, 10));
    // A window that opened with the loop, its start time taken from the loop, about to close.
    w.frames(2);
    g.isGettedInitTime = true;
    g.tempVideoTime = g.Current_Player->time();
    g.timeCounter = 1.42;
    answer(w, 'A');
    ASSERT_TRUE(run_past(w, State::Select_True));
    EXPECT_EQ(plays_of(w, "Videos/7_1_correct"), 1);
    EXPECT_FALSE(w.has("video", {{"op", "stop"}, {"clip", "Videos/7_1_correct"}}));
    int marks = 0;
    for (auto& e : w.events("active"))
        if (e["path"] == std::string(panel) + "/ChoiceA/RightMark" && e["on"] == true) ++marks;
    EXPECT_EQ(marks, 1);
}

// A stalled clip still restarts: the watch itself is kept.
TEST(Mended, AClipThatDoesNotMoveForAWindowStartsOver) {
    World w;
    game::Video_Generator& g = play_chapter(w, 7);
    w.frames(3);
    ASSERT_TRUE(g.Current_Player);
    g.Current_Player->pause();
    ASSERT_TRUE(w.run_until(
        [&] {
            return w.has("video", {{"op", "stop"}, {"clip", "Videos/7_1_intro"}});
        },
        3.2));
    EXPECT_EQ(plays_of(w, "Videos/7_1_intro"), 2);
}

// After a hint the selection is the hint button, which has no result mark of its own.
TEST(Mended, TheResultMarkGoesOnThePanelsOwnButtonWhateverIsSelected) {
    for (char which : {'A', 'B'}) {
        SCOPED_TRACE(which);
        World w;
        play_chapter(w, 8);
        ASSERT_TRUE(w.run_until([&] { return w.engine().find_path(panel); }, 10));
        w.frames(2);
        auto* choices = w.at(panel).get<game::ChoiceManager>();
        ui::set_selected(&w.at("/MainSceneCanvas/TopBar/HintButton"));
        if (which == 'A')
            choices->SelectA();
        else
            choices->SelectB();
        const std::string mark =
            std::string(panel) + (which == 'A' ? "/ChoiceA/RightMark" : "/ChoiceB/WrongMark");
        ASSERT_TRUE(w.run_until([&] { return w.has("active", {{"path", mark}, {"on", true}}); }, 6));
        for (auto& e : w.events("active"))
            EXPECT_EQ(e["path"].get<std::string>().find("/MainSceneCanvas/TopBar/HintButton/"),
                      std::string::npos)
                << e.dump();
    }
}

// A run killed (not quit) after the last chapter kept "Level" 12; two chapters later a video chapter
// without clips started and never ended.
TEST(Mended, AVideoChapterBeyondTheLastWipesInsteadOfStarting) {
    World w;
    w.start("GameScene");
    w.frames(2);
    auto& store = by::store::current();
    store.set_int("Level", 12);
    store.set_int("GeneralLevel", 23);
    store.set_int("activatedTropy", 1);
    store.set_int("Intro_State", 1);
    w.clear();
    tap(w, "/MainSceneCanvas/PlayButton");
    EXPECT_EQ(w.events("delete_all").size(), 1u);
    w.frames(2);
    EXPECT_EQ(w.events("scene").size(), 1u);
    EXPECT_TRUE(w.at("/MenuScene").active_self());
    EXPECT_FALSE(w.at("/VideoGameScene").active_self());
    EXPECT_EQ(store.get_int("GeneralLevel"), 0);
}

} // namespace
} // namespace by::test
