#pragma once
// The engine: scenes, the frame loop and everything scheduled on it (starts, physics steps, routines,
// delayed calls, destruction). One engine runs per process; game code reaches it through engine().
#include "platform/core/component.h"
#include "platform/core/frame_time.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/template_ref.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace by {

class Scene {
public:
    std::string name;
    int build_index = -1;
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

private:
    friend class Engine;
    friend class SceneObject;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

// Modules that take part in the frame (input, physics, presses, tweens, drawing) implement the phases
// they need; the engine calls them in the order they were added.
class System {
public:
    virtual ~System() = default;
    virtual void latch_input() {}
    virtual void step_world(double /*step*/) {}
    virtual void deliver_contacts() {}
    virtual void deliver_presses() {}
    virtual void advance() {}
    virtual void draw() {}
    virtual void end_frame() {}
    // An object leaves the world (destroyed or unloaded): drop whatever refers to it.
    virtual void object_leaving(SceneObject&) {}
    // An object has a new parent (its subtree with it).
    virtual void object_reparented(SceneObject&) {}
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Tells one engine from an earlier one that stood at the same address.
    unsigned long long serial() const { return serial_; }

    Time time;
    void set_time_scale(double scale);

    void add_system(System* system);
    void remove_system(System* system);

    // --- Scenes ---------------------------------------------------------------------------------------
    // Names in build order; scene N is read from <content>/scenes/<name>.json.
    void set_build_list(std::vector<std::string> names);
    const std::vector<std::string>& build_list() const { return build_list_; }
    int build_index_of(const std::string& name) const;
    // A blocking load completes at the start of the next frame, an asynchronous one a frame later.
    void load_scene(const std::string& name, bool async = false);
    void load_scene(int build_index, bool async = false);
    void reload_scene() { load_scene(active_.build_index); }
    bool load_pending() const { return pending_load_.index >= 0; }
    const Scene& active_scene() const { return active_; }
    int active_build_index() const { return active_.build_index; }
    const Scene& kept_alive_scene() const { return kept_; }
    // Loads scene `name` at once, before any frame (the start of a run).
    void start_in_scene(const std::string& name);

    // --- Objects --------------------------------------------------------------------------------------
    // A new object at the root of the active scene, or under `parent`.
    SceneObject* create_object(const std::string& name, SceneObject* parent = nullptr);
    // The first object so named that is active in the scene: kept-alive objects first, then the scene.
    SceneObject* find(const std::string& name) const;
    // "/Root/Child" from the kept-alive objects or the active scene, active or not.
    SceneObject* find_path(const std::string& path) const;
    template <class T> T* find_component() const {
        T* found = nullptr;
        visit_all([&](SceneObject& o) {
            if (found || !o.active_in_scene()) return;
            for (auto& c : o.components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) {
                    found = t;
                    return;
                }
        });
        return found;
    }
    // Walks kept-alive objects then the scene, in tree order.
    void visit_all(const std::function<void(SceneObject&)>& fn) const;

    // Copies a template under `parent` (nullptr: scene root), named after it with "(Clone)".
    SceneObject* spawn(const Template& source, SceneObject* parent = nullptr);
    SceneObject* spawn(const std::string& resource_path, SceneObject* parent = nullptr);
    SceneObject* spawn(const SceneObject& source, SceneObject* parent = nullptr);
    // Takes effect at the end of the frame.
    void destroy(SceneObject* object);
    void destroy(Component* component);
    void keep_alive(SceneObject* object);

    // --- Frame ----------------------------------------------------------------------------------------
    void frame(double real_dt);
    // Quit hooks run at the end of the current frame; then every object is torn down.
    void request_quit() { quit_requested_ = true; }
    bool has_quit() const { return quit_done_; }
    // Runs quit hooks and tears down every object now (also used when a run ends without quit).
    void quit_now();

    // Structural change: the cached hook order must be rebuilt.
    void mark_tree_dirty() { tree_dirty_ = true; }

    // Internal entry points used by objects and components.
    void object_activity_changed(SceneObject& object, bool was_active);
    void object_reparented(SceneObject& object);
    void component_attached(Component& c);
    void component_enabled_changed(Component& c);
    void start_routine(Component& owner, Routine routine);
    void stop_routines(const Component& owner);
    void call_later(Component& owner, const std::string& op, double seconds);
    void cancel_calls(const Component& owner, const std::string& op);
    bool is_call_pending(const Component& owner, const std::string& op) const;

private:
    unsigned long long serial_ = 0;
    struct RoutineEntry {
        Handle<Component> owner;
        Routine::Handle handle;
        bool cancelled = false;
    };
    struct DelayedCall {
        Handle<Component> owner;
        std::string op;
        double due;
        long long seq;
    };
    struct PendingLoad {
        int index = -1;
        long long ready_frame = 0;
    };

    void activate_tree(SceneObject& root);
    void deactivate_tree(SceneObject& root);
    void create_and_enable(SceneObject& object);
    void enable_component(Component& c);
    void disable_component(Component& c);
    void tear_down(SceneObject& object);
    void complete_pending_load();
    void run_pending_starts();
    void rebuild_order();
    void run_physics_steps();
    void run_delayed_calls();
    void run_routines();
    void destroy_doomed();
    void sweep_routines();
    SceneObject* place(std::unique_ptr<SceneObject> object, SceneObject* parent);
    void emit_scene_event() const;

    std::vector<System*> systems_;
    std::vector<std::string> build_list_;
    Scene active_;
    Scene kept_;
    PendingLoad pending_load_;
    std::vector<Handle<Component>> pending_starts_;
    std::vector<Component*> order_; // every component in tree order, rebuilt when the tree changes
    bool tree_dirty_ = true;
    double physics_accumulator_ = 0;
    std::vector<RoutineEntry> routines_;
    Routine::Handle running_routine_ = nullptr;
    std::vector<DelayedCall> calls_;
    long long call_seq_ = 0;
    std::vector<Handle<SceneObject>> doomed_objects_;
    std::vector<Handle<Component>> doomed_components_;
    bool quit_requested_ = false;
    bool quit_done_ = false;
};

// The engine of this process.
Engine& engine();
bool has_engine();

} // namespace by
