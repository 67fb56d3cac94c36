#pragma once
// Small components that record what the engine does to them.
#include "platform/core/engine.h"

#include <string>
#include <vector>

namespace by::test {

// Every hook appends "<object>.<hook>" to one shared journal.
std::vector<std::string>& journal();

class Recorder : public Component {
public:
    int value = 0;
    std::string label;
    Handle<SceneObject> target;
    Template prefab;
    std::vector<int> numbers;
    bool destroy_self_in_step = false;

    void on_create() override { note("create"); }
    void on_enable() override { note("enable"); }
    void on_start() override { note("start"); }
    void on_physics_step() override;
    void on_frame() override { note("frame"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
    void on_quit() override { note("quit"); }
    void Ping() { note("Ping"); }
    void Add(int n) { value += n; }

    static void describe(Describer<Recorder>& d);

private:
    void note(const char* hook) { journal().push_back(object().name + "." + hook); }
};

// A component that cannot work without its references.
class Needy : public Component {
public:
    Handle<SceneObject> target;
    std::vector<Handle<SceneObject>> targets;
    Template prefab;
    Color tint;
    static void describe(Describer<Needy>& d);
};

// Registers the test types once and points resources at the fixture folder.
void setup(const std::string& fixture = "core");

} // namespace by::test
