// The user interface: layout, drawing of images and groups, texts, buttons and their bindings.
#include "render/fixture.h"

#include "platform/core/scene_file.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace by {
namespace {
using test::World;

// Owns the surface and frees it at the end of the scope, so a surface belongs to one Shot only.
struct Shot {
    SDL_Surface* s;
    explicit Shot(SDL_Surface* surface) : s(surface) {}
    ~Shot() { SDL_FreeSurface(s); }
    // Lets a Shot be passed straight to the pixel helpers; the surface stays owned by the Shot.
    operator SDL_Surface*() const { return s; }
};

// Anchors are fractions of the parent's box with y pointing up, so {0, 1} is its top left corner.
// Along a stretched axis the size is added to the anchored span: -100 leaves the element 50 short
// on either side.
SceneObject* element(World& w, const std::string& name, SceneObject* parent, Vec2 amin, Vec2 amax, Vec2 pivot,
                     Vec2 size, Vec2 pos = {}) {
    SceneObject* o = w.engine.create_object(name, parent);
    auto* r = o->add<ui::UIRect>();
    r->anchor_min = amin;
    r->anchor_max = amax;
    r->pivot = pivot;
    r->size = size;
    // With a rect on the object, the local position is the offset of the pivot from the anchor, in
    // reference pixels.
    o->local_position = {pos.x, pos.y, 0};
    return o;
}

// The reference fits the screen and the canvas spans all of it: an element pinned to a corner or an
// edge sits on that edge of a taller or wider screen, a stretched one fills it.
TEST(Layout, AnchorsPivotsAndScaleOnEveryScreenShape) {
    struct Case {
        render::Size output;
        float scale; // reference pixels to screen pixels
    };
    // The smaller ratio wins: 540x1920 is held by its width, 540 / 1080 = 0.5, and 1080x1080 by
    // its height, 1080 / 1920 = 0.5625.
    for (Case c : {Case{{1080, 1920}, 1}, Case{{540, 1920}, 0.5f}, Case{{1080, 1080}, 0.5625f},
                   Case{{1080, 2520}, 1}, Case{{1536, 2048}, 1.0667f}}) {
        World w(c.output);
        SceneObject* canvas = w.engine.create_object("Canvas");
        canvas->add<ui::Canvas>();
        SceneObject* corner = element(w, "Corner", canvas, {0, 1}, {0, 1}, {0, 1}, {200, 100}, {10, -20});
        SceneObject* stretch = element(w, "Stretch", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -100});
        SceneObject* bottom =
            element(w, "Bottom", stretch, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {100, 40}, {0, 30});
        bottom->local_scale = {2, 2, 1};
        const float sw = static_cast<float>(c.output.w), sh = static_cast<float>(c.output.h);
        auto expect = [&](SceneObject* o, Vec2 want) {
            const auto got = ui::screen_center(*o);
            // A failed ASSERT leaves only this lambda, so the test goes on with the next element.
            ASSERT_TRUE(got) << o->name;
            EXPECT_NEAR(got->x, want.x, 0.05) << o->name << " at " << c.output.w << "x" << c.output.h;
            EXPECT_NEAR(got->y, want.y, 0.05) << o->name << " at " << c.output.w << "x" << c.output.h;
        };
        // Worked out again at full precision, because the table's 1.0667 is rounded; the check
        // below ties the two together.
        const float s = std::min(sw / 1080, sh / 1920);
        ASSERT_NEAR(s, c.scale, 1e-3);
        // The top left corner lies 10 right and 20 down, and half of 200x100 is added: 110 and 70.
        expect(corner, {110 * s, 70 * s});
        expect(stretch, {sw / 2, sh / 2});
        // Pinned 30 px above the bottom of Stretch (50 px in from the screen's), grown twice about its
        // pivot on that edge.
        expect(bottom, {sw / 2, sh - (50 + 30 + 40) * s});
        const auto box = ui::screen_box(*stretch);
        ASSERT_TRUE(box);
        EXPECT_NEAR(box->rect.x0, 50 * s, 0.05);
        // Screen boxes have y pointing down, so y1 is the lower edge.
        EXPECT_NEAR(box->rect.y1, sh - 50 * s, 0.05);
        bottom->set_active(false);
        // An inactive element has no place on the screen, and neither has an object without a
        // rect.
        EXPECT_FALSE(ui::screen_center(*bottom));
        EXPECT_FALSE(ui::screen_center(*w.engine.create_object("World")));
    }
}

