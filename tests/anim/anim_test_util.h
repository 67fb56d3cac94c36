#pragma once
// Components that animation controllers drive in the tests, and a world with the animation system.
#include "platform/anim/animation_controller.h"
#include "platform/core/registry.h"

#include <string>
#include <vector>

namespace by::test {

// The target of animation events.
struct Gun : Component {
    int shots = 0;
    int total = 0;
    void Shoot() { ++shots; }
    void Add(int n) { total += n; }
    static void describe(Describer<Gun>& d) { d.op("Shoot", &Gun::Shoot).op("Add", &Gun::Add); }
};

// A drawing component as animation sees one: a colour and a picture.
struct Swatch : Component {
    Color color{1, 1, 1, 1};
    std::string picture;
    int picture_changes = 0;
    static void describe(Describer<Swatch>&) {}
};

// Registers the types once, points resources at the fixture folder and collects trace lines.
void setup();
std::vector<nlohmann::json>& trace_lines();

class AnimWorld {
public:
    Engine engine;
    anim::AnimationSystem animations{engine};
    // An active object with a Gun, a Swatch and a controller playing `controller`'s default state.
    anim::AnimationController* make(const std::string& name, const std::string& controller);
    void run(int frames, double dt = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i)
            engine.frame(dt);
    }
};

} // namespace by::test
