#pragma once
// A world for drawing and input tests: an engine with the render and UI types registered, content from
// tests/fixtures/render, and a capture of error lines.
#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

#include <string>
#include <vector>

struct SDL_Surface;

namespace by::test {

// Counts what presses and clicks do to it; every call is also noted in `calls`.
class PressProbe : public Component {
public:
    int presses = 0;
    int added = 0;
    std::vector<std::string> calls;
    void on_press() override { ++presses; }
    void Click() { calls.push_back("Click"); }
    void Add(int n) {
        added += n;
        calls.push_back("Add " + std::to_string(n));
    }
    void Name(const std::string& s) { calls.push_back("Name " + s); }
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    void Flag(bool b) { calls.push_back(std::string("Flag ") + (b ? "true" : "false")); }
    static void describe(Describer<PressProbe>& d);
};

class World {
public:
    explicit World(render::Size output = {270, 480});
    ~World();
    Engine engine;
    std::vector<std::string> errors; // error lines written since construction
    std::vector<std::string> traced; // every trace line

    void load(const std::string& scene);
    void frames(int n = 1);
    SceneObject& at(const std::string& path);
    // The frame as drawn now by the software renderer at the output size.
    SDL_Surface* shot();
};

// The ARGB colour at one pixel.
unsigned pixel(SDL_Surface* s, int x, int y);
int red(unsigned argb);
int green(unsigned argb);
int blue(unsigned argb);

} // namespace by::test