// A notch and a home bar: the reference fits what they leave, an edge anchor sits on the safe edge, a
// backdrop still covers the whole screen and a panel inside it again keeps to the safe part; presses
// land where the elements are drawn.
TEST(Layout, SafeAreaKeepsAnchorsClearAndBackdropsFull) {
    struct Case {
        render::Size output;
        ui::Insets insets;
        ui::Insets used; // after reducing insets that leave less than half the screen
    };
    // In the last row 1500 and 500 take 2000 of 1920 pixels. They shrink in proportion until half
    // the height is left, 960 in all, which gives 720 and 240.
    for (Case c : {Case{{1080, 2340}, {132, 0, 90, 0}, {132, 0, 90, 0}},
                   Case{{1080, 1920}, {80, 40, 60, 20}, {80, 40, 60, 20}},
                   Case{{1080, 1920}, {1500, 0, 500, 0}, {720, 0, 240, 0}}}) {
        World w(c.output);
        ui::set_safe_area(c.insets);
        SceneObject* canvas = w.engine.create_object("Canvas");
        canvas->add<ui::Canvas>();
        SceneObject* backdrop = element(w, "Backdrop", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
        SceneObject* bar = element(w, "Bar", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, 100});
        // Hangs on the full-screen backdrop and not on the canvas, yet its anchor has to stop at
        // the safe edge.
        SceneObject* corner = element(w, "Corner", backdrop, {1, 0}, {1, 0}, {1, 0}, {100, 100});
        corner->add<ui::Button>();
        const float sw = static_cast<float>(c.output.w), sh = static_cast<float>(c.output.h);
        const ui::Insets u = c.used;
        // The reference is fitted into what the insets leave. In the second row that is 1020x1780,
        // so the height decides: 1780 / 1920 is about 0.927.
        const float s = std::min((sw - u.left - u.right) / 1080, (sh - u.top - u.bottom) / 1920);
        const std::string where = std::to_string(c.output.w) + "x" + std::to_string(c.output.h);
        // Gives an empty rect when there is no box, so a missing element is reported and the
        // remaining checks still run.
        auto box = [&](SceneObject* o) {
            auto b = ui::screen_box(*o);
            EXPECT_TRUE(b) << o->name;
            return b ? b->rect : render::Rect{};
        };
        const auto full = box(backdrop);
        EXPECT_NEAR(full.x0, 0, 0.05) << where;
        EXPECT_NEAR(full.y0, 0, 0.05) << where;
        EXPECT_NEAR(full.x1, sw, 0.05) << where;
        EXPECT_NEAR(full.y1, sh, 0.05) << where;
        const auto top = box(bar);
        EXPECT_NEAR(top.y0, u.top, 0.05) << where;
        EXPECT_NEAR(top.y1, u.top + 100 * s, 0.05) << where;
        EXPECT_NEAR(top.x0, u.left, 0.05) << where;
        EXPECT_NEAR(top.x1, sw - u.right, 0.05) << where;
        const auto low = box(corner);
        EXPECT_NEAR(low.x1, sw - u.right, 0.05) << where;
        EXPECT_NEAR(low.y1, sh - u.bottom, 0.05) << where;
        // One point lies just inside the drawn corner and the next just past it, so presses and
        // drawing have to agree on the same edge.
        EXPECT_EQ(ui::hit_test({low.x1 - 5, low.y1 - 5}).element, corner) << where;
        EXPECT_NE(ui::hit_test({low.x1 + 2, low.y1 + 2}).element, corner) << where;
    }
    // The safe area is not part of World and would carry over into later tests.
    ui::set_safe_area({});
}

