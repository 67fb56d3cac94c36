// The puzzle pieces on their own, in small worlds built in code: the choice of the puzzle root and its
// caption, the pins, and the characters' walk along their own axes.
#include "world.h"

#include "game/puzzle/Boran_Pin.h"
#include "game/puzzle/Outcome.h"
#include "game/puzzle/Pin_Controller.h"
#include "game/puzzle/Pin_Level_Manager.h"
#include "game/puzzle/Pull_Controller.h"
#include "game/puzzle/Yelli_Pin.h"

#include "platform/store/store.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace by::test {
namespace {

using game::Pin_Controller;
using game::Pin_Level_Manager;

// Raw pointers into the engine of one World, so they hold only while that World lives. `roots` has
// the same objects in the same order as the manager's list right after building.
struct Roots {
    Pin_Level_Manager* manager;
    ui::Text* caption;
    std::vector<SceneObject*> roots;
};

// Builds a text, an area and eleven roots, numbered 0 to 10. Nothing is chosen here: a test can
// still change the manager's fields, and the first frame run afterwards makes the choice.
Roots eleven_roots(World& w) {
    Engine& e = w.engine();
    Roots r;
    SceneObject* text = e.create_object("LevelText");
    r.caption = text->add<ui::Text>();
    SceneObject* area = e.create_object("PuzzleArea");
    // The area stays off while it is put together, so the manager isn't enabled before its list of
    // roots and its text are filled in.
    area->set_active(false);
    for (int i = 0; i < 11; ++i) {
        SceneObject* root = e.create_object("Pin_Level_" + std::to_string(i), area);
        root->set_active(i == 3); // a root left on from an earlier puzzle must go off
        r.roots.push_back(root);
    }
    r.manager = area->add<Pin_Level_Manager>();
    for (SceneObject* root : r.roots)
        r.manager->Pin_Levels.emplace_back(root);
    r.manager->Level_Text = text;
    area->set_active(true);
    return r;
}

// The counter is zero-based and the caption one-based, so a stored 4 reads PUZZLE 5. The stored 11
// is one past the last root and goes back to 0.
TEST(PuzzleChoice, TheStoredCounterPicksTheRootAndItsCaptionAndWrapsAfterTheLast) {
    struct Case {
        std::optional<int> stored;
        const char* caption;
        int shown; // the one active root
        int stored_after;
    };
    for (const Case& c : {Case{std::nullopt, "PUZZLE 1", 0, 0}, Case{4, "PUZZLE 5", 4, 4},
                          Case{10, "PUZZLE 11", 10, 10}, Case{11, "PUZZLE 1", 0, 0},
                          // only a damaged store holds a negative counter: it starts over
                          Case{-3, "PUZZLE 1", 0, 0}}) {
        // In a failure's trace, -100 stands for a store with no counter, apart from the real case
        // of -3.
        SCOPED_TRACE(c.stored ? *c.stored : -100);
        World w;
        if (c.stored) by::store::current().set_int("Pin_Level", *c.stored);
        Roots r = eleven_roots(w);
        // Drops the events so far, or the test's own `set_int` above would pass for a write by the
        // manager in the last check.
        w.clear();
        w.frames(1); // the first enabling chooses
        EXPECT_EQ(r.caption->text, c.caption);
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(r.roots[i]->active_self(), i == c.shown) << i;
        EXPECT_EQ(by::store::current().get_int("Pin_Level"), c.stored_after);
        // A write is expected only when the value changes. A missing counter counts as 0 and stays
        // unwritten, 4 and 10 are kept without a write, while 11 and -3 are both stored again as
        // 0.
        EXPECT_EQ(w.has("set", {{"key", "Pin_Level"}}), c.stored_after != (c.stored ? *c.stored : 0));
    }
}

TEST(PuzzleChoice, WinningTheEleventhPuzzleLeadsBackToTheFirst) {
    World w;
    by::store::current().set_int("Pin_Level", 10);
    Roots r = eleven_roots(w);
    w.frames(1);
    EXPECT_EQ(r.caption->text, "PUZZLE 11");
    EXPECT_TRUE(r.roots[10]->active_self());
    game::outcome::level_advance();
    // The win itself stores 11, which has no root. The wrap to 0 comes with the move to the next
    // puzzle.
    EXPECT_EQ(by::store::current().get_int("Pin_Level"), 11);
    r.manager->MoveToNextPuzzle();
    EXPECT_EQ(by::store::current().get_int("Pin_Level"), 0);
    EXPECT_EQ(r.caption->text, "PUZZLE 1");
    EXPECT_TRUE(r.roots[0]->active_self());
    EXPECT_FALSE(r.roots[10]->active_self());
}

TEST(PuzzleChoice, ACounterWithNoRootShowsNoPuzzle) {
    World w;
    by::store::current().set_int("Pin_Level", 7);
    Roots r = eleven_roots(w);
    // Leaves roots 0 to 4 in the list while the counter is 7. The caption still reads PUZZLE 8, so
    // the wrap does not follow the length of the list, which would have led back to PUZZLE 1. Root
    // 3, built active, is among those left and must still be turned off.
    r.manager->Pin_Levels.resize(5);
    w.frames(1);
    EXPECT_EQ(r.caption->text, "PUZZLE 8");
    for (SceneObject* root : r.roots)
        EXPECT_FALSE(root->active_self());
}

// A pin with a sprite to press, as in a puzzle.
Pin_Controller* make_pin(World& w, const std::string& kind, Pin_Controller::Direction_Enum dir, float speed,
                         float rotation = 0) {
    SceneObject* pin = w.engine().create_object("Pin");
    pin->local_rotation = rotation;
    auto* p = pin->add<Pin_Controller>();
    p->Pin_Name = kind;
    p->myDropDown = dir;
    p->Speed = speed;
    return p;
}

// Gives the distance moved in the second after the press. One frame runs first, so the pin has
// been through a frame before its start is measured and it is pressed.
Vec3 after_one_second(World& w, Pin_Controller* pin) {
    w.frames(1);
    const Vec3 start = pin->object().position();
    pin->on_press();
    w.seconds(1.0);
    const Vec3 end = pin->object().position();
    return {end.x - start.x, end.y - start.y, 0};
}

TEST(Pins, APulledPinSlidesAlongItsOwnAxesForEver) {
    using D = Pin_Controller::Direction_Enum;
    struct Case {
        D dir;
        float rotation;
        float dx, dy;
    };
    // Directions turn with the pin: Right on a pin rotated by 90 degrees moves it up, and so does
    // Down at 180. Specific at speed 2 gives (2, 1), half as much up as across.
    for (const Case& c : {Case{D::Specific, 0, 2, 1}, Case{D::Left, 0, -2, 0}, Case{D::Up, 0, 0, 2},
                          Case{D::Right, 90, 0, 2}, Case{D::Down, 180, 0, 2}}) {
        SCOPED_TRACE(static_cast<int>(c.dir) * 1000 + c.rotation);
        World w;
        Pin_Controller* pin = make_pin(w, "Pull", c.dir, 2, c.rotation);
        const Vec3 moved = after_one_second(w, pin);
        // At speed 2 a margin of 0.05 is 25 ms of travel, which forgives a small timing difference
        // but not a wrong axis or speed.
        EXPECT_NEAR(moved.x, c.dx, 0.05);
        EXPECT_NEAR(moved.y, c.dy, 0.05);
        EXPECT_TRUE(pin->Move_State);
        EXPECT_TRUE(w.has("audio", {{"op", "one_shot"}, {"clip", "Sounds/pin_pull"}}));
    }
}

TEST(Pins, ADestroyPinLeavesDustWhereItWasAndAnyOtherKindOnlySounds) {
    World w;
    SceneObject* holder = w.engine().create_object("Cameras");
    // The dust's template is set on a Pull_Controller that sits on an object of its own, not on
    // the pin.
    holder->add<game::Pull_Controller>()->Destory_Dust.resource = "Templates/Puzzles/Dust";
    Pin_Controller* destroy = make_pin(w, "Destroy", Pin_Controller::Direction_Enum::Left, 3);
    // Away from the origin, so dust left at a default position would fail the checks below.
    destroy->object().local_position = {1.5f, -2, 0};
    Pin_Controller* other = make_pin(w, "Stuck", Pin_Controller::Direction_Enum::Left, 3);
    // The pin's object is destroyed during the test, so its end is read through a handle, which
    // turns false, and not through the raw pointer.
    Handle<SceneObject> gone(&destroy->object());
    w.frames(1);
    destroy->on_press();
    other->on_press();
    w.frames(2);
    EXPECT_FALSE(gone);
    SceneObject* dust = w.engine().find("Dust(Clone)");
    ASSERT_NE(dust, nullptr);
    EXPECT_FLOAT_EQ(dust->position().x, 1.5f);
    EXPECT_FLOAT_EQ(dust->position().y, -2);
    // It has a speed and a direction too, so staying at 0 shows that its kind alone keeps it
    // still.
    EXPECT_EQ(other->object().position().x, 0);
    int one_shots = 0;
    for (const Event& e : w.events("audio"))
        one_shots += e["op"] == "one_shot" ? 1 : 0;
    EXPECT_EQ(one_shots, 2);
}

TEST(Characters, WalkToTheirOwnLeftOneUnitASecondWhateverTheirMirroring) {
    struct Case {
        float rotation;
        float scale_x; // a mirrored sprite
        float dx, dy;
    };
    // Left turns with the rotation: (-1, 0) becomes (1, 0) at 180 degrees and (0, -1) at 90. A
    // negative x scale changes only the look, so the first two cases expect the same walk.
    for (const Case& c : {Case{0, 1, -1, 0}, Case{0, -1, -1, 0}, Case{180, 1, 1, 0}, Case{90, -1, 0, -1}}) {
        SCOPED_TRACE(c.rotation * 10 + c.scale_x);
        World w;
        SceneObject* b = w.engine().create_object("Boran");
        b->local_rotation = c.rotation;
        b->local_scale = {c.scale_x, 1, 1};
        // Set by hand on both characters, so they walk without any contact with the ground.
        b->add<game::Boran_Pin>()->Move_State = true;
        SceneObject* y = w.engine().create_object("Yelli");
        y->local_rotation = c.rotation;
        y->local_scale = {c.scale_x, 1, 1};
        y->add<game::Yelli_Pin>()->Move_State = true;
        w.seconds(1.0);
        for (SceneObject* o : {b, y}) {
            EXPECT_NEAR(o->position().x, c.dx, 0.05) << o->name;
            EXPECT_NEAR(o->position().y, c.dy, 0.05) << o->name;
        }
    }
}

TEST(Characters, YelliStartsWalkingOnlyAtHerFirstLandingOnTheGround) {
    World w;
    SceneObject* ground = w.engine().create_object("Ground");
    ground->tag = "Plane";
    SceneObject* y = w.engine().create_object("Yelli");
    auto* yelli = y->add<game::Yelli_Pin>();
    w.frames(1);
    Contact landing;
    landing.other = ground;
    yelli->on_collision_begin(landing);
    EXPECT_TRUE(yelli->Move_State);
    // The second contact is with the same ground. If each landing started the walk, it would turn
    // this back to true.
    yelli->Move_State = false; // stopped, by a wall or an editor's hand
    yelli->on_collision_begin(landing);
    EXPECT_FALSE(yelli->Move_State);
}

} // namespace
} // namespace by::test
