// The pipe puzzle in a fixture, through the real frame loop: quarter turns by taps, the placing rules,
// the finished board's splash and its one advance.
#include "fixture_puzzle.h"

#include "game/puzzle/MoverMaskController.h"
#include "game/puzzle/PipeHandler.h"
#include "game/puzzle/PipeManager.h"

#include "platform/core/random.h"
#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <cmath>

namespace by::test {
namespace {

using game::PipeHandler;

TEST(Pipes, WrapAngleFoldsIntoAHalfOpenTurnAroundZero) {
    struct Case {
        float in, out;
    };
    for (const Case& c :
         {Case{0, 0}, Case{90, 90}, Case{180, 180}, Case{270, -90}, Case{360, 0}, Case{450, 90},
          Case{-90, -90}, Case{-270, -270}, Case{540, 180}, Case{89.9f, 89.9f}})
        EXPECT_FLOAT_EQ(PipeHandler::WrapAngle(c.in), c.out) << c.in;
}

TEST(Pipes, PlacingFollowsTheCorrectAnglesAsTheTurnsReadThem) {
    // Angles the piece reads in turn, and whether it counts as placed after each.
    struct Case {
        std::vector<float> correct;
        float start;
        std::vector<bool> placed; // after each quarter turn
    };
    const std::vector<Case> cases = {
        {{0, 180}, 0, {false, true, false, true}}, // a straight piece: 90, 180, 270, 360
        {{0, 90}, 0, {false, false, false, true}}, // placed at 0, turned on to 90: unplaced
        {{270}, 0, {false, false, false, false}},  // 270 is never read
        {{-90}, 0, {false, false, true, false}},   // -90 is three quarter turns
    };
    for (const Case& c : cases) {
        World w;
        SceneObject* o = w.engine().create_object("Piece");
        auto* piece = o->add<PipeHandler>();
        piece->correctRotation = c.correct;
        w.frames(1);
        o->set_rotation(c.start);
        piece->isPlaced = c.correct[0] == c.start || (c.correct.size() > 1 && c.correct[1] == c.start);
        for (std::size_t i = 0; i < c.placed.size(); ++i) {
            o->set_rotation(o->rotation() + 90);
            piece->CheckPlace();
            EXPECT_EQ(piece->isPlaced, c.placed[i]) << c.correct[0] << " turn " << i + 1;
        }
    }
}

TEST(Pipes, ATapTurnsAQuarterInHalfASecondIgnoresTapsMeanwhileAndTheFinishedBoardSplashesOnce) {
    World w;
    Fixture f = show_fixture(w, "Pipes");
    auto& manager = f.get<game::PipeManager>("PipeManager");
    ASSERT_EQ(game::PipeManager::instance.get(), &manager);
    EXPECT_EQ(manager.totalPipes, 3);
    for (const char* name : {"PipesHolder/PipeA", "PipesHolder/PipeB", "PipesHolder/PipeC"}) {
        SCOPED_TRACE(name);
        SceneObject& pipe = f.at(name);
        auto& piece = *pipe.get<PipeHandler>();
        // Start angles are the seeded generator's quarter turns.
        const float start = pipe.rotation();
        EXPECT_EQ(std::fmod(start, 90.0f), 0.0f);
        for (int turn = 0; turn < 4 && !piece.isPlaced && !manager.pipePuzzleFinished; ++turn) {
            const float before = pipe.rotation();
            tap(w, f.path + "/" + name);
            tap(w, f.path + "/" + name); // mid-turn: ignored
            w.seconds(0.25);
            EXPECT_LT(pipe.rotation(), before + 90);
            w.seconds(0.25);
            // Read back as the exact whole-degree target: 89.9 would count as 89.
            EXPECT_EQ(pipe.rotation(), before + 90);
        }
        EXPECT_TRUE(piece.isPlaced || manager.pipePuzzleFinished);
    }
    w.frames(1);
    ASSERT_TRUE(manager.pipePuzzleFinished);
    EXPECT_TRUE(f.at("MoverMask").active_self());
    // The mask's own animation calls the splash.
    ASSERT_TRUE(w.run_until([&] { return f.get<game::MoverMaskController>("MoverMask").isFinished; }, 2));
    EXPECT_TRUE(f.at("Splash").active_self());
    EXPECT_EQ(advances(), "1/1");
    EXPECT_TRUE(f.area.complete->active_self());
    EXPECT_TRUE(f.area.boran->isFinished);
    // A press on a finished board (under the tick now) turns nothing; nor do later wins add an advance.
    SceneObject& a = f.at("PipesHolder/PipeA");
    const float resting = a.rotation();
    a.get<PipeHandler>()->on_press();
    w.seconds(0.6);
    EXPECT_EQ(a.rotation(), resting);
    f.area.yelli->Complete_It();
    f.get<game::MoverMaskController>("MoverMask").SplashActivate();
    EXPECT_EQ(advances(), "1/1");
}

TEST(Pipes, ABoardThatStartsSolvedIsTurnedOutOfPlaceAndWaitsForThePlayer) {
    // One pipe with two correct angles: about every other seed starts it in place.
    int started_solved = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        World w;
        random().seed(seed);
        Fixture f = show_fixture(w, "Pipes", [](SceneObject& root) {
            SceneObject* holder = root.find_child("PipesHolder");
            while (holder->child_count() > 1)
                holder->child(1)->set_parent(&root);
        });
        w.seconds(1.0);
        auto& manager = f.get<game::PipeManager>("PipeManager");
        EXPECT_FALSE(manager.pipePuzzleFinished);
        EXPECT_FALSE(f.at("MoverMask").active_self());
        EXPECT_EQ(advances(), "0/0");
        // The pipe reports its angle whenever it is turned: with no tap, only the start's quarter turn.
        for (const auto& e : w.events("log"))
            if (e["text"].get<std::string>().find_first_not_of("-0123456789.") == std::string::npos) {
                ++started_solved;
                break;
            }
        tap(w, f.path + "/PipesHolder/PipeA");
        w.seconds(0.6);
        EXPECT_TRUE(manager.pipePuzzleFinished) << "one quarter turn from a wrong angle is a correct one";
    }
    EXPECT_GT(started_solved, 0);
    EXPECT_LT(started_solved, 12);
}

TEST(Pipes, AnEmptyBoardIsFinishedOnItsFirstFrame) {
    World w;
    Fixture f = show_fixture(w, "Pipes", [](SceneObject& root) {
        SceneObject* holder = root.find_child("PipesHolder");
        while (holder->child_count() > 0)
            holder->child(0)->set_parent(&root);
    });
    EXPECT_TRUE(f.get<game::PipeManager>("PipeManager").pipePuzzleFinished);
    EXPECT_TRUE(f.at("MoverMask").active_self());
}

} // namespace
} // namespace by::test
