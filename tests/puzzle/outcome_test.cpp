// How an attempt ends, in the real game scene: the collision rules of the two characters in their
// order, the keys they write, the panel that keeps the screen, and the guards of a single attempt.
#include "puzzle_world.h"

#include "game/puzzle/Outcome.h"

#include "platform/sdk/showhide.h"

#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <functional>

namespace by::test {
namespace {

// The state one row must end in. The advance is a difference: with "GeneralLevel" starting at 4
// and puzzle 0 open, an advance of 1 must read back as 5 and as a "Pin_Level" of 1.
struct Expect {
    int advance;               // rise of "GeneralLevel" and of "Pin_Level"
    const char* puzzle_state;  // "" when not written
    const char* failed_puzzle; // "" when not written
    bool complete_panel, fail_panel, tick;
    bool boran_finished, yelli_finished;
};

// One ending. The act gets the world and the pieces by reference, so that it can stage collisions
// and also set a character's flags before them.
struct Row {
    const char* what;
    std::function<void(World&, PuzzleArea&)> act;
    Expect expect;
};

// Each row plays in a fresh world with the same opening, so a row can be added or moved without
// regard to its neighbours.
TEST(Outcomes, EveryEndingOfAnAttemptWritesItsKeysAndOpensOnePanel) {
    const std::vector<Row> rows = {
        {"the characters meet, Yelli's rule first",
         [](World&, PuzzleArea& a) {
             // One touch runs the rule of one character only, so a meeting takes two calls. This
             // row and the next swap them and expect the same result: the order must not matter,
             // and the second call must not advance again.
             touch(*a.yelli, a.boran->object());
             touch(*a.boran, a.yelli->object());
         },
         {1, "Completed", "false", true, false, true, true, true}},
        {"the characters meet, Boran's rule first",
         [](World&, PuzzleArea& a) {
             touch(*a.boran, a.yelli->object());
             touch(*a.yelli, a.boran->object());
         },
         {1, "Completed", "false", true, false, true, true, true}},
        {"Boran touches a lethal object",
         [](World& w, PuzzleArea& a) { touch(*a.boran, tagged(w, "Player")); },
         {0, "Failed", "", false, true, false, true, false}},
        {"Yelli touches the liquid",
         [](World& w, PuzzleArea& a) { touch(*a.yelli, tagged(w, "Metaball_liquid")); },
         {0, "Failed", "", false, true, false, false, true}},
        {"Yelli touches a lethal object",
         [](World& w, PuzzleArea& a) { touch(*a.yelli, tagged(w, "Player")); },
         {0, "Failed", "", false, true, false, false, true}},
        {"an untouchable Boran touches a lethal object and the liquid",
         [](World& w, PuzzleArea& a) {
             // Must be set before the touches. Afterwards no key is written, no panel opens and
             // Boran is not finished.
             a.boran->Untouchable = true;
             touch(*a.boran, tagged(w, "Player"));
             touch(*a.boran, tagged(w, "Metaball_liquid"));
         },
         {0, "", "", false, false, false, false, false}},
        {"they meet while Yelli is already finished",
         [](World&, PuzzleArea& a) {
             // Finish_State is not isFinished: the meeting still completes the puzzle, but it
             // neither advances the level nor sets Yelli's isFinished.
             a.yelli->Finish_State = true;
             touch(*a.yelli, a.boran->object());
             touch(*a.boran, a.yelli->object());
         },
         {0, "Completed", "false", true, false, true, true, false}},
        {"a failed Yelli is touched by Boran",
         [](World& w, PuzzleArea& a) {
             // The failure opens the fail panel first. The meeting then still overwrites "Failed"
             // with "Completed", so that key alone does not prove a win; the missing advance and
             // the closed complete panel do.
             touch(*a.yelli, tagged(w, "Player"));
             touch(*a.yelli, a.boran->object());
             touch(*a.boran, a.yelli->object());
         },
         {0, "Completed", "false", false, true, false, true, true}},
        // Once the fail panel of the attempt shows, nothing may count the puzzle as solved.
        {"Yelli walks into Boran after he was killed",
         [](World& w, PuzzleArea& a) {
             touch(*a.boran, tagged(w, "Player"));
             touch(*a.yelli, a.boran->object());
             touch(*a.boran, a.yelli->object());
         },
         {0, "Completed", "false", false, true, false, true, true}},
        // A finish zone, then the meeting: one advance for one solved puzzle.
        {"a finish zone completes Boran, then the characters meet",
         [](World&, PuzzleArea& a) {
             // These two calls play the part of the finish zone. The meeting then reports the win
             // again, and "GeneralLevel" must read 5, not 6.
             game::outcome::level_advance();
             a.boran->Complete_It();
             touch(*a.yelli, a.boran->object());
         },
         {1, "Completed", "false", true, false, true, true, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        World w;
        auto& store = by::store::current();
        store.set_int("GeneralLevel", 4);
        PuzzleArea a = open_puzzle(w, 0);
        // Drops the events of the setup, so that the count at the end sees only what the act
        // wrote.
        w.clear();
        row.act(w, a);
        const Expect& e = row.expect;
        EXPECT_EQ(store.get_int("GeneralLevel"), 4 + e.advance);
        EXPECT_EQ(store.get_int("Pin_Level"), e.advance);
        EXPECT_EQ(store.get_string("Puzzle_State"), e.puzzle_state);
        EXPECT_EQ(store.get_string("failedPuzzle"), e.failed_puzzle);
        EXPECT_EQ(a.complete->active_self(), e.complete_panel);
        EXPECT_EQ(a.fail->active_self(), e.fail_panel);
        EXPECT_EQ(a.handler->TickAnimationManager->object().active_self(), e.tick);
        EXPECT_EQ(a.boran->isFinished, e.boran_finished);
        EXPECT_EQ(a.yelli->isFinished, e.yelli_finished);
        // Counts the writes as well as comparing the value: writing 5 twice would still read as 5,
        // but would count as two advances.
        int advances = 0;
        for (const Event& ev : w.events("set"))
            advances += ev["key"] == "GeneralLevel" ? 1 : 0;
        EXPECT_EQ(advances, e.advance);
    }
}

} // namespace
} // namespace by::test
