// The in-memory game state that survives scene loads.
#include "world.h"

#include "game/video/GameManagerSingleton.h"

#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <optional>

namespace by::test {
namespace {

using game::GameManagerSingleton;

// Visits every object the engine reports, which has to include the kept-alive scene: the surviving
// instance lives there and is expected in the count.
int count_singletons(Engine& e) {
    int n = 0;
    e.visit_all([&](SceneObject& o) { n += o.get<GameManagerSingleton>() ? 1 : 0; });
    return n;
}

// An unset level, 0 and -3 all become 1, while 5 and 12 stay as they are. The stage and the three
// flags are reset whatever the level was.
TEST(GameManager, ResetRaisesTheChapterToOneOnlyWhenItIsNotSet) {
    struct Case {
        std::optional<int> level;
        int after;
    };
    for (const Case& c : {Case{std::nullopt, 1}, Case{0, 1}, Case{-3, 1}, Case{5, 5}, Case{12, 12}}) {
        World w;
        w.start("GameScene");
        GameManagerSingleton* gm = GameManagerSingleton::Instance();
        ASSERT_NE(gm, nullptr);
        auto& store = by::store::current();
        if (c.level)
            store.set_int("Level", *c.level);
        else
            store.delete_key("Level");
        // Stage 9 and three raised flags differ from the values expected after the reset, so a
        // field that Reset forgets shows up.
        GameManagerSingleton::StageIndex = 9;
        gm->CompleteState = gm->Correct_State = gm->Wrong_State = true;
        gm->Reset();
        EXPECT_EQ(store.get_int("Level"), c.after);
        EXPECT_EQ(gm->GetStageIn(), 2);
        EXPECT_FALSE(gm->GetComplete() || gm->Get_Correct() || gm->Get_Wrong());
    }
}

TEST(GameManager, ReviveLowersTheFlagsAndKeepsTheStage) {
    World w;
    w.start("GameScene");
    GameManagerSingleton& gm = *GameManagerSingleton::Instance();
    gm.SetStageIn(6);
    gm.SetComplete(true);
    gm.Set_Correct(true);
    gm.SetWrong(true);
    // Forgets the store writes made while the scene started; the last check then proves that
    // Reset_Revive itself writes no key.
    w.clear();
    gm.Reset_Revive();
    EXPECT_EQ(GameManagerSingleton::StageIndex, 6);
    EXPECT_FALSE(gm.CompleteState || gm.Correct_State || gm.Wrong_State);
    EXPECT_TRUE(w.events("set").empty());
}

TEST(GameManager, ExistsBeforeTheFirstFrameAndOutlivesReloads) {
    World w;
    w.start("GameScene");
    GameManagerSingleton* survivor = GameManagerSingleton::Instance();
    ASSERT_NE(survivor, nullptr) << "the outcome flow reads it in the game scene's first frame";
    w.frames(1);
    survivor->Set_Correct(true);
    GameManagerSingleton::StageIndex = 6;

    w.clear();
    // The reloaded scene brings a second instance, which gives way to the first. StageIndex is
    // static, so the reset made as the duplicate is disabled reaches the survivor too and turns 6
    // into 2; the flags belong to each instance and are not touched by it.
    w.engine().reload_scene();
    w.frames(2);
    EXPECT_EQ(GameManagerSingleton::Instance(), survivor);
    // The reloaded scene's outcome flow answers the flag raised before the reload (and lowers it).
    EXPECT_TRUE(w.has("log", {{"text", "wwwow"}})) << "the survivor keeps its flags";
    EXPECT_EQ(GameManagerSingleton::StageIndex, 2) << "the duplicate's disabling resets the shared counter";
    EXPECT_EQ(count_singletons(w.engine()), 1);
    EXPECT_EQ(survivor->object().scene(), &w.engine().kept_alive_scene());
}

TEST(GameManager, DisablingResets) {
    World w;
    w.start("GameScene");
    w.frames(1);
    GameManagerSingleton& gm = *GameManagerSingleton::Instance();
    by::store::current().delete_key("Level");
    gm.SetStageIn(8);
    gm.SetWrong(true);
    // No explicit Reset call is made here. The stage going from 8 to 2, the lowered flag and the
    // level rewritten as 1 after its key was deleted all come from the disabling.
    gm.set_enabled(false);
    EXPECT_EQ(GameManagerSingleton::StageIndex, 2);
    EXPECT_FALSE(gm.Wrong_State);
    EXPECT_EQ(by::store::current().get_int("Level"), 1);
}

} // namespace
} // namespace by::test