TEST(Text, SetTextTracesEachChangeOnce) {
    World w;
    SceneObject* canvas = w.engine.create_object("Canvas");
    canvas->add<ui::Canvas>();
    auto* t = w.engine.create_object("Label", canvas)->add<ui::Text>();
    // Drops what building the scene has traced, so only the calls below are counted.
    w.traced.clear();
    t->set_text("PUZZLE 1");
    // The same text again must add no line to the trace.
    t->set_text("PUZZLE 1");
    t->set_text("PUZZLE 2");
    ASSERT_EQ(w.traced.size(), 2u);
    EXPECT_NE(w.traced[0].find(R"("ev":"text","path":"/Canvas/Label","text":"PUZZLE 1")"), std::string::npos)
        << w.traced[0];
    nlohmann::ordered_json dump;
    t->describe_state(dump);
    EXPECT_EQ(dump["text"], "PUZZLE 2");
}

TEST(Buttons, BindingsRunInOrderWithTheirArgumentsAndBadOnesAreReported) {
    World w;
    SceneObject* target = w.engine.create_object("Target");
    auto* probe = target->add<test::PressProbe>();
    SceneObject* other = w.engine.create_object("Other");
    auto* b = w.engine.create_object("Button")->add<ui::Button>();
    // Each entry names an object, a component on it, a method and an argument. Two cannot run:
    // Target has no Sprite, and Add takes no text. The name Object reaches the object itself, and
    // the whole number for Scale arrives as a float.
    b->on_click = {{target, "PressProbe", "Name", {std::string("Boran")}},
                   {target, "PressProbe", "Add", {3}},
                   {target, "PressProbe", "Scale", {2}},
                   {target, "Sprite", "set_picture", {}},
                   {target, "PressProbe", "Flag", {true}},
                   {target, "PressProbe", "Add", {std::string("x")}},
                   {other, "Object", "set_active", {false}},
                   {target, "PressProbe", "Click", {}}};
    ui::run_bindings(*b);
    // Click stands last in the list, so its presence shows that a failed binding is reported and
    // skipped without stopping the ones after it.
    EXPECT_EQ(probe->calls,
              (std::vector<std::string>{"Name Boran", "Add 3", "Scale 2.000000", "Flag true", "Click"}));
    EXPECT_FALSE(other->active_self());
    ASSERT_EQ(w.errors.size(), 2u);
    EXPECT_NE(w.errors[0].find("/Target has no Sprite"), std::string::npos) << w.errors[0];
    EXPECT_NE(w.errors[1].find("cannot take \"x\""), std::string::npos) << w.errors[1];
}

