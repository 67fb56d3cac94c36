// What follows a stage's answer: the fail panel with revive and retry, the way on from a completed
// chapter to the level menu and the next chapter, the wipe after the last one, the vibration switch
// and a missing answer picture.
#include "chapter.h"

#include "game/flow/Orv_GameHandler.h"
#include "game/video/GameManagerSingleton.h"

#include "platform/anim/animation_controller.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace by::test {
namespace {

using game::GameState;
using game::Orv_GameHandler;
using State = game::Video_Generator::MyEnum;

const std::string fail_panel = "/MainSceneCanvas/VideoFailedPanel";

// Chapter `chapter` answered right at stage 1 and wrong at stage 2, up to its fail panel.
void fail_at_stage_two(World& w, int chapter) {
    play_chapter(w, chapter);
    answer(w, 'A');
    ASSERT_TRUE(run_past(w, State::Select_True));
    answer(w, 'B');
    ASSERT_TRUE(w.run_until([&] { return w.at(fail_panel).active_self(); }, 10));
    ASSERT_TRUE(w.run_until([&] { return w.at(fail_panel + "/Frame/ButtonRevive1").active_in_scene(); }, 2));
}

std::string stage_look(World& w, const std::string& group, int n) {
    auto* anim = w.at("/MainSceneCanvas/TopBar/" + group + "/Stage" + std::to_string(n))
                     .get<anim::AnimationController>();
    return anim ? anim->state() : std::string();
}

TEST(Fail, AWrongAnswerOpensTheFailPanelAndReviveReplaysTheSameStage) {
    World w;
    fail_at_stage_two(w, 2);
    auto& store = by::store::current();
    EXPECT_EQ(store.get_int("Stage"), 2);
    EXPECT_TRUE(w.has("haptic", {{"kind", "failure"}}));
    EXPECT_TRUE(w.has("video", {{"op", "play"}, {"clip", "Videos/panel_chapter_failed"}}));
    EXPECT_FALSE(w.at("/MainSceneCanvas/TopBar").active_self());
    EXPECT_TRUE(w.has("sound", {{"op", "stop"}, {"object", "videosound"}}));

    w.clear();
    tap(w, fail_panel + "/Frame/ButtonRevive1");
    EXPECT_TRUE(w.has("track", {{"token", "rv4k2m"}}));
    EXPECT_FALSE(w.at(fail_panel).active_self());
    EXPECT_TRUE(w.has("sound", {{"op", "play"}, {"object", "videosound"}}));
    ASSERT_TRUE(w.run_until([&] { return played_at(w, "Videos/2_2_intro") >= 0; }, 1));
    EXPECT_TRUE(w.events("set").empty()) << "a revive changes no key";
    EXPECT_EQ(game::GameManagerSingleton::StageIndex, 5);
    // The top bar was hidden and shown again: the first stage still looks done.
    EXPECT_EQ(stage_look(w, "GroupStage", 1), "stagesuccess");
    EXPECT_EQ(stage_look(w, "GroupStage", 2), "stagecurrent");
    answer(w, 'A');
    ASSERT_TRUE(w.run_until([&] { return played_at(w, "Videos/2_3_intro") >= 0; }, 10));
}

TEST(Fail, RetryStartsTheChapterOverWithFreshIndicators) {
    World w;
    fail_at_stage_two(w, 2);
    Orv_GameHandler& h = *Orv_GameHandler::get();
    Handle<SceneObject> old_group = h.GroupStage;
    w.clear();
    tap(w, fail_panel + "/Frame/RetryChapterButton");
    EXPECT_TRUE(w.has("set", {{"key", "Stage"}, {"int", 1}}));
    ASSERT_TRUE(w.run_until([&] { return played_at(w, "Videos/2_1_intro") >= 0; }, 1));
    EXPECT_FALSE(old_group);
    ASSERT_TRUE(h.GroupStage);
    EXPECT_EQ(h.GroupStage->name, "GroupStage(Clone)");
    EXPECT_EQ(stage_look(w, "GroupStage(Clone)", 1), "stagecurrent");
    EXPECT_EQ(stage_look(w, "GroupStage(Clone)", 2), "stagewaiting");
    EXPECT_EQ(game::GameManagerSingleton::StageIndex, 2);
    EXPECT_TRUE(w.events("track").empty());
    answer(w, 'A');
    w.run_until([&] { return game::GameManagerSingleton::StageIndex == 5; }, 10);
    EXPECT_EQ(stage_look(w, "GroupStage(Clone)", 1), "stagesuccess");
}

// A chapter answered right three times, up to the trophy room the claim switches to.
void complete_chapter(World& w, int chapter) {
    play_chapter(w, chapter);
    for (int stage = 1; stage <= 3; ++stage) {
        answer(w, 'A');
        ASSERT_TRUE(run_past(w, State::Select_True));
    }
}

TEST(Continue, TheTrophyRoomThenTheLevelMenuThenTheNextChapterWhichIsAPuzzle) {
    World w;
    complete_chapter(w, 4);
    Orv_GameHandler& h = *Orv_GameHandler::get();
    SceneObject& canvas = w.at("/MainSceneCanvas");
    // 1.5 s after the answer the trophy room shows and the controls take presses again.
    ASSERT_TRUE(w.run_until([&] { return h.MenuScene->active_self(); }, 3));
    EXPECT_TRUE(canvas.get<ui::CanvasGroup>()->interactable);
    EXPECT_EQ(h.gameState, GameState::Video);
    tap(w, "/MainSceneCanvas/MenuButton");
    EXPECT_TRUE(h.VideoCompletedPanel->active_self());

    w.clear();
    tap(w, "/MainSceneCanvas/VideoCompletedPanel/Frame/ContinueButton");
    EXPECT_EQ(h.gameState, GameState::LevelMap);
    EXPECT_FALSE(h.VideoCompletedPanel->active_self());
    ASSERT_TRUE(w.run_until([&] { return h.LevelMenu->active_self(); }, 2));
    EXPECT_TRUE(w.has("set", {{"key", "activatedTropy"}, {"int", 1}}));
    EXPECT_TRUE(w.has("set", {{"key", "levelmap_level"}}));

    w.seconds(1.5);
    tap(w, "/MenuScene/LevelMenu/Orv_LevelMapManager/LevelMapIndicator/CurrentChapter");
    EXPECT_EQ(h.gameState, GameState::Puzzle);
    EXPECT_TRUE(h.PuzzleScene->active_self());
    EXPECT_FALSE(h.VideoGameScene->active_self());
    EXPECT_EQ(game::GameManagerSingleton::StageIndex, 2);
    EXPECT_EQ(h.GroupStage->name, "GroupStage(Clone)");
}

TEST(Continue, AfterTheLastChapterTheStoreIsWipedAndTheMainMenuShows) {
    // With a trophy left the way on is the trophy room's back control; with none, Continue. Leaving
    // the room in the middle of its claim wipes too, and the unfinished claim writes nothing after it.
    struct Case {
        int trophies;
        double wait; // after the chapter's end: past the claim (4 s once the room shows), or inside it
    };
    for (const Case c : {Case{0, 6.0}, Case{11, 6.0}, Case{0, 2.0}}) {
        SCOPED_TRACE(testing::Message() << c.trophies << " trophies, leaving at " << c.wait << " s");
        World w;
        by::store::current().set_int("tropyLevel", c.trophies);
        complete_chapter(w, 11);
        Orv_GameHandler& h = *Orv_GameHandler::get();
        w.seconds(c.wait);
        EXPECT_EQ(h.MenuScene->active_self(), c.trophies == 0);
        w.clear();
        tap(w, c.trophies == 0 ? "/MainSceneCanvas/MenuButton"
                               : "/MainSceneCanvas/VideoCompletedPanel/Frame/ContinueButton");
        EXPECT_EQ(w.events("delete_all").size(), 1u);
        w.frames(3);
        ASSERT_EQ(w.events("scene").size(), 1u);
        EXPECT_TRUE(w.at("/MenuScene").active_self());
        EXPECT_TRUE(w.at("/MainSceneCanvas/PlayButton").active_self());
        // The finished chapter's complete panel does not come back over the fresh main menu.
        EXPECT_FALSE(w.at("/MainSceneCanvas/VideoCompletedPanel").active_self());
        EXPECT_EQ(by::store::current().get_int("tropyLevel"), 0);
        EXPECT_FALSE(by::store::current().has_key("tropyLevel"));
    }
}

TEST(Vibration, OffMeansNoHapticAtAll) {
    World w;
    play_chapter(w, 5);
    by::store::current().set_string("Vibration_State", "Off");
    answer(w, 'A');
    ASSERT_TRUE(run_past(w, State::Select_True));
    answer(w, 'B');
    ASSERT_TRUE(w.run_until([&] { return w.at(fail_panel).active_self(); }, 10));
    w.seconds(1.5);
    EXPECT_TRUE(w.events("haptic").empty());
}

// The real content with one answer picture left out.
std::filesystem::path content_without(const std::string& picture) {
    namespace fs = std::filesystem;
    const fs::path real(BY_CONTENT);
    const fs::path dir = fs::temp_directory_path() / ("by-video-content-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    for (auto& entry : fs::recursive_directory_iterator(real)) {
        const fs::path rel = fs::relative(entry.path(), real);
        if (entry.is_directory())
            fs::create_directories(dir / rel);
        else if (rel.generic_string() != picture)
            fs::create_symlink(entry.path(), dir / rel);
    }
    return dir;
}

TEST(Pictures, AMissingAnswerPictureIsOneErrorLineAndTheStagePlaysOn) {
    const auto content = content_without("Choices/6/6-1/1.png");
    {
        World w(content);
        play_chapter(w, 6);
        ASSERT_TRUE(w.run_until([&] { return w.engine().find_path(panel); }, 10));
        w.frames(2);
        std::vector<std::string> errors;
        for (auto& e : w.events("log"))
            if (e["level"] == "error") errors.push_back(e["text"]);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("Choices/6/6-1/1"), std::string::npos) << errors[0];
        EXPECT_EQ(w.at(std::string(panel) + "/ChoiceA/Picture").get<ui::Image>()->picture, "Choices/6/6-1/0");
        answer(w, 'B');
        ASSERT_TRUE(w.run_until([&] { return w.at(fail_panel).active_self(); }, 10));
    }
    std::filesystem::remove_all(content);
}

} // namespace
} // namespace by::test
