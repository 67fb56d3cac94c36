// The way into the game: splash, loading bar, the intro on the first run, then the game scene.
#include "world.h"

#include "game/flow/Loading_Manager.h"
#include "game/flow/Orv_GameHandler.h"

#include "platform/store/store.h"

#include <gtest/gtest.h>

namespace by::test {
namespace {

using game::Loading_Manager;

// Callers compare the result with zero, so a scene that has not been loaded yet must come back as
// a negative time.
double scene_time(const World& w, const std::string& name) {
    return w.time_of("scene", {{"name", name}});
}

std::vector<std::string> scenes_seen(const World& w) {
    std::vector<std::string> out;
    for (auto& e : w.events("scene"))
        out.push_back(e["name"]);
    return out;
}

// Runs the loading screen frame by frame, checking that the registry is spawned in the first frame that
// ends above 50 %, and returns the seconds the bar took to reach 99 %.
double watch_loading(World& w) {
    // EXPECT_NE records the failure but does not stop, so the null case needs its own return. The
    // -1 then also fails the caller's lower bound on the filling time.
    Loading_Manager* loading = w.engine().find_component<Loading_Manager>();
    EXPECT_NE(loading, nullptr);
    if (!loading) return -1;
    const double start = w.engine().time.game_time;
    float before = loading->Percent;
    while (loading->Percent < 99) {
        // Counted before the frame runs, so the difference below is what this one frame spawned. A
        // step from 48 to 51 counts as the crossing and must spawn once; a step from 51 to 54 must
        // spawn nothing.
        const std::size_t spawns = w.events("spawn").size();
        w.frames(1);
        const bool crossed = before <= 50 && loading->Percent > 50;
        EXPECT_EQ(w.events("spawn").size() - spawns, crossed ? 1u : 0u) << "at " << loading->Percent << " %";
        EXPECT_EQ(loading->isLoadedGameAssets, loading->Percent > 50);
        before = loading->Percent;
        // A bar that stops moving would keep the loop going for ever. Giving up after 5 s of game
        // time returns a value above the caller's limit of about 2 s, so the test still fails.
        if (w.engine().time.game_time - start > 5) break;
    }
    return w.engine().time.game_time - start;
}

TEST(Boot, TheFirstRunPlaysTheIntroOnceAndArrivesAtTheMainMenu) {
    World w;
    w.start("Splash");
    ASSERT_TRUE(w.run_until([&] { return scene_time(w, "Loading") >= 0; }, 4));
    EXPECT_NEAR(scene_time(w, "Loading") - scene_time(w, "Splash"), 3.0, 2.5 * World::dt);

    const double filled = watch_loading(w);
    // The bar may take from one to two seconds, with one frame of slack at either end because time
    // is read at frame ends.
    EXPECT_GE(filled, 1.0 - World::dt);
    EXPECT_LE(filled, 2.0 + World::dt);
    const auto spawns = w.events("spawn");
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0]["path"], "/GameAssets(Clone)");

    ASSERT_TRUE(w.run_until([&] { return scene_time(w, "Intro") >= 0; }, 1));
    ASSERT_TRUE(w.run_until([&] { return scene_time(w, "GameScene") >= 0; }, 12));
    const double seen = w.time_of("set", {{"key", "Intro_State"}, {"int", 1}});
    ASSERT_GE(seen, 0);
    EXPECT_NEAR(seen - scene_time(w, "Intro"), 9.0, 0.1) << "when the intro clip ends";
    EXPECT_TRUE(w.has("video", {{"op", "end"}}));
    w.frames(2);
    EXPECT_EQ(scenes_seen(w), (std::vector<std::string>{"Splash", "Loading", "Intro", "GameScene"}));
    EXPECT_TRUE(w.at("/MenuScene").active_in_scene());
    EXPECT_TRUE(w.at("/MainSceneCanvas/PlayButton").active_in_scene());
    EXPECT_TRUE(w.has("sound", {{"op", "play"}, {"name", "Main_Menu_Scene_Background_Sound"}}));
    EXPECT_EQ(by::store::current().get_int("Intro_State"), 1);
}

TEST(Boot, TheIntroCanBeSkipped) {
    World w;
    w.start("Intro");
    w.seconds(1);
    tap(w, "/IntroCanvas/SkipButton");
    // The limit of one second is far below the nine seconds the clip runs by itself, so arriving
    // in time proves that the tap ended the intro.
    ASSERT_TRUE(w.run_until([&] { return scene_time(w, "GameScene") >= 0; }, 1));
    EXPECT_EQ(by::store::current().get_int("Intro_State"), 1);
}

TEST(Boot, ALaterRunSkipsTheIntro) {
    World w;
    by::store::current().set_int("Intro_State", 1);
    w.start("Splash");
    ASSERT_TRUE(w.run_until([&] { return scene_time(w, "GameScene") >= 0; }, 8));
    EXPECT_EQ(scenes_seen(w), (std::vector<std::string>{"Splash", "Loading", "GameScene"}));
    EXPECT_EQ(w.events("scene").back()["index"], 3);
}

TEST(Loading, TheLabelRoundsHalvesToTheEvenNeighbour) {
    // The halves tell the rounding rules apart: rounding half up would turn 2.5 into 3 and 50.5
    // into 51, while the even neighbour gives 2 and 50. 3.5 goes up to 4 under both rules.
    const std::vector<std::pair<float, std::string>> cases = {
        {0, "0%"}, {2.5f, "2%"}, {3.5f, "4%"}, {41.7f, "42%"}, {50.5f, "50%"}, {99.6f, "100%"}};
    for (auto& [percent, label] : cases)
        EXPECT_EQ(Loading_Manager::label_for(percent), label) << percent;
}

TEST(Loading, APausedFrameAddsNothingAndFiftyIsNotYetPastHalf) {
    World w;
    w.start("Loading");
    w.frames(1);
    Loading_Manager& loading = *w.engine().find_component<Loading_Manager>();
    // Exactly 50 is the edge of the strict comparison: the assets may appear at the first value
    // above it, not here.
    loading.Percent = 50;
    w.engine().set_time_scale(0);
    w.frames(5);
    EXPECT_EQ(loading.Percent, 50);
    EXPECT_FALSE(loading.isLoadedGameAssets);
    EXPECT_TRUE(w.events("spawn").empty());
    w.engine().set_time_scale(1);
    w.frames(3);
    EXPECT_TRUE(loading.isLoadedGameAssets);
    EXPECT_EQ(w.events("spawn").size(), 1u);
}

TEST(Loading, NinetyNineCountsAsDoneAndTheStoreChoosesTheNextScene) {
    for (bool seen : {false, true}) {
        SCOPED_TRACE(seen ? "intro seen" : "intro not seen");
        World w;
        if (seen) by::store::current().set_int("Intro_State", 1);
        w.start("Loading");
        w.frames(1);
        Loading_Manager& loading = *w.engine().find_component<Loading_Manager>();
        loading.Percent = 99;
        // Drops the label text written in the first frame, so that the check for text events below
        // covers the finishing frame alone.
        w.clear();
        w.frames(1);
        EXPECT_TRUE(loading.isFinishedLoading);
        EXPECT_TRUE(w.events("text").empty()) << "the label keeps the value of the last step";
        w.frames(2);
        ASSERT_EQ(w.events("scene").size(), 1u);
        EXPECT_EQ(w.events("scene")[0]["name"], seen ? "GameScene" : "Intro");
    }
}

} // namespace
} // namespace by::test
