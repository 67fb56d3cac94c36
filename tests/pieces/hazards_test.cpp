// Hazards in fixture puzzles, through the real frame loop: enemies catching and dissolving, bombs,
// the cannon and its missiles, the knife and the rope, buckets and the rock's zones.
#include "fixture_puzzle.h"

#include "game/puzzle/Boran_Pin.h"
#include "game/puzzle/Enemy.h"
#include "game/puzzle/Missile.h"
#include "game/puzzle/Object_Mover.h"
#include "game/puzzle/RockHandler.h"

#include "platform/anim/animation_controller.h"
#include "platform/physics/body.h"
#include "platform/physics/liquid.h"
#include "platform/store/store.h"

#include <gtest/gtest.h>

namespace by::test {
namespace {

// Counts the recorded writes of a value, not what the store holds now, so a second write of the
// same value would show. An event without a string counts as an empty one.
int sets_of(const World& w, const std::string& key, const std::string& value) {
    int n = 0;
    for (const Event& e : w.events("set"))
        n += e["key"] == key && e.value("str", "") == value ? 1 : 0;
    return n;
}

TEST(Enemies, ACollisionCatchFailsThePuzzleAndTheMeetingThatFollowsAdvancesNothing) {
    World w;
    Fixture f = show_fixture(w, "Enemy_Catch");
    auto& enemy = f.get<game::Enemy>("Enemy");
    // The enemy is not walking yet when the puzzle appears, so the later false value is not simply
    // the same moment seen twice: in between it has caught someone.
    EXPECT_FALSE(enemy.Walk_State);
    ASSERT_TRUE(w.run_until([&] { return enemy.isFinished; }, 3));
    EXPECT_TRUE(f.area.fail->active_self());
    EXPECT_FALSE(enemy.Walk_State);
    EXPECT_EQ(sets_of(w, "Puzzle_State", "Failed"), 1);
    EXPECT_EQ(spawned(w, "Hit"), 1);
    EXPECT_TRUE(w.has("anim", {{"path", f.path + "/Boran"}, {"state", "Boran_Sad"}}));
    // The catch does not stop Boran: he walks on into Yelli behind the fail panel.
    EXPECT_TRUE(w.run_until([&] { return f.area.yelli->isFinished; }, 4));
    // Gives a win set off by the meeting time to show up before the counters and the panel are
    // checked.
    w.seconds(0.5);
    EXPECT_EQ(advances(), "0/0");
    EXPECT_FALSE(f.area.complete->active_self());
    // The count is still one, so the meeting behind the panel has not added a second hit effect.
    EXPECT_EQ(spawned(w, "Hit"), 1);
}

TEST(Enemies, ATriggerCatchOpensThePanelOnlyAndEachKindKeepsItsWays) {
    struct Case {
        const char* name;
        const char* stored; // "Puzzle_State" before the catch
        const char* sound;  // played when the enemy comes on, "" for none
        bool scream;
        bool gone; // the enemy destroys itself
    };
    // Each row uses the same template and only renames the enemy, so the name alone must account
    // for the differences in sound, scream and self-destruction. The two Bear rows differ only in
    // the stored state: "Failed" silences the scream. The Mummy row shows that "Completed" does
    // not.
    for (const Case& c :
         {Case{"Bear", "", "BearRoarSound", true, false},
          Case{"Bear", "Failed", "BearRoarSound", false, false},
          Case{"Mummy", "Completed", "Mummy_Idle_Sound", true, false}, Case{"Bomb", "", "", true, true}}) {
        SCOPED_TRACE(std::string(c.name) + " " + c.stored);
        World w;
        // The state has to be stored before the fixture is shown, since it must already be there
        // when the catch happens.
        if (*c.stored) by::store::current().set_string("Puzzle_State", c.stored);
        Fixture f = show_fixture(w, "Bear_Trigger",
                                 [&](SceneObject& root) { root.find_child("Bear")->name = c.name; });
        // A handle, not a reference, because the Bomb destroys itself and the handle then tests
        // false.
        Handle<SceneObject> enemy(&f.at(c.name));
        EXPECT_EQ(w.has("sound", {{"op", "play"}, {"name", c.sound}}), *c.sound != 0);
        ASSERT_TRUE(w.run_until([&] { return f.area.fail->active_self(); }, 3));
        w.frames(2);
        // The fail panel is open, yet no "Failed" is written. The second row's own write does not
        // count, as it comes before show_fixture clears the events.
        EXPECT_EQ(sets_of(w, "Puzzle_State", "Failed"), 0);
        EXPECT_EQ(w.has("audio", {{"op", "one_shot"}, {"clip", "Sounds/scream_boran"}}), c.scream);
        EXPECT_TRUE(w.has("anim", {{"path", f.path + "/Boran"}, {"state", "Boran_Sad"}}));
        EXPECT_EQ(spawned(w, "Hit"), 1);
        EXPECT_EQ(!enemy, c.gone);
        // Only a kind that survives its catch can be checked for standing still; the Bomb is gone
        // by now.
        if (enemy) {
            const float x = enemy->position().x;
            w.seconds(0.5);
            EXPECT_FLOAT_EQ(enemy->position().x, x);
        }
        // Nothing stops the roar when the bear catches someone.
        EXPECT_FALSE(w.has("sound", {{"op", "stop"}, {"name", "BearRoarSound"}}));
    }
}

TEST(Enemies, TheLiquidDissolvesABearInOneSmokeAndStopsItsRoar) {
    World w;
    Fixture f = show_fixture(w, "Bear_Dissolve");
    Handle<SceneObject> bear(&f.at("Bear"));
    ASSERT_TRUE(w.run_until([&] { return !bear; }, 3));
    // The extra second lets any further smoke appear, so a count of one means one for the bear and
    // not one for each drop. It also gives that smoke time to end itself, which the last check
    // relies on.
    w.seconds(1);
    EXPECT_EQ(spawned(w, "Reaction_Smoke"), 1);
    EXPECT_TRUE(w.has("sound", {{"op", "stop"}, {"name", "BearRoarSound"}}));
    EXPECT_FALSE(f.area.fail->active_self());
    // The smoke ends itself.
    EXPECT_EQ(w.engine().find("Reaction_Smoke(Clone)"), nullptr);
}

// With the shipped enemy animations: "Idle" breathes (its scale, so its collider, changes every frame)
// and "Walk" sways. Neither may re-arm a walk or hide a contact that goes on.
TEST(Enemies, AnEnemyThatCaughtSomeoneStaysStoppedWhileItsIdleBreathes) {
    World w;
    Fixture f = show_fixture(w, "Enemy_Catch", [](SceneObject& root) {
        root.find_child("Boran")->get<game::Boran_Pin>()->Move_State = false; // he stands, it walks in
    });
    auto& enemy = f.get<game::Enemy>("Enemy");
    ASSERT_TRUE(w.run_until([&] { return enemy.isFinished; }, 3));
    // Remembers the frame of the catch, because the enemy rightly played "Walk" on its way in;
    // only "Walk" events after this frame count as walking again.
    const long long caught = w.engine().time.frame;
    const float enemy_x = f.at("Enemy").position().x, boran_x = f.at("Boran").position().x;
    w.seconds(1.5);
    EXPECT_FALSE(enemy.Walk_State);
    // The margin leaves room for contact settling only. At 3 units a second, a walk that was armed
    // again would carry the enemy far past 0.02 in this time.
    EXPECT_NEAR(f.at("Enemy").position().x, enemy_x, 0.02f);
    EXPECT_NEAR(f.at("Boran").position().x, boran_x, 0.02f);
    int walks = 0;
    for (const Event& e : w.events("anim"))
        walks += e["f"].get<long long>() > caught && e.value("path", "") == f.path + "/Enemy" &&
                 e.value("state", "") == "Walk";
    EXPECT_EQ(walks, 0);
}

TEST(Enemies, AnIdleEnemyDissolvesUnderTheLiquidAndUnderALethalObject) {
    // Each row is a cause of death, with the change to the shared fixture that brings it about.
    struct Case {
        const char* name;
        std::function<void(SceneObject& root)> tweak;
    };
    const std::vector<Case> cases = {
        {"liquid", [](SceneObject&) {}},
        {"Player",
         [](SceneObject& root) {
             // With the liquid switched off, the block is the only thing left that can dissolve
             // the bear.
             root.find_child("Liquid")->set_active(false);
             SceneObject* block = root.find_child("BasinLeft");
             block->tag = "Player"; // a lethal block dropped onto the bear
             block->set_position({0, -1.5f, 0});
             block->local_scale = {4, 0.2f, 1};
             // The Body is what lets the former basin wall fall; with its rotation frozen, the
             // wide flat block comes down level.
             block->add<physics::Body>()->freeze_rotation = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Fixture f = show_fixture(w, "Bear_Dissolve", [&](SceneObject& root) {
            root.find_child("Ground")->tag = "Untagged"; // it never starts walking: it stays in "Idle"
            c.tweak(root);
        });
        Handle<SceneObject> bear(&f.at("Bear"));
        ASSERT_TRUE(w.run_until([&] { return !bear; }, 3));
        // Confirms the premise of the test: the bear was hit while idle and had not begun to walk.
        EXPECT_FALSE(w.has("anim", {{"path", f.path + "/Bear"}, {"state", "Walk"}}));
        EXPECT_EQ(spawned(w, "Reaction_Smoke"), 1);
    }
}

TEST(Enemies, AnEnemyAuthoredAtNinetyDegreesWalksAlongItsOwnAxis) {
    World w;
    Fixture f = show_fixture(w, "Enemy_Catch", [](SceneObject& root) {
        SceneObject* e = root.find_child("Enemy");
        // A quarter turn counterclockwise takes the local up (0, 1) to the world's (-1, 0), so a
        // walk "up" must lower x and leave y alone.
        e->local_rotation = 90;
        e->get<game::Enemy>()->myDropDown =
            game::Enemy::Enemy_Direction::Up; // its own up is the world's left
        // Without Boran in the way, there is no catch to stop the walk while it is measured.
        root.find_child("Boran")->set_active(false);
    });
    auto& enemy = f.get<game::Enemy>("Enemy");
    ASSERT_TRUE(w.run_until([&] { return enemy.Walk_State; }, 3));
    // Measuring starts a little after the walk does, so the first frames do not distort the speed.
    w.seconds(0.2);
    const Vec3 from = f.at("Enemy").position();
    w.seconds(0.5);
    const Vec3 to = f.at("Enemy").position();
    // Half a second at 3 units a second is 1.5 units; subtracting the later x from the earlier
    // makes a walk to the left positive.
    EXPECT_NEAR(from.x - to.x, 1.5f, 0.15f); // 3 units a second
    EXPECT_NEAR(to.y, from.y, 0.05f);
    // The margin allows a sway of 5 degrees to either side, plus rounding. A sway about zero
    // instead of the authored angle would fail.
    EXPECT_NEAR(f.at("Enemy").rotation(), 90.0f, 5.01f); // swaying about its own angle
}

TEST(Enemies, ABombThatWalksIntoAnEnemysTriggerTakesItAlong) {
    World w;
    Fixture f = show_fixture(w, "Bomb_Enemy");
    Handle<SceneObject> bomb(&f.at("Bomb")), goblin(&f.at("Goblin"));
    // Copied now, because the goblin no longer exists when the place of the effect is compared
    // with it.
    const Vec3 where = goblin->position();
    ASSERT_TRUE(w.run_until([&] { return !bomb && !goblin; }, 3));
    // Exactly one effect must exist, so that the lookup by name below can only mean this one.
    ASSERT_EQ(spawned(w, "Hit"), 1);
    EXPECT_FALSE(f.area.fail->active_self());
    SceneObject* hit = w.engine().find("Hit(Clone)");
    ASSERT_NE(hit, nullptr);
    // The effect appears where the goblin stood, so the bomb's own position is not what places it.
    EXPECT_FLOAT_EQ(hit->position().x, where.x);
}

TEST(Cannon, FiresEveryTwoSecondsAndEveryMissileEndsOnTheWall) {
    World w;
    Fixture f = show_fixture(w, "Cannon_Idle");
    int most_in_flight = 0;
    // Steps frame by frame, since the number of missiles in the air has to be sampled throughout
    // and not just at the end.
    for (int i = 0; i < 60 * 60; ++i) {
        w.frames(1);
        int flying = 0;
        // Missiles are looked for among the direct children of the puzzle root and told apart by
        // their component, not by name.
        for (const auto& child : f.root->children())
            flying += child->get<game::Missile>() ? 1 : 0;
        most_in_flight = std::max(most_in_flight, flying);
    }
    std::vector<double> fired;
    for (const Event& e : w.events("anim"))
        if (e["path"] == f.path + "/Cannon" && e.value("state", "") == "Cannon") fired.push_back(e["t"]);
    // At 60 frames a second the loop lasts a minute, and a shot every 2.017 seconds makes 29 or
    // 30, so 28 leaves a little room. The ASSERT also keeps the loop below from passing with
    // nothing to compare.
    ASSERT_GE(fired.size(), 28u);
    for (std::size_t i = 1; i < fired.size(); ++i)
        EXPECT_NEAR(fired[i] - fired[i - 1], 2.0 + World::dt, 0.021) << i;
    const int missiles = spawned(w, "Missile");
    // The last firing animation may have begun just before the loop ended, with its missile still
    // to come.
    EXPECT_GE(missiles, static_cast<int>(fired.size()) - 1);
    // Each missile broke on the wall: one spark each, and none is left but the last one or two.
    EXPECT_GE(spawned(w, "Spark"), missiles - 1);
    // Bounds the whole minute: missiles that failed to break would pile up and push this maximum
    // above two.
    EXPECT_LE(most_in_flight, 2);
    EXPECT_EQ(advances(), "0/0");
    EXPECT_FALSE(f.area.fail->active_self());
}

TEST(Cannon, AMissileBreaksAnEnemyAndThenFailsEvenAnUntouchableBoran) {
    World w;
    Fixture f = show_fixture(w, "Cannon_Boran");
    Handle<SceneObject> enemy(&f.at("Enemy"));
    // The enemy must go first, while the fail panel is still closed; the missile that reaches
    // Boran comes after it. The effects tell the two hits apart: "Spark" for the enemy, "Bam" for
    // Boran.
    ASSERT_TRUE(w.run_until([&] { return !enemy; }, 3));
    EXPECT_EQ(spawned(w, "Spark"), 1);
    EXPECT_FALSE(f.area.fail->active_self());
    ASSERT_TRUE(w.run_until([&] { return f.area.fail->active_self(); }, 4));
    EXPECT_EQ(spawned(w, "Bam"), 1);
    EXPECT_TRUE(f.area.boran->isFinished);
    // A missile hit stores the failure as well as opening the panel, unlike the trigger catch
    // tested above.
    EXPECT_EQ(by::store::current().get_string("Puzzle_State"), "Failed");
}

TEST(Knife, MovesOnlyOnceThePinNoLongerHoldsItAndCutsTheRope) {
    World w;
    Fixture f = show_fixture(w, "Knife_Rope");
    SceneObject& knife = f.at("Knife");
    Handle<SceneObject> rope(&f.at("Rope"));
    const float start = knife.position().x;
    // Two seconds with the pin in place show that the knife is held, and not merely slow to start.
    w.seconds(2);
    EXPECT_NEAR(knife.position().x, start, 0.01);
    EXPECT_FALSE(knife.get<game::Object_Mover>()->Move_State);
    tap(w, f.path + "/Pin_3");
    ASSERT_TRUE(w.run_until([&] { return knife.get<game::Object_Mover>()->Move_State; }, 2));
    // The pin had to leave the knife first: it slid at 5 units a second, a good way left.
    EXPECT_LT(f.at("Pin_3").position().x, -1.5f);
    // The waits follow the order of events: the knife starts, the rope is cut on the way, and only
    // then does the knife stop. A knife halted by the rope would not reach the final position
    // below.
    ASSERT_TRUE(w.run_until([&] { return !rope; }, 2));
    ASSERT_TRUE(w.run_until([&] { return !knife.get<game::Object_Mover>()->Move_State; }, 3));
    EXPECT_NEAR(knife.position().x, 2.0, 0.05); // a unit short of its target
}

TEST(Buckets, ALethalHitTakesTheBucketsStandButNeverThePuzzle) {
    World w;
    Fixture f = show_fixture(w, "Buckets");
    // The flowers are a child of the stand and are not waited for: they must be gone because the
    // stand took them along.
    Handle<SceneObject> stand(&f.at("BucketStand")), flowers(&f.at("BucketStand/Flowers")),
        lone(&f.at("LoneBucket"));
    ASSERT_TRUE(w.run_until([&] { return !stand && !lone; }, 3));
    EXPECT_FALSE(flowers);
    Handle<SceneObject> root(f.root);
    // A destroy that went one parent too far would take the puzzle root. Two more frames give it
    // time to show.
    w.frames(2);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->active_in_scene());
    EXPECT_NE(root->find_child("Boran"), nullptr);
}

TEST(Rock, TheFirstZoneItEntersDecidesOnceAndTheMeetingAfterAWinAdvancesNothingMore) {
    struct Case {
        bool swap_zones; // the losing zone above
        bool untouchable;
        const char* after; // "GeneralLevel/Pin_Level"
        bool complete, fail;
    };
    // In the first row the upper zone wins at once and neither the lower zone nor the meeting
    // changes that. In the second the losing zone comes first, so the later meeting cannot earn
    // "1/1". In the third the zones pass Boran over and the meeting alone gives "1/1".
    for (const Case& c : {Case{false, false, "1/1", true, false}, Case{true, false, "0/0", false, true},
                          Case{false, true, "1/1", true, false}}) {
        SCOPED_TRACE(std::to_string(c.swap_zones) + std::to_string(c.untouchable));
        World w;
        Fixture f = show_fixture(w, "Rock_Zones", [&](SceneObject& root) {
            // Only the tags change places; the zones keep their positions and shapes, so the order
            // in which the rock enters them is all that differs.
            if (c.swap_zones) std::swap(root.find_child("ZoneHigh")->tag, root.find_child("ZoneLow")->tag);
            root.find_child("Boran")->get<game::Boran_Pin>()->Untouchable = c.untouchable;
        });
        auto& rock = f.get<game::RockHandler>("Rock");
        // The rock falls through both zones; then Yelli walks into Boran.
        ASSERT_TRUE(w.run_until([&] { return f.at("Rock").position().y < -2.5f; }, 3));
        // The flag is set only when a zone has decided the puzzle. For an untouchable Boran it
        // stays false even after the rock has passed through both zones.
        EXPECT_EQ(rock.DoOnce, !c.untouchable);
        ASSERT_TRUE(w.run_until([&] { return f.area.yelli->isFinished; }, 4));
        w.frames(2);
        // Untouchable, Boran is spared by the zones: only the meeting wins.
        EXPECT_EQ(advances(), c.after);
        EXPECT_EQ(f.area.complete->active_self(), c.complete);
        EXPECT_EQ(f.area.fail->active_self(), c.fail);
    }
}

TEST(Drain, EveryDropThatTouchesItLeavesTheLiquidAndOtherBodiesJustLandOnIt) {
    World w;
    Fixture f = show_fixture(w, "Drain");
    auto& pool = f.get<physics::LiquidSpawner>("Liquid");
    // Lets the liquid pour before its drops are counted; the check that follows makes sure there
    // is something to drain.
    w.frames(2);
    const int poured = pool.live_count();
    ASSERT_GT(poured, 0);
    ASSERT_TRUE(w.run_until([&] { return pool.live_count() == 0; }, 4));
    // Every drop that was live is now in the pool, so the drain hands drops back instead of losing
    // them.
    EXPECT_EQ(pool.pooled_count(), poured);
    // A rock carries no drop: it simply lands on the drain.
    f.at("Rock").set_active(true);
    w.seconds(2);
    EXPECT_NEAR(f.at("Rock").position().y, -3.1f + 0.18f, 0.05);
    EXPECT_FALSE(f.area.fail->active_self());
}

// Lookups on the other object that a puzzle may lack: skipped, never a crash.
TEST(Missiles, ABoranWithoutHisComponentStillBreaksTheMissile) {
    World w;
    SceneObject* m = w.engine().create_object("Missile");
    auto* missile = m->add<game::Missile>();
    // A missile built in code has no template to fill in its effect, so the test names one itself.
    missile->Bam_Particle.resource = "Templates/Pieces/Bam";
    // It carries the name the missile looks for but has no Boran_Pin, so a lookup of that
    // component finds nothing.
    SceneObject* decoy = w.engine().create_object("Boran");
    w.frames(1);
    Contact c;
    c.other = decoy;
    // The contact is handed over directly, without physics, and holds nothing but the other
    // object.
    missile->on_collision_begin(c);
    // The missile is looked up only after another frame, which lets its removal take effect.
    w.frames(1);
    EXPECT_EQ(w.engine().find("Missile"), nullptr);
    EXPECT_EQ(spawned(w, "Bam"), 1);
}

} // namespace
} // namespace by::test
