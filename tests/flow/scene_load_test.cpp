// Every scene of the game loads with its references in place, and the game scene opens on the main menu.
#include "world.h"

#include "ads/AdsManager.h"
#include "core/scene_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace by::test {
namespace {

TEST(Scenes, EveryFileOfTheContentReads) {
    World w;
    EXPECT_NO_THROW(content::check_all(w.engine().build_list()));
    EXPECT_EQ(w.engine().build_list(), (std::vector<std::string>{"Splash", "Loading", "Intro", "GameScene"}));
}

TEST(Scenes, GameSceneStartsOnTheMainMenu) {
    World w;
    w.start("GameScene");
    w.frames(2);
    EXPECT_TRUE(w.at("/MenuScene").active_self());
    EXPECT_TRUE(w.has("sound", {{"op", "play"}, {"name", "Main_Menu_Scene_Background_Sound"}}));
    for (auto& e : w.events("log"))
        ADD_FAILURE() << e.dump();
}

// The ad SDK's key is a setting: the content file's value, unless the environment names another.
TEST(Settings, TheAdSdkKeyComesFromTheSettingsFileOrTheEnvironment) {
    World w;
    unsetenv("BORANYELLI_AD_SDK_KEY");
    const std::string from_file = game::AdsManager::load_sdk_key();
    EXPECT_EQ(from_file.size(), 86u);
    setenv("BORANYELLI_AD_SDK_KEY", "key-from-env", 1);
    EXPECT_EQ(game::AdsManager::load_sdk_key(), "key-from-env");
    unsetenv("BORANYELLI_AD_SDK_KEY");
    EXPECT_TRUE(w.events("log").empty());
}

} // namespace
} // namespace by::test
