// The window backend under a display (ctest runs it under xvfb-run): its window, and window events
// reaching input in screen pixels through the letterbox.
#include "platform/input/input.h"
#include "platform/render/pictures.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "render/fixture.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace by {
namespace {

struct Window : ::testing::Test {
    test::World w{{270, 480}};
    std::unique_ptr<render::Renderer> renderer;
    input::InputSystem system;
    void SetUp() override {
        try {
            renderer = std::make_unique<render::Renderer>(
                render::RendererOptions{render::BackendKind::window, {270, 480}, {135, 240}});
        } catch (const render::BackendError& e) {
            GTEST_SKIP() << e.what();
        }
        // The virtual screen's own pointer moves over the window too; only pushed events count here.
        SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
        input::reset();
        w.engine.add_system(&system);
    }
    void TearDown() override { w.engine.remove_system(&system); }
    void push_mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(renderer->window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
};

TEST_F(Window, IsTitledResizableAndLetterboxesTheScreen) {
    EXPECT_STREQ(SDL_GetWindowTitle(renderer->window()), "Boran & Yelli");
    EXPECT_TRUE(SDL_GetWindowFlags(renderer->window()) & SDL_WINDOW_RESIZABLE);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(renderer->window(), &ww, &wh);
    EXPECT_EQ(ww, 135);
    EXPECT_EQ(wh, 240);
    const Vec2 s = renderer->window_to_screen({50, 60});
    EXPECT_NEAR(s.x, 100, 0.01);
    EXPECT_NEAR(s.y, 120, 0.01);
    const Vec2 back = renderer->screen_to_window(s);
    EXPECT_NEAR(back.x, 50, 0.01);
    EXPECT_NEAR(back.y, 60, 0.01);
    w.load("Fixture");
    renderer->draw(); // one presented frame; what it shows is checked from outside by the Xvfb check
}

// A phone's back button is Escape to the game; losing the focus sends the game to the background.
TEST_F(Window, BackButtonAndFocusReachTheGame) {
    // The window's own events of its showing go first.
    input::pump_window(*renderer);
    w.frames(1);
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&back);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    input::pump_window(*renderer);
    EXPECT_TRUE(input::in_background());
    w.frames(1);
    EXPECT_TRUE(input::key_went_down("escape"));
    EXPECT_TRUE(input::went_to_background());

    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&focus);
    input::pump_window(*renderer);
    w.frames(1);
    EXPECT_FALSE(input::in_background());
    EXPECT_TRUE(input::came_to_foreground());
}

TEST_F(Window, EventsReachInputInScreenPixels) {
    push_mouse(SDL_MOUSEBUTTONDOWN, 50, 60);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&key);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 2;
    wheel.wheel.y = 2;
    SDL_PushEvent(&wheel);
    EXPECT_FALSE(input::pump_window(*renderer));
    w.frames(1);
    EXPECT_TRUE(input::pointer_went_down());
    EXPECT_NEAR(input::pointer_position().x, 100, 0.01);
    EXPECT_NEAR(input::pointer_position().y, 120, 0.01);
    EXPECT_TRUE(input::key_went_down("space"));
    EXPECT_FLOAT_EQ(input::axis("Mouse ScrollWheel"), 0.2f);

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 987654321;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    SDL_PushEvent(&finger);
    push_mouse(SDL_MOUSEBUTTONUP, 50, 60);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(input::pump_window(*renderer));
    w.frames(1);
    ASSERT_EQ(input::touches().size(), 1u);
    EXPECT_EQ(input::touches()[0].id, 0);
    EXPECT_NEAR(input::touches()[0].position.x, 135, 0.01);
    EXPECT_NEAR(input::touches()[0].position.y, 120, 0.01);
    EXPECT_TRUE(input::pointer_went_up());
}

