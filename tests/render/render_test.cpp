// Drawing: golden pictures of the fixture scene, cameras, pictures and the hooks other modules draw by.
#include "fixture.h"
#include "golden.h"

#include "platform/core/resources.h"
#include "platform/render/painter.h"
#include "platform/render/pictures.h"
#include "platform/render/raster_jobs.h"
#include "platform/render/renderer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace by {
namespace {
using test::World;

// Frees a surface at the end of a scope.
struct Shot {
    SDL_Surface* s;
    explicit Shot(SDL_Surface* surface) : s(surface) {}
    ~Shot() { SDL_FreeSurface(s); }
    operator SDL_Surface*() const { return s; }
};

constexpr float px =
    1.0f / 60.0f; // one screen pixel in world units: the fixture camera shows 8 units in 480 px

TEST(Golden, FixtureSceneMatches) {
    World w;
    w.load("Fixture");
    Shot shot(w.shot());
    std::string message;
    EXPECT_TRUE(test::matches_golden(shot, "fixture", message)) << message;
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
}

// The tolerance must still see an element that moved by 4 pixels or went missing.
TEST(Golden, ComparisonFailsWhenAnElementMovesOrGoesMissing) {
    const std::vector<std::pair<std::string, std::function<void(World&)>>> faults = {
        {"red sprite 4 px right", [](World& w) { w.at("/Red").local_position.x += 4 * px; }},
        {"rotated sprite 4 px down", [](World& w) { w.at("/Rotated").local_position.y -= 4 * px; }},
        {"rotated sprite not rotated", [](World& w) { w.at("/Rotated").local_rotation = 0; }},
        {"flipped sprite not flipped",
         [](World& w) { w.at("/Flipped").get<render::Sprite>()->flip_x = false; }},
        {"tile missing", [](World& w) { w.at("/Tile").set_active(false); }},
        {"material colour lost",
         [](World& w) {
             w.at("/Tinted").get<render::Sprite>()->material_color = {1, 1, 1, 1};
         }},
        {"title 4 px down", [](World& w) { w.at("/Canvas/Title").local_position.y -= 16; }},
        {"caption missing", [](World& w) { w.at("/Canvas/Caption").set_active(false); }},
        {"bar filled to 50 %",
         [](World& w) { w.at("/Canvas/BarBack/BarFill").get<ui::Image>()->fill_amount = 0.5f; }},
        {"camera 4 px left", [](World& w) { w.at("/MainCamera").local_position.x += 4 * px; }},
        {"camera zoom 4 %",
         [](World& w) { w.at("/MainCamera").get<render::Camera>()->orthographic_size = 4.16f; }},
    };
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> golden(
        test::load_png(std::string(BY_FIXTURES) + "/render/golden/fixture.png"), SDL_FreeSurface);
    ASSERT_TRUE(golden);
    for (const auto& [name, fault] : faults) {
        World w;
        w.load("Fixture");
        fault(w);
        Shot shot(w.shot());
        const test::Diff d = test::compare(shot, golden.get(), test::Tolerance{}.channel_threshold);
        EXPECT_FALSE(test::within(d, {})) << name << ": only " << d.differing << " pixels differ";
    }
}

TEST(Cameras, ScreenToWorldAndBackAtSeveralOutputSizes) {
    for (render::Size size :
         {render::Size{270, 480}, {1080, 1920}, {720, 1280}, {1000, 1000}, {1920, 1080}}) {
        for (bool ortho : {true, false}) {
            World w(size);
            SceneObject* o = w.engine.create_object("Cam");
            o->local_position = {3, -2, -8};
            auto* cam = o->add<render::Camera>();
            cam->orthographic = ortho;
            cam->orthographic_size = 6;
            cam->field_of_view = 40;
            for (Vec2 p : {Vec2{0, 0}, Vec2{size.w * 0.5f, size.h * 0.5f}, Vec2{17, size.h - 3.0f}}) {
                const Vec3 world = cam->screen_to_world(p);
                EXPECT_EQ(world.z, 0);
                const Vec2 back = cam->world_to_screen(world);
                EXPECT_NEAR(back.x, p.x, 1e-2) << size.w << "x" << size.h;
                EXPECT_NEAR(back.y, p.y, 1e-2) << size.w << "x" << size.h;
            }
            // The screen's centre is the camera's position; its top edge half the visible height above.
            const Vec3 centre = cam->screen_to_world({size.w * 0.5f, size.h * 0.5f});
            EXPECT_NEAR(centre.x, 3, 1e-4);
            EXPECT_NEAR(centre.y, -2, 1e-4);
            const float half = ortho ? 6.0f : 8.0f * std::tan(20.0f * deg_to_rad);
            EXPECT_NEAR(cam->screen_to_world({size.w * 0.5f, 0}).y, -2 + half, 1e-3);
            EXPECT_NEAR(cam->screen_to_world({0, size.h * 0.5f}).x, 3 - half * cam->aspect(), 1e-3);
            EXPECT_FLOAT_EQ(cam->aspect(), static_cast<float>(size.w) / size.h);
        }
    }
}

struct TwoCameras : ::testing::Test {
    World w{{100, 100}};
    render::Camera* low = nullptr;
    render::Camera* high = nullptr;
    void SetUp() override {
        SceneObject* a = w.engine.create_object("Low");
        a->local_position = {0, 0, -10};
        low = a->add<render::Camera>();
        low->background = {1, 0, 0, 1};
        SceneObject* b = w.engine.create_object("High");
        b->local_position = {100, 0, -10}; // looks elsewhere: only its own layer shows through it
        high = b->add<render::Camera>();
        high->depth = 1;
        high->clear = false;
        high->layers = {"Top"};
        auto* s1 = w.engine.create_object("Below")->add<render::Sprite>();
        s1->picture = "pictures/square";
        s1->size = {2, 2};
        s1->color = {0, 1, 0, 1};
        SceneObject* top = w.engine.create_object("Above");
        top->local_position = {100, 3, 0};
        auto* s2 = top->add<render::Sprite>();
        s2->picture = "pictures/square";
        s2->size = {2, 2};
        s2->color = {0, 0, 1, 1};
        s2->layer = "Top";
    }
};

TEST_F(TwoCameras, EachDrawsItsLayersInDepthOrderAndAnInactiveOneDrawsNothing) {
    {
        Shot s(w.shot());
        EXPECT_EQ(test::red(test::pixel(s, 2, 98)), 255);    // the low camera's background
        EXPECT_EQ(test::green(test::pixel(s, 50, 50)), 255); // its sprite, at the centre
        EXPECT_EQ(test::blue(test::pixel(s, 50, 20)), 255);  // the high camera's sprite, 3 units up
        EXPECT_EQ(test::red(test::pixel(s, 50, 20)), 0);
    }
    high->object().set_active(false);
    {
        Shot s(w.shot());
        EXPECT_EQ(test::red(test::pixel(s, 50, 20)), 255); // background there now
    }
    low->set_enabled(false);
    {
        Shot s(w.shot());
        EXPECT_EQ(test::pixel(s, 50, 50) & 0xFFFFFF, 0u); // no camera: black
    }
    EXPECT_EQ(render::main_camera(), nullptr);
}

TEST(Pictures, MissingOrBrokenPictureDrawsAPlaceholderAndReportsItOnce) {
    World w({100, 100});
    SceneObject* cam = w.engine.create_object("Cam");
    cam->local_position = {0, 0, -10};
    cam->add<render::Camera>()->background = {1, 1, 1, 1};
    for (const char* path : {"pictures/missing", "pictures/broken.svg", "pictures/broken"}) {
        auto* s = w.engine.create_object(path)->add<render::Sprite>();
        s->picture = path;
        s->size = {10, 10};
    }
    for (int i = 0; i < 3; ++i) {
        Shot s(w.shot());
        const unsigned c = test::pixel(s, 10, 10) & 0xFFFFFF;
        EXPECT_TRUE(c == 0xFF00FFu || c == 0x000000u) << std::hex << c;
    }
    ASSERT_EQ(w.errors.size(), 3u);
    EXPECT_NE(w.errors[0].find("\"pictures/missing\""), std::string::npos) << w.errors[0];
    EXPECT_NE(w.errors[1].find("content/pictures/broken.svg"), std::string::npos) << w.errors[1];
    EXPECT_NE(w.errors[2].find("content/pictures/broken.svg"), std::string::npos) << w.errors[2];
}

// The PNG reader trusts chunk lengths (a 111-byte file once kept it busy for minutes), and the general
// loader would hand a ".png" that is some other format to that format's reader.
TEST(Pictures, PngFilesThatCannotBeWholeAreRefusedBeforeDecoding) {
    World w;
    const auto root = resources::root();
    const auto dir = std::filesystem::temp_directory_path() / ("by_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    resources::set_root(dir);
    const std::string signature = "\x89PNG\r\n\x1a\n";
    const std::string header = std::string("\0\0\0\x0dIHDR\0\0\0\x06\0\0\0\x08\x08\x06\0\0\0", 21) + "CRC!";
    const std::vector<std::pair<std::string, std::string>> table = {
        {signature + header + std::string("\x7f\xff\xff\xf0pHYs", 8) + "short",
         "its chunk at byte 33 runs past the end"},
        {signature + header, "it ends before its last chunk"},
        {"P6\n60000 60000\n255\n", "it is not a PNG file"},
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string name = "bad" + std::to_string(i);
        std::ofstream(dir / (name + ".png"), std::ios::binary) << table[i].first;
        const render::Picture& p = render::pictures::get(name);
        EXPECT_TRUE(p.placeholder) << name;
        ASSERT_EQ(w.errors.size(), i + 1);
        EXPECT_NE(w.errors[i].find("content/" + name + ".png: " + table[i].second), std::string::npos)
            << w.errors[i];
    }
    render::pictures::clear();
    resources::set_root(root);
    std::filesystem::remove_all(dir);
}

// A PNG is measured from its header and read when first drawn: measuring (a sprite's size, a layout)
// decodes nothing. A file whose pixels turn out unreadable is reported then, once, and drawn as the
// checker at the size its header gave.
TEST(Pictures, PngIsMeasuredFromItsHeaderAndReadWhenFirstDrawn) {
    World w;
    const auto root = resources::root();
    const auto dir = std::filesystem::temp_directory_path() / ("by_pngh_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ifstream in(std::string(BY_FIXTURES) + "/render/pictures/tile.png", std::ios::binary);
    const std::string tile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(tile.size(), 60u);
    std::string scrambled = tile;
    for (std::size_t i = 41; i < 60; ++i) // inside the picture data, lengths and header left whole
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5a);
    std::ofstream(dir / "good.png", std::ios::binary) << tile;
    std::ofstream(dir / "scrambled.png", std::ios::binary) << scrambled;
    resources::set_root(dir);
    const std::size_t held = render::pictures::pixel_bytes();
    const render::Picture& good = render::pictures::get("good");
    const render::Picture& bad = render::pictures::get("scrambled");
    for (const render::Picture* p : {&good, &bad}) {
        EXPECT_EQ(p->width, 32);
        EXPECT_EQ(p->height, 32);
        EXPECT_FALSE(p->placeholder);
    }
    EXPECT_EQ(render::pictures::pixel_bytes(), held) << "measuring read the pixels";
    EXPECT_TRUE(w.errors.empty());
    SDL_Surface* s = render::pictures::raster(good, 0);
    EXPECT_EQ(s->w, 32);
    EXPECT_EQ(s->h, 32);
    EXPECT_EQ(render::pictures::pixel_bytes(), held + 32 * 32 * 4);
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(render::pictures::raster(bad, 0), nullptr);
    ASSERT_EQ(w.errors.size(), 1u);
    EXPECT_NE(w.errors[0].find("content/scrambled.png"), std::string::npos) << w.errors[0];
    render::pictures::clear();
    resources::set_root(root);
    std::filesystem::remove_all(dir);
}

TEST(Pictures, SvgIsRasterisedNearTheSizeItIsDrawnAt) {
    World w;
    const render::Picture& svg = render::pictures::get("pictures/square");
    EXPECT_EQ(svg.width, 100);
    EXPECT_EQ(render::pictures::surface_for(svg, 100, 100)->w, 100);
    EXPECT_EQ(render::pictures::surface_for(svg, 350, 350)->w, 400);
    EXPECT_EQ(render::pictures::surface_for(svg, 30, 30)->w, 50);
    // the window's painter: half octaves, so a picture drawn at 62 % is not kept at its full size
    auto half = [&](float px) {
        return render::pictures::raster(svg, render::pictures::scale_step(svg, px, px, true))->w;
    };
    EXPECT_EQ(half(62), 71);
    EXPECT_EQ(half(100), 100);
    EXPECT_EQ(half(130), 141);
    EXPECT_EQ(half(350), 400);
    EXPECT_EQ(half(20), 25);
    const render::Picture& png = render::pictures::get("pictures/tile");
    EXPECT_EQ(render::pictures::surface_for(png, 320, 320)->w, 32);
    EXPECT_TRUE(w.errors.empty());
}

// A picture's texture goes some seconds after its screen stops drawing it, and comes back when drawn.
TEST(Pictures, TexturesOfPicturesNoLongerDrawnAreReleased) {
    World w;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    {
        render::Painter painter(sdl, {64, 64});
        const render::Picture& tile = render::pictures::get("pictures/tile");
        const render::Picture& square = render::pictures::get("pictures/square");
        auto draw = [&](const render::Picture& p) {
            painter.draw_picture(p, render::Affine{}, {0, 0, 32, 32}, Color{1, 1, 1, 1});
        };
        painter.begin_frame();
        draw(tile);
        draw(square);
        EXPECT_EQ(painter.picture_textures(), 2u);
        for (int i = 0; i < 600; ++i) { // ten seconds: the tile stays on screen, the square has gone
            painter.begin_frame();
            draw(tile);
        }
        EXPECT_EQ(painter.picture_textures(), 1u);
        draw(square);
        EXPECT_EQ(painter.picture_textures(), 2u);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    EXPECT_TRUE(w.errors.empty());
}

// Textures of screens left for a second are kept up to a few MB, the least recently drawn going first:
// a backdrop-sized one goes, a small one stays for a screen gone back to.
TEST(Pictures, IdleTexturesBeyondAFewMegabytesGoFirstTheOldest) {
    World w;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    {
        render::Painter painter(sdl, {64, 64});
        const render::Picture& backdrop = render::pictures::get("pictures/backdrop");
        const render::Picture& arrow = render::pictures::get("pictures/arrow");
        const render::Picture& bar = render::pictures::get("pictures/bar");
        auto draw = [&](const render::Picture& p, float px) {
            painter.draw_picture(p, render::Affine{}, {0, 0, px, px}, Color{1, 1, 1, 1});
        };
        painter.begin_frame();
        draw(backdrop, 1500); // about 9 MB of texture
        painter.begin_frame();
        draw(arrow, 900); // a few MB, drawn later
        draw(bar, 32);
        EXPECT_EQ(painter.picture_textures(), 3u);
        for (int i = 0; i < 50; ++i)
            painter.begin_frame();
        EXPECT_EQ(painter.picture_textures(), 3u) << "not yet a second";
        for (int i = 0; i < 20; ++i)
            painter.begin_frame();
        EXPECT_EQ(painter.picture_textures(), 2u);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    EXPECT_TRUE(w.errors.empty());
}

// A video's texture goes with the frame after its player stops drawing it; a new player whose key is
// the old one's (a reused address) and whose first serial is the old last one still uploads its own
// picture.
TEST(Pictures, StreamTexturesGoOnceNotDrawn) {
    World w;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    {
        render::Painter painter(sdl, {8, 8});
        const std::uint8_t red[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        const std::uint8_t green[4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
        const int key = 0, other = 0;
        const render::Rect all{0, 0, 8, 8};
        painter.begin_frame();
        painter.draw_rgba(&key, red, 2, 2, all, 1, 7);
        painter.draw_rgba(&other, red, 2, 2, all, 1, 7);
        EXPECT_EQ(painter.stream_textures(), 2u);
        painter.begin_frame();
        painter.draw_rgba(&other, red, 2, 2, all, 1, 8);
        EXPECT_EQ(painter.stream_textures(), 2u) << "a texture drawn in the last frame stays";
        painter.begin_frame();
        painter.draw_rgba(&other, red, 2, 2, all, 1, 9);
        EXPECT_EQ(painter.stream_textures(), 1u);
        painter.draw_rgba(&key, green, 2, 2, all, 1, 7);
        SDL_RenderPresent(sdl);
        const unsigned c = test::pixel(target, 4, 4);
        EXPECT_EQ(test::green(c), 255);
        EXPECT_EQ(test::red(c), 0);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    EXPECT_TRUE(w.errors.empty());
}

// A text's measure is its longest line, whatever the alignment the last drawn text left on the shared
// font (a centred wrapped draw made later measures come back as wide as the wrap).
TEST(Text, MeasureIsTheLongestLineAfterAlignedDraws) {
    World w;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 600, 200, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    const render::Size before = render::measure_text("Play", true, 60, 560);
    ASSERT_GT(before.w, 0);
    EXPECT_LT(before.w, 300);
    {
        render::Painter painter(sdl, {600, 200});
        for (const render::HAlign align : {render::HAlign::center, render::HAlign::right}) {
            render::TextStyle style;
            style.size = 60;
            style.bold = true;
            style.wrap = true;
            style.h_align = align;
            painter.begin_frame();
            painter.draw_text("Play", style, render::Affine{}, {0, 0, 560, 100}, Color{1, 1, 1, 1});
            const render::Size after = render::measure_text("Play", true, 60, 560);
            EXPECT_EQ(after.w, before.w);
            EXPECT_EQ(after.h, before.h);
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    EXPECT_TRUE(w.errors.empty());
}

// One face serves every size of a weight: text drawn at a size is the same whatever size was drawn or
// measured before it.
TEST(Text, ASizeDrawsTheSameWhateverSizeCameBefore) {
    World w;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 300, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    auto drawn = [&](float size, bool bold) {
        render::Painter painter(sdl, {300, 100}); // a fresh one each time: no text texture kept
        render::TextStyle style;
        style.size = size;
        style.bold = bold;
        painter.begin_frame();
        painter.clear({0, 0, 0, 1});
        painter.draw_text("Yelli 42", style, render::Affine{}, {0, 0, 300, 100}, Color{1, 1, 1, 1});
        SDL_RenderFlush(sdl);
        const auto* px = static_cast<const std::uint8_t*>(target->pixels);
        return std::vector<std::uint8_t>(px, px + target->h * target->pitch);
    };
    const auto first = drawn(48, false);
    const render::Size big = render::measure_text("Yelli 42", false, 48, 0);
    const render::Size small = render::measure_text("Yelli 42", false, 20, 0);
    EXPECT_LT(small.w, big.w / 2);
    EXPECT_NE(drawn(20, false), first);
    EXPECT_NE(drawn(48, true), first);
    EXPECT_EQ(drawn(48, false), first);
    EXPECT_EQ(render::measure_text("Yelli 42", false, 48, 0).w, big.w);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    EXPECT_TRUE(w.errors.empty());
}

// Pictures are measured from their header where it states the size in pixels, so the size must be the
// one the rasteriser then makes; headers it cannot read that way are rasterised at once, as before.
TEST(Pictures, SizeFromTheHeaderIsTheSizeRasterised) {
    World w;
    const auto root = resources::root();
    const auto dir = std::filesystem::temp_directory_path() / ("by_svg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string body = R"(><rect width="10" height="10" fill="#f00"/></svg>)";
    const std::vector<std::pair<std::string, bool>> table = {
        // header, read from the header
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30")", true},
        {R"(<?xml version="1.0"?><!-- a note --><svg width='40px' height = "30.2")", true},
        {R"(<svg stroke-width="3" width="41.5" height="7")", true},
        {R"(<svg width="10mm" height="10mm")", false},
        {R"(<svg width="100%" height="50")", false},
        {R"(<svg viewBox="0 0 40 30")", false},
        {R"(<svg width="40")", false},
    };
    resources::set_root(dir);
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::string name = "h"; // appended: "h" + std::to_string(i) trips g++ 12's -Wrestrict at -O3
        name += std::to_string(i);
        std::ofstream(dir / (name + ".svg")) << table[i].first << body;
        const render::Picture& p = render::pictures::get(name);
        EXPECT_EQ(p.rasters.empty(), table[i].second) << table[i].first;
        SDL_Surface* s = render::pictures::raster(p, 0);
        EXPECT_EQ(s->w, p.width) << table[i].first;
        EXPECT_EQ(s->h, p.height) << table[i].first;
    }
    // and every picture the game ships
    render::pictures::clear();
    resources::set_root(BY_SHIPPED_CONTENT);
    int shipped = 0;
    for (const auto& f :
         std::filesystem::recursive_directory_iterator(std::string(BY_SHIPPED_CONTENT) + "/pictures")) {
        if (f.path().extension() != ".svg") continue;
        ++shipped;
        const std::string path =
            std::filesystem::relative(f.path(), BY_SHIPPED_CONTENT).replace_extension().string();
        const render::Picture& p = render::pictures::get(path);
        EXPECT_TRUE(p.rasters.empty()) << path << ": its header does not state its size in pixels";
        SDL_Surface* s = render::pictures::raster(p, 0);
        EXPECT_EQ(s->w, p.width) << path;
        EXPECT_EQ(s->h, p.height) << path;
        render::pictures::release(p, 0);
    }
    EXPECT_GT(shipped, 0);
    render::pictures::clear();
    resources::set_root(root);
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
}

// The window's painter keeps each picture once, as its texture: the cache's pixels go once uploaded and
// are made again when the texture went and the picture is drawn again. Two pictures of the same size,
// one made after the other was released, must still each show their own colour.
TEST(Pictures, APainterThatKeepsTexturesHoldsNoPixels) {
    World w;
    const auto root = resources::root();
    const auto dir = std::filesystem::temp_directory_path() / ("by_keep_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& [name, colour] : {std::pair{"red", "#ff0000"}, std::pair{"blue", "#0000ff"}})
        std::ofstream(dir / (std::string(name) + ".svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32"><rect width="32" height="32" fill=")"
            << colour << R"("/></svg>)";
    resources::set_root(dir);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    {
        render::Painter painter(sdl, {32, 32}, true);
        const render::Picture& red = render::pictures::get("red");
        const render::Picture& blue = render::pictures::get("blue");
        auto draw = [&](const render::Picture& p) {
            painter.begin_frame();
            painter.clear({0, 0, 0, 1});
            painter.draw_picture(p, render::Affine{}, {0, 0, 32, 32}, Color{1, 1, 1, 1});
            SDL_RenderFlush(sdl);
            return test::pixel(target, 16, 16) & 0xFFFFFF;
        };
        EXPECT_EQ(draw(red), 0xFF0000u);
        EXPECT_EQ(render::pictures::pixel_bytes(), 0u);
        EXPECT_EQ(draw(blue), 0x0000FFu);
        EXPECT_EQ(draw(red), 0xFF0000u);
        EXPECT_EQ(render::pictures::pixel_bytes(), 0u);
        for (int i = 0; i < 600; ++i) // ten seconds of blue alone: red's texture goes
            draw(blue);
        EXPECT_EQ(painter.picture_textures(), 1u);
        EXPECT_EQ(draw(red), 0xFF0000u);
        EXPECT_EQ(render::pictures::pixel_bytes(), 0u);
    }
    {
        // a painter made for one picture (a shot) leaves the pixels for the next
        render::Painter painter(sdl, {32, 32});
        painter.draw_picture(render::pictures::get("red"), render::Affine{}, {0, 0, 32, 32},
                             Color{1, 1, 1, 1});
        EXPECT_EQ(render::pictures::pixel_bytes(), 32u * 32u * 4u);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    render::pictures::clear();
    resources::set_root(root);
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
}

// A raster asked for ahead is made on another thread: it must be the very raster made on demand, be
// taken by the first draw, and a failure must read as it would on demand, once.
TEST(Pictures, ARasterMadeAheadIsTheOneMadeOnDemand) {
    World w;
    const auto root = resources::root();
    const auto dir = std::filesystem::temp_directory_path() / ("by_ahead_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string art =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="90" height="60"><defs><linearGradient id="g">)"
        R"(<stop offset="0" stop-color="#f80"/><stop offset="1" stop-color="#08f" stop-opacity="0.5"/>)"
        R"svg(</linearGradient></defs><circle cx="40" cy="30" r="27" fill="url(#g)" stroke="#123" )svg"
        R"(stroke-width="3"/><path d="M5 55 Q45 5 85 55" fill="none" stroke="#0a0" stroke-width="2"/></svg>)";
    // The header names a size, so the picture is measured, but no picture is in it.
    const std::string broken = R"(<!-- <svg width="40" height="30"> -->)";
    for (const char* name : {"ahead", "demand"})
        std::ofstream(dir / (std::string(name) + ".svg")) << art;
    for (const char* name : {"broken_ahead", "broken_demand"})
        std::ofstream(dir / (std::string(name) + ".svg")) << broken;
    resources::set_root(dir);
    namespace pictures = render::pictures;
    const render::Picture& ahead = pictures::get("ahead");
    const render::Picture& demand = pictures::get("demand");
    auto same = [](SDL_Surface* a, SDL_Surface* b) {
        if (a->w != b->w || a->h != b->h) return false;
        for (int y = 0; y < a->h; ++y)
            if (std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                            static_cast<const char*>(b->pixels) + y * b->pitch, a->w * 4) != 0)
                return false;
        return true;
    };
    for (int step : {0, 3, -1, -4}) {
        pictures::prefetch(ahead, step);
        pictures::prefetch(ahead, step); // asked twice while it is being made: one job
        EXPECT_TRUE(pictures::prefetching(ahead, step));
        SDL_Surface* made = pictures::raster(ahead, step);
        EXPECT_FALSE(pictures::prefetching(ahead, step));
        EXPECT_TRUE(same(made, pictures::raster(demand, step))) << "step " << step;
        pictures::prefetch(ahead, step); // already made: nothing to do
        EXPECT_FALSE(pictures::prefetching(ahead, step));
    }
    {
        // a PNG is decoded ahead at its own size, the only one it has
        std::filesystem::copy_file(std::string(BY_FIXTURES) + "/render/pictures/tile.png",
                                   dir / "png_ahead.png");
        std::filesystem::copy_file(std::string(BY_FIXTURES) + "/render/pictures/tile.png",
                                   dir / "png_demand.png");
        const render::Picture& png = pictures::get("png_ahead");
        pictures::prefetch(png, 2);
        EXPECT_FALSE(pictures::prefetching(png, 2));
        pictures::prefetch(png, 0);
        EXPECT_TRUE(pictures::prefetching(png, 0));
        EXPECT_TRUE(same(pictures::raster(png, 0), pictures::raster(pictures::get("png_demand"), 0)));
        EXPECT_FALSE(pictures::prefetching(png, 0));
    }
    {
        // the window's painter draws it as it draws one made on demand, and holds it only as its texture
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 90, 60, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
        ASSERT_TRUE(sdl);
        auto drawn = [&](const render::Picture& p, bool made_ahead) {
            render::Painter painter(sdl, {90, 60}, true);
            if (made_ahead) pictures::prefetch(p, 0);
            painter.begin_frame();
            painter.clear({0, 0, 0, 1});
            painter.draw_picture(p, render::Affine{}, {0, 0, 90, 60}, Color{1, 1, 1, 1});
            SDL_RenderFlush(sdl);
            EXPECT_FALSE(pictures::prefetching(p, 0));
            EXPECT_TRUE(painter.has_texture(p, 0));
            const auto* px = static_cast<const std::uint8_t*>(target->pixels);
            return std::vector<std::uint8_t>(px, px + target->h * target->pitch);
        };
        const auto first = drawn(pictures::get("ahead.svg"), true);
        EXPECT_EQ(first, drawn(pictures::get("demand.svg"), false));
        EXPECT_NE(test::pixel(target, 40, 30) & 0xFFFFFF, 0u);
        EXPECT_TRUE(pictures::get("ahead.svg").rasters.empty());
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(target);
    }
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
    const render::Picture& bad_ahead = pictures::get("broken_ahead");
    const render::Picture& bad_demand = pictures::get("broken_demand");
    ASSERT_FALSE(bad_ahead.placeholder);
    pictures::prefetch(bad_ahead, 0);
    pictures::prefetch(bad_ahead, 2);
    EXPECT_EQ(pictures::raster(bad_ahead, 2)->w, 64); // the checker stands in
    EXPECT_EQ(pictures::raster(bad_ahead, 0)->w, 64);
    pictures::prefetch(bad_ahead, 0);
    pictures::raster(bad_ahead, 0);
    pictures::raster(bad_demand, 0);
    ASSERT_EQ(w.errors.size(), 2u);
    const std::string reason_ahead = w.errors[0].substr(w.errors[0].find("broken_ahead.svg: "));
    const std::string reason_demand = w.errors[1].substr(w.errors[1].find("broken_demand.svg: "));
    EXPECT_NE(w.errors[0].find("content/broken_ahead.svg"), std::string::npos) << w.errors[0];
    EXPECT_EQ(reason_ahead.substr(reason_ahead.find(": ")), reason_demand.substr(reason_demand.find(": ")));
    w.errors.clear();
    pictures::clear();
    resources::set_root(root);
    std::filesystem::remove_all(dir);
}

// The window's painter meeting a picture at a new size (a cloud as it grows) draws it from the texture it
// has while the new raster is made on a thread: the frame shows the picture, never waits and never shows
// a hole. A painter for a shot makes every size at once, so shots do not depend on timing.
TEST(Pictures, AGrowingPictureIsDrawnFromTheSizeItHasWhileTheNextIsMade) {
    World w;
    namespace pictures = render::pictures;
    const render::Picture& square = pictures::get("pictures/square"); // white inside a dark frame, 100 px
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 160, 160, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "shot");
        render::Painter painter(sdl, {160, 160}, window);
        auto draw = [&](float side) {
            painter.begin_frame();
            painter.clear({0, 0, 0, 1});
            painter.draw_picture(square, render::Affine{}, {0, 0, side, side}, Color{1, 1, 1, 1});
            SDL_RenderFlush(sdl);
        };
        const int small = pictures::scale_step(square, 50, 50, window);
        const int large = pictures::scale_step(square, 150, 150, window);
        ASSERT_LT(small, large);
        draw(0); // scaled to nothing: no pixels are made for it
        EXPECT_EQ(painter.picture_textures(), 0u);
        draw(50);
        EXPECT_TRUE(painter.has_texture(square, small));
        draw(150);
        // inside white, the frame dark, at the size drawn
        EXPECT_EQ(test::pixel(target, 75, 75) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_LT(test::red(test::pixel(target, 75, 9)), 0x60);
        EXPECT_EQ(test::pixel(target, 155, 155) & 0xFFFFFF, 0u);
        EXPECT_EQ(painter.has_texture(square, large), !window);
        EXPECT_EQ(pictures::prefetching(square, large), window);
        for (int i = 0; i < 1000 && !pictures::ready(square, large); ++i)
            SDL_Delay(10);
        draw(150);
        EXPECT_TRUE(painter.has_texture(square, large));
        EXPECT_FALSE(pictures::prefetching(square, large));
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    pictures::clear();
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
}

// The window's painter at the first picture a frame lacks asks for every other picture the frame shows
// (sprites and the interface's images) ahead, so they are made at once on other threads; the frame
// then takes each.
TEST(Pictures, TheFirstPictureAFrameLacksHasTheOthersMadeAtTheSameTime) {
    World w;
    w.load("Fixture");
    namespace pictures = render::pictures;
    const render::Picture& square = pictures::get("pictures/square");
    const render::Picture& arrow = pictures::get("pictures/arrow");
    const render::Picture& bar = pictures::get("pictures/bar");
    auto ahead = [](const render::Picture& p) {
        for (int step = -8; step <= 6; ++step)
            if (pictures::prefetching(p, step)) return true;
        return false;
    };
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 270, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    {
        render::Painter painter(sdl, {270, 480}, true);
        painter.begin_frame();
        painter.draw_picture(square, render::Affine{}, {0, 0, 60, 60}, Color{1, 1, 1, 1});
        EXPECT_TRUE(ahead(arrow));
        EXPECT_TRUE(ahead(bar));
        render::draw_frame(painter);
        EXPECT_FALSE(ahead(arrow));
        EXPECT_FALSE(ahead(bar));
        EXPECT_FALSE(ahead(square));
    }
    {
        render::Painter shot(sdl, {270, 480}); // a shot's painter makes what it draws, nothing more
        pictures::clear();
        shot.begin_frame();
        shot.draw_picture(pictures::get("pictures/square"), render::Affine{}, {0, 0, 60, 60},
                          Color{1, 1, 1, 1});
        EXPECT_FALSE(ahead(pictures::get("pictures/arrow")));
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    pictures::clear();
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
}

// A raster made ahead for a screen that never showed is freed after a while rather than held for good.
TEST(Pictures, ARasterMadeAheadAndNeverDrawnIsFreed) {
    World w;
    namespace pictures = render::pictures;
    const render::Picture& square = pictures::get("pictures/square");
    pictures::prefetch(square, 3);
    for (int i = 0; i < 1000 && !pictures::ready(square, 3); ++i)
        SDL_Delay(10);
    for (int i = 0; i < 5; ++i)
        pictures::next_frame(5);
    EXPECT_TRUE(pictures::prefetching(square, 3)); // still in time to be drawn
    pictures::next_frame(5);
    EXPECT_FALSE(pictures::prefetching(square, 3));
    EXPECT_FALSE(pictures::ready(square, 3));
    EXPECT_GT(pictures::raster(square, 3)->w, 100); // asked for again, it is made on demand
    pictures::clear();
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
}

// Many rasters asked for at once are made a few at a time (each half-made one holds its pixels and the
// rasteriser's memory), and one drawn before any thread began it is made where it is drawn, not waited
// for behind the others; each is the raster made on demand.
TEST(Pictures, RastersAskedForTogetherAreMadeAFewAtATime) {
    World w;
    namespace pictures = render::pictures;
    const render::Picture& ahead = pictures::get("pictures/square");
    const render::Picture& demand = pictures::get("pictures/square.svg");
    ASSERT_NE(&ahead, &demand);
    const std::vector<int> steps{3, 2, 1, -1, -2, -3, -4, -5, -6, -7, 0};
    for (int step : steps)
        pictures::prefetch(ahead, step);
    std::size_t most = 0;
    for (int i = 0; i < 2000 && !pictures::ready(ahead, steps.back()); ++i) {
        most = std::max(most, render::raster_jobs::running());
        SDL_Delay(1);
    }
    EXPECT_LE(most, static_cast<std::size_t>(render::raster_jobs::threads));
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        SDL_Surface* made = pictures::raster(ahead, *it);
        SDL_Surface* own = pictures::raster(demand, *it);
        ASSERT_EQ(made->w, own->w) << "step " << *it;
        ASSERT_EQ(made->format->format, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < made->h; ++y)
            ASSERT_EQ(std::memcmp(static_cast<const char*>(made->pixels) + y * made->pitch,
                                  static_cast<const char*>(own->pixels) + y * own->pitch, made->w * 4),
                      0)
                << "step " << *it << " row " << y;
        EXPECT_FALSE(pictures::prefetching(ahead, *it));
    }
    pictures::clear();
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
}

// The window's painter uploads a raster made ahead as soon as it is done and frees its pixels, so a
// screen about to show holds each picture once, as a texture; that texture waits for its screen as
// long as a raster made ahead would (not dropped as a screen left), and goes if it never shows.
TEST(Pictures, TheWindowUploadsARasterMadeAheadOnceDoneAndFreesItsPixels) {
    World w;
    namespace pictures = render::pictures;
    const render::Picture& square = pictures::get("pictures/square");
    const render::Picture& arrow = pictures::get("pictures/arrow");
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 160, 160, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    {
        render::Painter painter(sdl, {160, 160}, true);
        const int step = pictures::scale_step(square, 150, 150, true);
        const int arrow_step = pictures::scale_step(arrow, 60, 30, true);
        pictures::prefetch(square, step);
        pictures::prefetch(arrow, arrow_step);
        for (int i = 0; i < 1000 && !(pictures::ready(square, step) && pictures::ready(arrow, arrow_step));
             ++i)
            SDL_Delay(10);
        painter.begin_frame();
        EXPECT_TRUE(painter.has_texture(square, step));
        EXPECT_TRUE(painter.has_texture(arrow, arrow_step));
        EXPECT_FALSE(pictures::prefetching(square, step));
        EXPECT_EQ(pictures::pixel_bytes(), 0u);
        painter.clear({0, 0, 0, 1});
        painter.draw_picture(square, render::Affine{}, {0, 0, 150, 150}, Color{1, 1, 1, 1});
        SDL_RenderFlush(sdl);
        EXPECT_EQ(test::pixel(target, 75, 75) & 0xFFFFFF, 0xFFFFFFu); // white inside its dark frame
        EXPECT_LT(test::red(test::pixel(target, 75, 9)), 0x60);
        EXPECT_EQ(pictures::pixel_bytes(), 0u);
        // the square, drawn, goes 300 frames after; the arrow, never drawn, waits for its screen longer
        for (int i = 0; i < 400; ++i)
            painter.begin_frame();
        EXPECT_FALSE(painter.has_texture(square, step));
        EXPECT_TRUE(painter.has_texture(arrow, arrow_step));
        for (long long i = 400; i <= pictures::ahead_keep_frames; ++i)
            painter.begin_frame();
        EXPECT_FALSE(painter.has_texture(arrow, arrow_step));
    }
    {
        // a shot's painter leaves rasters made ahead to be taken when drawn
        render::Painter shot(sdl, {160, 160});
        pictures::prefetch(square, 3);
        for (int i = 0; i < 1000 && !pictures::ready(square, 3); ++i)
            SDL_Delay(10);
        shot.begin_frame();
        EXPECT_FALSE(shot.has_texture(square, 3));
        EXPECT_TRUE(pictures::prefetching(square, 3));
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    pictures::clear();
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
}

TEST(Sprites, WorldBoundsFollowRotationScaleAndPivot) {
    World w;
    SceneObject* parent = w.engine.create_object("Parent");
    parent->local_position = {1, 1, 0};
    parent->local_scale = {2, 2, 1};
    SceneObject* o = w.engine.create_object("S", parent);
    o->local_rotation = 90;
    auto* s = o->add<render::Sprite>();
    s->picture = "pictures/arrow"; // 120 x 60 px: 1.2 x 0.6 units
    render::Bounds b = s->world_bounds();
    EXPECT_NEAR(b.size.x, 1.2, 1e-4);
    EXPECT_NEAR(b.size.y, 2.4, 1e-4);
    EXPECT_NEAR(b.center.x, 1, 1e-4);
    EXPECT_NEAR(b.center.y, 1, 1e-4);
    s->pivot = {0, 0};
    s->size = {1, 1};
    b = s->world_bounds();
    EXPECT_NEAR(b.center.x, 0, 1e-4); // rotated a quarter turn: the picture now lies to the left
    EXPECT_NEAR(b.center.y, 2, 1e-4);
    EXPECT_TRUE(b.contains({-0.5f, 2.5f}));
    EXPECT_FALSE(b.contains({1.5f, 2.5f}));
}

TEST(Overlays, DrawOverTheirCameraUntilRemoved) {
    World w({64, 64});
    SceneObject* cam = w.engine.create_object("Cam");
    cam->local_position = {0, 0, -10};
    cam->add<render::Camera>()->background = {0, 0, 1, 1};
    const std::uint8_t frame[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    int calls = 0;
    const int id = render::add_camera_overlay([&](const render::Camera&, render::Painter& p) {
        ++calls;
        p.draw_rgba(&frame, frame, 2, 2,
                    {0, 0, static_cast<float>(p.size().w), static_cast<float>(p.size().h)}, 0.5f);
    });
    {
        Shot s(w.shot());
        EXPECT_NEAR(test::red(test::pixel(s, 30, 30)), 128, 2);
        EXPECT_NEAR(test::blue(test::pixel(s, 30, 30)), 127, 2);
    }
    render::remove_camera_overlay(id);
    Shot s(w.shot());
    EXPECT_EQ(test::red(test::pixel(s, 30, 30)), 0);
    EXPECT_EQ(calls, 1);
}

TEST(Capture, WritesThePictureAtAScale) {
    World w;
    w.load("Fixture");
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "by_render_capture" / "shot_2.png";
    std::filesystem::remove(file);
    ASSERT_TRUE(render::write_png(file, 2));
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> pic(test::load_png(file), SDL_FreeSurface);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->w, 540);
    EXPECT_EQ(pic->h, 960);
    const Vec2 red = render::main_camera()->world_to_screen(w.at("/Red").position() + Vec3{-0.3f, 0.3f, 0});
    const unsigned c = test::pixel(pic.get(), static_cast<int>(red.x * 2), static_cast<int>(red.y * 2));
    EXPECT_GT(test::red(c), 200);
    EXPECT_LT(test::green(c), 80);
    EXPECT_FALSE(render::write_png("/proc/no/such/dir/x.png"));
    ASSERT_FALSE(w.errors.empty());
    EXPECT_NE(w.errors.back().find("/proc/no/such/dir/x.png"), std::string::npos);
}

TEST(Backends, SoftwareBackendDrawsEveryFrameAndNoneDrawsNothing) {
    World w;
    w.load("Fixture");
    render::Renderer software({render::BackendKind::software, {270, 480}});
    w.engine.add_system(&software);
    w.frames(1);
    Shot fresh(w.shot());
    const test::Diff d = test::compare(const_cast<SDL_Surface*>(software.frame()), fresh, 0);
    EXPECT_EQ(d.differing, 0);
    w.engine.remove_system(&software);
    render::Renderer none({render::BackendKind::none, {270, 480}});
    EXPECT_EQ(none.frame(), nullptr);
    EXPECT_THROW(render::Renderer({render::BackendKind::software, {0, 10}}), render::BackendError);
}

TEST(Letterbox, WindowPointsMapToScreenPixelsAndWorldAndBack) {
    World w({1080, 1920});
    SceneObject* o = w.engine.create_object("Cam");
    o->local_position = {2, 1, -10};
    auto* cam = o->add<render::Camera>();
    for (render::Size drawable :
         {render::Size{540, 960}, {1080, 1920}, {1000, 1000}, {1920, 1080}, {333, 1000}}) {
        const render::Letterbox box = render::letterbox({1080, 1920}, drawable);
        EXPECT_LE(1080 * box.scale, drawable.w + 1e-3);
        EXPECT_LE(1920 * box.scale, drawable.h + 1e-3);
        EXPECT_TRUE(std::fabs(1080 * box.scale - drawable.w) < 1 ||
                    std::fabs(1920 * box.scale - drawable.h) < 1);
        for (Vec2 window : {Vec2{box.x + 1, box.y + 1}, Vec2{drawable.w * 0.5f, drawable.h * 0.5f}}) {
            const Vec2 screen{(window.x - box.x) / box.scale, (window.y - box.y) / box.scale};
            const Vec2 back = cam->world_to_screen(cam->screen_to_world(screen));
            EXPECT_NEAR(back.x * box.scale + box.x, window.x, 1e-2);
            EXPECT_NEAR(back.y * box.scale + box.y, window.y, 1e-2);
        }
    }
}

} // namespace
} // namespace by