TEST(Buttons, SceneFilesNameTheirBindingsAndABadArgumentIsPlaced) {
    World w;
    w.load("Presses");
    auto* b = w.at("/Canvas/Group/Ok").get<ui::Button>();
    ASSERT_EQ(b->on_click.size(), 2u);
    // The target read from the file is the live object of the loaded scene.
    EXPECT_EQ(b->on_click[1].target.get(), &w.at("/Crate"));
    EXPECT_EQ(std::get<int>(b->on_click[1].arg.value), 5);
    try {
        content::read_scene(content::scene_file("BadBinding"));
        FAIL() << "a list is no argument";
    } catch (const ContentFileError& e) {
        // The message has to give both the file with its line and the path of the value inside the
        // JSON.
        EXPECT_NE(std::string(e.what()).find("BadBinding.json:6:"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("/onClick/0/arg"), std::string::npos) << e.what();
    }
}

TEST(Buttons, LooksFollowPressAndInteractability) {
    World w;
    w.load("Presses");
    auto* b = w.at("/Canvas/Group/Ok").get<ui::Button>();
    EXPECT_EQ(b->tint(), b->normal_color);
    b->set_pressed(true);
    EXPECT_EQ(b->tint(), b->pressed_color);
    // The button is still pressed here, so the disabled look has to win over the pressed one.
    w.at("/Canvas/Group").get<ui::CanvasGroup>()->interactable = false;
    EXPECT_FALSE(ui::is_interactable(*b));
    EXPECT_EQ(b->tint(), b->disabled_color);
    w.at("/Canvas/Group").get<ui::CanvasGroup>()->interactable = true;
    // The group allows presses again; now the button's own flag alone must give the same look.
    b->interactable = false;
    EXPECT_EQ(b->tint(), b->disabled_color);
    b->interactable = true;
    // A disabled component takes no presses even though its flag and its group both allow them.
    b->set_enabled(false);
    EXPECT_FALSE(ui::is_interactable(*b));
}

TEST(Images, FillDirectionsCoverTheRightPartAndGroupsFadeThem) {
    struct Case {
        const char* name;
        ui::FillDirection dir;
        bool reverse;
        float amount;
        bool tl, tr, bl, br; // which quadrant centres are covered
    };
    // Centres lie at a quarter and three quarters of each side, so a fill of 0.3 or 0.4 covers one
    // row or column and misses the other. Radial fills start at the top and go clockwise, in
    // reverse the other way round. Without a direction the amount is ignored.
    const Case cases[] = {
        {"none", ui::FillDirection::none, false, 0.1f, true, true, true, true},
        {"left quarter", ui::FillDirection::horizontal, false, 0.3f, true, false, true, false},
        {"right quarter", ui::FillDirection::horizontal, true, 0.3f, false, true, false, true},
        {"bottom", ui::FillDirection::vertical, false, 0.4f, false, false, true, true},
        {"top", ui::FillDirection::vertical, true, 0.4f, true, true, false, false},
        {"radial quarter", ui::FillDirection::radial, false, 0.25f, false, true, false, false},
        {"radial three quarters", ui::FillDirection::radial, false, 0.75f, false, true, true, true},
        {"radial back", ui::FillDirection::radial, true, 0.25f, true, false, false, false},
        {"empty", ui::FillDirection::horizontal, false, 0.0f, false, false, false, false},
    };
    for (const Case& c : cases) {
        // A tenth of the reference size, which puts the quadrant centres at x 27 and 81 and y 48
        // and 144.
        World w({108, 192});
        SceneObject* canvas = w.engine.create_object("Canvas");
        canvas->add<ui::Canvas>();
        SceneObject* o = element(w, "Fill", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
        auto* img = o->add<ui::Image>();
        // The first letter of the name picks the picture: the radial rows and "right quarter" use
        // the square, so renaming a row can change what it draws.
        img->picture = c.name[0] == 'r' ? "pictures/square" : "";
        img->color = {1, 1, 0, 1};
        img->fill_direction = c.dir;
        img->fill_reverse = c.reverse;
        img->fill_amount = c.amount;
        Shot s(w.shot());
        // The image is drawn with full red, so a strong red marks a pixel it covers.
        auto covered = [&](int x, int y) { return test::red(test::pixel(s, x, y)) > 200; };
        EXPECT_EQ(covered(27, 48), c.tl) << c.name << " top left";
        EXPECT_EQ(covered(81, 48), c.tr) << c.name << " top right";
        EXPECT_EQ(covered(27, 144), c.bl) << c.name << " bottom left";
        EXPECT_EQ(covered(81, 144), c.br) << c.name << " bottom right";
    }
    World w({108, 192});
    SceneObject* canvas = w.engine.create_object("Canvas");
    canvas->add<ui::Canvas>();
    canvas->add<ui::CanvasGroup>()->alpha = 0.5f;
    element(w, "Plain", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0})->add<ui::Image>();
    Shot s(w.shot());
    // Half of 255 is 127.5, so this value shows that the group's alpha reached the image below it;
    // the tolerance leaves room for rounding.
    EXPECT_NEAR(test::red(test::pixel(s, 50, 50)), 128, 2);
}

TEST(Dumps, ShowWhatScenarioChecksRead) {
    World w;
    w.load("Fixture");
    nlohmann::ordered_json img, sprite, cam;
    w.at("/Canvas/BarBack/BarFill").get<ui::Image>()->describe_state(img);
    w.at("/Red").get<render::Sprite>()->describe_state(sprite);
    w.at("/MainCamera").get<render::Camera>()->describe_state(cam);
    EXPECT_FLOAT_EQ(img["fill"].get<float>(), 0.4f);
    EXPECT_EQ(img["color"].size(), 4u);
    // The byte 0xe0 is 224, so the dump shows 224 / 255, about 0.878: colours are dumped as
    // fractions and not as bytes.
    EXPECT_NEAR(sprite["color"][0].get<float>(), 0xe0 / 255.0, 1e-6);
    EXPECT_EQ(sprite["color"][3].get<float>(), 1.0f);
    EXPECT_EQ(cam["size"].get<float>(), 4.0f);
}

} // namespace
} // namespace by
