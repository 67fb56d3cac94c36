// The trophy room through the real game scene: a claim by key 1 and its timeline, the claim at the end
// of a video chapter, one claim at a time, stored counts out of range, leaving during a claim, and the
// room's two looks.
#include "maps_world.h"

#include "game/maps/Orv_TrophyManager.h"
#include "game/video/Object_Manager.h"

#include "platform/render/sprite.h"
#include "platform/sdk/showhide.h"
#include "platform/store/store.h"
#include "platform/ui/canvas.h"

#include <gtest/gtest.h>

namespace by::test {
namespace {

using game::GameState;
using game::Orv_GameHandler;
using game::Orv_TrophyManager;

constexpr const char* case_path = "/MenuScene/TrophyManager/Tropy_Case";

// Indices count from zero and scene names from one: trophy(w, 0) is Trophy1. The path is looked up
// at each call, so it also finds the object of a restarted scene.
SceneObject& trophy(World& w, int i) {
    return w.at(std::string(case_path) + "/AchievedTropies/Trophy" + std::to_string(i + 1));
}
// Slot i is the closed place of trophy i; a claim fades the slot out and then shows the trophy.
SceneObject& slot(World& w, int i) {
    return w.at(std::string(case_path) + "/ClosedTropies/Slot" + std::to_string(i + 1));
}
SceneObject& slots(World& w) {
    return w.at(std::string(case_path) + "/ClosedTropies");
}
// Reads the store and not the manager, so a test sees the count that a restart would start from.
int trophies_claimed() {
    return by::store::current().get_int("tropyLevel");
}
bool canvas_interactable(Orv_GameHandler& h) {
    return h.MainSceneCanvas->get<ui::CanvasGroup>()->interactable;
}

// The end of a video chapter as the sequencer leaves it: the video area on, the room's screen off, the
// main canvas closed to input, the claim started on a component of the video area.
void finish_video_chapter(World& w, Orv_GameHandler& h) {
    h.gameState = GameState::Video;
    h.MenuScene->set_active(false);
    h.VideoGameScene->set_active(true);
    h.VideoCompletedPanel->set_active(true);
    h.TopBar->set_active(true);
    h.MainSceneCanvas->get<ui::CanvasGroup>()->set_interactable(false);
    // The owner sits inside VideoGameScene, which a successful claim switches off 1.5 seconds in.
    // The claim must still run to its end after that.
    component_in(w, *h.VideoGameScene).start_routine(h.TrophyManager->AchieveTropy());
}

TEST(TrophyClaim, KeyOneClaimsTheNextTrophyOnItsTimeline) {
    World w;
    Orv_GameHandler& h = open_game(w);
    Orv_TrophyManager& room = *h.TrophyManager;
    // Drops the events recorded while the scene opened, so the times looked up below belong to
    // this claim.
    w.clear();
    key(w, "1");
    // key has already run one frame, so the claim may have begun up to a frame before t0. The
    // tolerance of one World::dt in near covers that.
    const double t0 = w.engine().time.game_time;
    EXPECT_EQ(h.gameState, GameState::Thropy);
    EXPECT_TRUE(h.ThropiesTextLogo->active_self());
    EXPECT_TRUE(room.isTrophyPanelActive);
    const std::string lock0 = slot(w, 0).path() + "/Lock";
    EXPECT_TRUE(w.has("anim", {{"path", lock0}, {"trigger", "Appear"}}));

    // 1.2 seconds lies between the save at 1.0 and the trophy's appearance at 1.4, so the state in
    // between can be checked.
    w.seconds(1.2);
    const auto near = [&](double at, double want) { EXPECT_NEAR(at - t0, want, World::dt + 1e-6); };
    near(w.time_of("set", {{"key", "tropyLevel"}, {"int", 1}}), 1.0);
    near(w.time_of("anim", {{"path", lock0}, {"trigger", "Dissappear"}}), 1.0);
    const auto sounds = w.events("sound");
    // The order matters here: the trophy sound comes next to last and the puff last. The size
    // check keeps the index size() - 2 from wrapping around.
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(sounds[sounds.size() - 2]["name"], "Activate_New_Thropy_Sound");
    EXPECT_EQ(sounds.back()["name"], "PufSound");
    EXPECT_FALSE(trophy(w, 0).active_self()) << "still waiting for the slot's fade";
    EXPECT_NEAR(trophy(w, 0).local_scale.x, 0.5f, 1e-4);

    // Now at 1.8 seconds, 0.4 after the trophy was switched on, when its scaling from 0.5 to 1 is
    // over.
    w.seconds(0.6);
    const std::string sparkle = trophy(w, 0).path() + "/TrophySparkle(Clone)";
    near(w.time_of("spawn", {{"path", sparkle}}), 1.4);
    near(w.time_of("active", {{"path", trophy(w, 0).path()}, {"on", true}}), 1.4);
    EXPECT_FLOAT_EQ(trophy(w, 0).local_scale.x, 1);
    EXPECT_FLOAT_EQ(trophy(w, 0).local_position.y, 24) << "raised by one over its shelf place";
    EXPECT_FLOAT_EQ(slot(w, 0).get<render::Sprite>()->color.a, 0);
    // While the claim runs, only the lock of the claimed slot keeps its animation enabled; slots 1
    // and 10 stand for the others.
    std::vector<bool> frozen = lock_animations(slots(w));
    EXPECT_TRUE(frozen[0]);
    EXPECT_FALSE(frozen[1]);
    EXPECT_FALSE(frozen[10]);

    // At 4.1 seconds the claim is over and has to have enabled every lock animation again.
    w.seconds(2.3);
    EXPECT_TRUE(all_true(lock_animations(slots(w))));
    EXPECT_FALSE(room.claiming());
    // At 6.6 seconds the sparkle is gone: it was spawned at 1.4 and lives for five seconds.
    w.seconds(2.5);
    near(w.time_of("destroy", {{"path", sparkle}}), 6.4);

    // After a restart the trophy is shown in its place and its slot is gone.
    h.RestartGame();
    w.frames(2);
    EXPECT_TRUE(trophy(w, 0).active_self());
    // The raised height of 24 belongs to the claim only; a trophy loaded from the store stands at
    // 23.
    EXPECT_FLOAT_EQ(trophy(w, 0).local_position.y, 23);
    EXPECT_FALSE(slot(w, 0).active_self());
    EXPECT_TRUE(slot(w, 1).active_self());
    EXPECT_FALSE(trophy(w, 1).active_self());
}

TEST(TrophyClaim, TheEndOfAVideoChapterOpensTheRoom1Point5SecondsLater) {
    // With 0 stored there is a trophy to claim; with 11 the room is full and the chapter's screen
    // has to stay.
    for (int stored : {0, 11}) {
        SCOPED_TRACE(stored);
        World w;
        by::store::current().set_int("tropyLevel", stored);
        Orv_GameHandler& h = open_game(w);
        // Puts the tick on screen first, so the check below can tell whether the claim hides it.
        h.ShowTick();
        w.frames(30);
        finish_video_chapter(w, h);
        // The checks at 1.4 and 1.6 seconds enclose the switch at 1.5.
        w.seconds(1.4);
        EXPECT_FALSE(canvas_interactable(h));
        EXPECT_TRUE(h.VideoGameScene->active_self());
        w.seconds(0.2);
        // Input comes back in both cases; with a full room the player would otherwise be stuck on
        // the completed chapter.
        EXPECT_TRUE(canvas_interactable(h));
        const bool claims = stored < 11;
        EXPECT_EQ(h.VideoGameScene->active_self(), !claims);
        EXPECT_EQ(h.MenuScene->active_self(), claims);
        EXPECT_EQ(h.VideoCompletedPanel->active_self(), !claims);
        EXPECT_EQ(h.TopBar->active_self(), !claims);
        EXPECT_EQ(h.ThropiesTextLogo->active_self(), claims);
        EXPECT_EQ(h.TickAnimationManager->object().active_self(), !claims);
        EXPECT_EQ(h.gameState, GameState::Video) << "the back switch returns to the chapter";
        // At 2.7 seconds the save is done, as it falls 1.0 after the room opened at 1.5.
        w.seconds(1.1);
        EXPECT_EQ(trophies_claimed(), claims ? 1 : 11);
    }
}

TEST(TrophyClaim, RequestsDuringAClaimAreDropped) {
    // `stored` is the count before the first claim, and `second` makes the competing request while
    // that claim runs.
    struct Case {
        const char* what;
        int stored;
        std::function<void(World&, Orv_GameHandler&)> second;
    };
    const Case cases[] = {
        {"key 1 again", 0, [](World& w, Orv_GameHandler&) { key(w, "1"); }},
        {"the request flag", 0,
         [](World& w, Orv_GameHandler& h) {
             // The flag is only a request, so a frame has to pass for the manager to see it.
             h.TrophyManager->achievedTropy = true;
             w.frames(1);
         }},
        {"a second chapter end", 0,
         [](World&, Orv_GameHandler& h) {
             h.object_Manager->start_routine(h.TrophyManager->AchieveTropy());
         }},
        {"key 1 again at the last trophy", 10, [](World& w, Orv_GameHandler&) { key(w, "1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        by::store::current().set_int("tropyLevel", c.stored);
        Orv_GameHandler& h = open_game(w);
        // This claim waits 1.5 seconds before it opens the room, so the case runs up to that point
        // first. A claim by key needs no such wait.
        if (std::string(c.what) == "a second chapter end") {
            finish_video_chapter(w, h);
            w.seconds(1.5);
            ASSERT_TRUE(h.TrophyManager->claiming());
        } else {
            key(w, "1");
        }
        // Half a second in, the first claim has not saved yet, so a second one let through would
        // still read the old count.
        w.seconds(0.5);
        c.second(w, h);
        // Long enough for a request that was merely postponed to start after the first claim and
        // save its own trophy, which the count would show.
        w.seconds(6);
        EXPECT_EQ(trophies_claimed(), c.stored + 1);
        EXPECT_TRUE(trophy(w, c.stored).active_self());
        // From 10 stored the claim takes the last trophy, index 10; index 11 would name a Trophy12
        // beyond the eleven places.
        if (c.stored + 1 < 11) {
            EXPECT_FALSE(trophy(w, c.stored + 1).active_self());
        }
        EXPECT_TRUE(all_true(lock_animations(slots(w))));
    }
}

TEST(TrophyClaim, AStoredCountOutOfRangeShowsWhatItCanAndClaimsNothing) {
    for (int stored : {15, -3}) {
        SCOPED_TRACE(stored);
        World w;
        by::store::current().set_int("tropyLevel", stored);
        Orv_GameHandler& h = open_game(w);
        for (int i = 0; i < 11; ++i) {
            // 15 shows all eleven trophies and no slot, while -3 shows all eleven slots and no
            // trophy.
            EXPECT_EQ(trophy(w, i).active_self(), stored > 0);
            EXPECT_EQ(slot(w, i).active_self(), stored < 0);
        }
        w.clear();
        // Both ways of asking are tried, the key and the flag, and the five seconds outlast the
        // save a claim would make at 1.0.
        key(w, "1");
        h.TrophyManager->achievedTropy = true;
        w.seconds(5);
        EXPECT_TRUE(w.events("set").empty());
        EXPECT_FALSE(h.TrophyManager->claiming());
        EXPECT_TRUE(all_true(lock_animations(slots(w))));
    }
}

TEST(TrophyClaim, LeavingDuringAClaimStillEarnsAndShowsTheTrophy) {
    // 0.5 leaves before the save at 1.0, and 1.2 leaves after it but before the trophy appears at
    // 1.4.
    for (double leave_at : {0.5, 1.2}) {
        SCOPED_TRACE(leave_at);
        World w;
        Orv_GameHandler& h = open_game(w);
        finish_video_chapter(w, h);
        w.seconds(1.5 + leave_at);
        ASSERT_TRUE(h.TrophyManager->claiming());
        tap(w, "/MainSceneCanvas/MenuButton");
        EXPECT_TRUE(h.VideoGameScene->active_self()) << "back in the chapter";
        EXPECT_FALSE(h.MenuScene->active_self());
        // Read right after the tap, without waiting out the timeline: leaving has to bring the
        // claim to its final state at once.
        EXPECT_EQ(trophies_claimed(), 1);
        EXPECT_FALSE(h.TrophyManager->claiming());
        EXPECT_TRUE(trophy(w, 0).active_self());
        EXPECT_FLOAT_EQ(trophy(w, 0).local_scale.x, 1);
        EXPECT_FLOAT_EQ(slot(w, 0).get<render::Sprite>()->color.a, 0);
        EXPECT_TRUE(all_true(lock_animations(slots(w))));

        // The room works on: the next claim takes the next slot.
        h.Switch_To_MainMenu();
        w.seconds(1);
        key(w, "1");
        // 4.5 seconds outlast a whole claim, so a slot left half done by the first one would show
        // up here.
        w.seconds(4.5);
        EXPECT_EQ(trophies_claimed(), 2);
        EXPECT_TRUE(trophy(w, 1).active_self());
    }
}

TEST(TrophyRoom, ViewingAndClosingPutsTheRoomBackAtRest) {
    World w;
    Orv_GameHandler& h = open_game(w);
    Orv_TrophyManager& room = *h.TrophyManager;
    SceneObject& case_ = *room.Tropy_Case;
    // A copy taken before the room is opened, to compare with the height after closing.
    const Vec3 rest = case_.position();
    room.ChangeThropyMenu();
    w.seconds(0.7);
    EXPECT_FLOAT_EQ(case_.local_scale.x, 0.1f);
    EXPECT_FLOAT_EQ(case_.position().y, 0.08f);
    EXPECT_FLOAT_EQ(room.Boran_Sprite->color.a, 0);
    EXPECT_FALSE(room.isTrophyPanelActive);
    // Cleared between opening and closing, so the count below holds only the triggers sent by the
    // closing.
    w.clear();
    room.CloseThropyMenu();
    w.seconds(0.7);
    EXPECT_FLOAT_EQ(case_.local_scale.x, 0.025f);
    EXPECT_FLOAT_EQ(case_.position().y, rest.y);
    EXPECT_FLOAT_EQ(room.Yelli_Sprite->color.a, 1);
    int told = 0;
    for (auto& e : w.events("anim"))
        if (e.value("trigger", "") == "PureInvisible") ++told;
    // One trigger for each of the eleven places.
    EXPECT_EQ(told, 11);
}

} // namespace
} // namespace by::test
