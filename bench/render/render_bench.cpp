// Drawing a full 1080 x 1920 frame of 300 sprites (a third of them rotated) and 60 UI elements (images,
// texts and buttons): with the software renderer, and into a window (needs a display; run it under
// xvfb-run, where the window draws through whatever SDL renderer the X server offers).
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/resources.h"
#include "platform/render/render.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
using namespace by;

// "S12", "E3": a letter and a number, for object names.
std::string numbered(char letter, int i) {
    std::string name(1, letter);
    name += std::to_string(i);
    return name;
}

void build_scene(Engine& e, int sprites = 300, int elements = 60) {
    resources::set_root(std::string(BY_FIXTURES) + "/render");
    render::register_types();
    ui::register_types();
    SceneObject* cam = e.create_object("MainCamera");
    cam->local_position = {0, 0, -10};
    cam->add<render::Camera>()->background = {0.1f, 0.15f, 0.2f, 1};
    const char* pictures[] = {"pictures/square", "pictures/arrow", "pictures/tile"};
    unsigned seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFF; };
    for (int i = 0; i < sprites; ++i) {
        SceneObject* o = e.create_object(numbered('S', i));
        o->local_position = {(next() % 560) / 100.0f - 2.8f, (next() % 1000) / 100.0f - 5.0f, 0};
        if (i % 3 == 0) o->local_rotation = static_cast<float>(next() % 360);
        auto* s = o->add<render::Sprite>();
        s->picture = pictures[i % 3];
        s->color = {1, (next() % 100) / 100.0f, 1, 1};
        s->order = i % 5;
    }
    SceneObject* canvas = e.create_object("Canvas");
    canvas->add<ui::Canvas>();
    for (int i = 0; i < elements; ++i) {
        SceneObject* o = e.create_object(numbered('E', i), canvas);
        auto* r = o->add<ui::UIRect>();
        r->size = {300, 90};
        o->local_position = {static_cast<float>((i % 3) * 340 - 340), static_cast<float>((i / 3) * 95 - 900),
                             0};
        if (i % 3 == 0) {
            auto* img = o->add<ui::Image>();
            img->picture = "pictures/bar";
            img->fill_direction = ui::FillDirection::horizontal;
            img->fill_amount = 0.6f;
        } else if (i % 3 == 1) {
            auto* t = o->add<ui::Text>();
            t->text = "Chapter " + std::to_string(i);
            t->font_size = 48;
            t->color = {1, 1, 1, 1};
        } else {
            o->add<ui::Image>()->color = {0.2f, 0.4f, 0.8f, 1};
            o->add<ui::Button>();
        }
    }
}

void BM_SoftwareFrame(benchmark::State& state) {
    Engine e;
    build_scene(e, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    render::Renderer r({render::BackendKind::software, {1080, 1920}});
    r.draw(); // pictures, rasters and text runs are made once, as in a running game
    for (auto _ : state)
        r.draw();
}
// The whole frame, then its sprites and its user interface alone.
BENCHMARK(BM_SoftwareFrame)->Args({300, 60})->Args({300, 0})->Args({0, 60})->Unit(benchmark::kMillisecond);

void BM_WindowFrame(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    Engine e;
    build_scene(e);
    std::unique_ptr<render::Renderer> r;
    try {
        r = std::make_unique<render::Renderer>(
            render::RendererOptions{render::BackendKind::window, {1080, 1920}, {540, 960}});
    } catch (const render::BackendError& err) {
        state.SkipWithError(err.what());
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(SDL_GetRenderer(r->window()), &info);
    state.SetLabel(std::string("SDL renderer: ") + info.name);
    r->draw();
    for (auto _ : state) {
        SDL_PumpEvents();
        r->draw();
    }
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
