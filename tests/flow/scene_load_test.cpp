// Every scene of the game loads with its references in place, and the game scene opens on the main menu.
#include "world.h"

#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace by::test