// A screen about to show has its pictures made ahead at the size its camera will draw them, and the
// first frame that shows it takes that raster rather than making its own.
TEST_F(Window, PicturesOfAScreenAboutToShowAreMadeAheadAtTheSizeDrawn) {
    renderer->draw(); // the painter learns the letterboxed size it draws at
    SceneObject* next = w.engine.create_object("Next");
    SceneObject* cam = w.engine.create_object("NextCamera", next);
    cam->local_position = {0, 0, -10};
    cam->add<render::Camera>()->orthographic_size = 5;
    auto* sprite = w.engine.create_object("Square", next)->add<render::Sprite>();
    sprite->picture = "pictures/square";
    sprite->size = {6, 6};
    next->set_active(false);
    const render::Picture& square = render::pictures::get("pictures/square");
    auto ahead = [&] {
        std::vector<int> steps;
        for (int step = -8; step <= 6; ++step)
            if (render::pictures::prefetching(square, step)) steps.push_back(step);
        return steps;
    };
    render::prefetch(*next);
    const std::vector<int> steps = ahead();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NE(steps[0], 0); // drawn at 144 of its 100 pixels
    next->set_active(true);
    renderer->draw();
    EXPECT_TRUE(ahead().empty());
    EXPECT_TRUE(renderer->painter()->has_texture(square, steps[0]));
    render::prefetch(*next); // already drawn: nothing to make
    EXPECT_TRUE(ahead().empty());
    // Left, then asked for again while its texture is still held: the texture stays for the screen's
    // return, past the time a texture not drawn is otherwise kept.
    next->set_active(false);
    for (int i = 0; i < 250; ++i)
        renderer->draw();
    ASSERT_TRUE(renderer->painter()->has_texture(square, steps[0]));
    render::prefetch(*next);
    EXPECT_TRUE(ahead().empty());
    for (int i = 0; i < 100; ++i)
        renderer->draw();
    EXPECT_TRUE(renderer->painter()->has_texture(square, steps[0])) << "held for the screen asked for";
    next->set_active(true);
    renderer->draw();
    EXPECT_TRUE(ahead().empty()) << "the screen's first frame had its texture";
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
}

// The same for the interface: an image of a panel about to open is made ahead at the size its canvas
// will draw it; one switched off itself, or scaled to nothing (a cloud before it grows), is not.
TEST_F(Window, ImagesOfAPanelAboutToOpenAreMadeAheadAtTheSizeDrawn) {
    renderer->draw();
    SceneObject* canvas = w.engine.create_object("Canvas");
    canvas->add<ui::Canvas>();
    SceneObject* panel = w.engine.create_object("Panel", canvas);
    auto image = [&](const char* name, SceneObject* parent, const char* picture, Vec2 size) {
        SceneObject* o = w.engine.create_object(name, parent);
        auto* rect = o->add<ui::UIRect>();
        rect->anchor_min = rect->anchor_max = {0.5f, 0.5f};
        rect->size = size;
        o->add<ui::Image>()->picture = picture;
        return o;
    };
    image("Square", panel, "pictures/square", {1600, 1600});
    image("Hidden", panel, "pictures/arrow", {600, 300})->set_active(false);
    SceneObject* cloud = w.engine.create_object("Cloud", panel);
    cloud->local_scale = {0, 0, 1};
    image("Puff", cloud, "pictures/bar", {600, 300});
    panel->set_active(false);
    namespace pictures = render::pictures;
    const render::Picture& square = pictures::get("pictures/square");
    auto ahead = [&](const render::Picture& p) {
        std::vector<int> steps;
        for (int step = -8; step <= 6; ++step)
            if (pictures::prefetching(p, step)) steps.push_back(step);
        return steps;
    };
    render::prefetch(*panel);
    const std::vector<int> steps = ahead(square);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], 2); // 1,600 reference pixels at 135 / 1,080: 200 of its 100, an octave up
    EXPECT_TRUE(ahead(pictures::get("pictures/arrow")).empty());
    EXPECT_TRUE(ahead(pictures::get("pictures/bar")).empty());
    panel->set_active(true);
    renderer->draw();
    EXPECT_TRUE(ahead(square).empty());
    EXPECT_TRUE(renderer->painter()->has_texture(square, steps[0]));
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
}

// A video's pictures reach the window's texture frame after frame (it keeps no CPU copy of them), and a
// picture already shown is not uploaded again.
TEST_F(Window, AVideoShowsEachNewPictureInTheWindow) {
    render::Painter& painter = *renderer->painter();
    const int side = 16;
    std::vector<std::uint8_t> y(side * side), u(side * side / 4), v(side * side / 4);
    const int pitches[3] = {side, side / 2, side / 2};
    auto show = [&](std::uint8_t luma, std::uint64_t serial) {
        std::fill(y.begin(), y.end(), luma);
        std::fill(u.begin(), u.end(), std::uint8_t{128});
        std::fill(v.begin(), v.end(), std::uint8_t{128});
        const std::uint8_t* planes[3] = {y.data(), u.data(), v.data()};
        painter.begin_frame();
        painter.clear({0, 0, 0, 1});
        painter.draw_yuv420(&painter, planes, pitches, side, side, {0, 0, 40, 40}, 1, serial);
        Uint32 px = 0;
        const SDL_Rect at{20, 20, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(painter.sdl(), &at, SDL_PIXELFORMAT_ARGB8888, &px, 4), 0)
            << SDL_GetError();
        SDL_RenderPresent(painter.sdl());
        return static_cast<int>(px >> 8 & 0xFF);
    };
    EXPECT_GT(show(235, 1), 240);
    EXPECT_LT(show(16, 2), 10);
    EXPECT_LT(show(235, 2), 10); // the same picture number: the texture already holds it
    EXPECT_EQ(painter.stream_textures(), 1u);
}

} // namespace
} // namespace by
