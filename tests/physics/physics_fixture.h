#pragma once
// A world for physics tests: the drawing fixture's engine with the physics module installed, content
// from tests/fixtures/physics, and one physics step per frame.
#include "platform/physics/physics.h"
#include "render/fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace by::test {

// Notes every contact hook as "begin Other @frame" (continue, end, trigger likewise).
class ContactLog : public Component {
public:
    std::vector<std::string> events;
    std::function<void(const std::string& hook, const Contact&)> react; // runs inside the hook
    Contact last;
    void on_collision_begin(const Contact& c) override { note("begin", c); }
    void on_collision_continue(const Contact& c) override { note("continue", c); }
    void on_collision_end(const Contact& c) override { note("end", c); }
    void on_trigger_enter(const Contact& c) override { note("trigger", c); }
    void on_press() override {
        events.push_back(std::string("press @") + std::to_string(engine().time.frame));
    }
    int count(const std::string& hook) const;
    static void describe(Describer<ContactLog>&) {}

private:
    void note(const std::string& hook, const Contact& c);
};

struct PhysicsWorld {
    PhysicsWorld();
    ~PhysicsWorld();
    World w;
    physics::World* world = nullptr;

    // Frames of 0.02 s: one physics step each.
    void steps(int n = 1);
    void load(const std::string& scene) { w.load(scene); }
    SceneObject& at(const std::string& path) { return w.at(path); }
    SceneObject* make(const std::string& name, Vec3 position, SceneObject* parent = nullptr);
    // A static box (no body), a dynamic ball and a dynamic box.
    SceneObject* ground(Vec3 position, Vec2 size, SceneObject* parent = nullptr);
    SceneObject* ball(const std::string& name, Vec3 position, float radius = 0.5f);
    SceneObject* crate(const std::string& name, Vec3 position, Vec2 size = {1, 1});
};

} // namespace by::test
