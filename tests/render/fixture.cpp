/*
 * Prepares a small engine for drawing tests and records what it traces. The constructor sets state
 * shared by the whole process (content root, picture cache, output size, trace writer), so Worlds
 * are meant to live one after another. A test then loads a scene or builds objects, runs frames
 * and reads pixels from a shot.
 */
#include "fixture.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/trace.h"
#include "platform/render/pictures.h"
#include "platform/render/renderer.h"

#include <SDL.h>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace by::test {

void PressProbe::describe(Describer<PressProbe>& d) {
    d.op("Click", &PressProbe::Click)
        .op("Add", &PressProbe::Add)
        .op("Name", &PressProbe::Name)
        .op("Scale", &PressProbe::Scale)
        .op("Flag", &PressProbe::Flag);
}

World::World(render::Size output) {
    render::register_types();
    Registry::get().add<PressProbe>("PressProbe");
    ui::register_types();
    resources::set_root(std::string(BY_FIXTURES) + "/render");
    render::pictures::clear();
    render::set_output_size(output);
    // The writer holds `this`, so the destructor has to replace it before the vectors it fills are
    // gone.
    trace::set_writer([this](const std::string& line) {
        traced.push_back(line);
        auto j = nlohmann::json::parse(line);
        if (j.value("ev", "") == "log" && j.value("level", "") == "error")
            errors.push_back(j.value("text", ""));
    });
}

World::~World() {
    trace::set_writer({});
}

void World::load(const std::string& scene) {
    engine.set_build_list({scene});
    engine.start_in_scene(scene);
    frames(1);
}

void World::frames(int n) {
    for (int i = 0; i < n; ++i)
        engine.frame(1.0 / 60);
}

SceneObject& World::at(const std::string& path) {
    SceneObject* o = engine.find_path(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

// The caller owns the surface and must free it.
SDL_Surface* World::shot() {
    return render::draw_to_surface(render::output_size());
}

// `x` and `y` must lie inside the surface, which must have 32-bit pixels: the pitch in bytes is
// divided by 4.
unsigned pixel(SDL_Surface* s, int x, int y) {
    return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
}
int red(unsigned c) {
    return (c >> 16) & 0xFF;
}
int green(unsigned c) {
    return (c >> 8) & 0xFF;
}
int blue(unsigned c) {
    return c & 0xFF;
}

} // namespace by::test
