#pragma once
// Components: behaviour attached to a scene object, called by the engine at fixed moments of a frame.
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/value_types.h"

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace by {

class Engine;
// What a component type or a plain record lists in its `describe` (core/registry.h).
template <class T> class Describer;
template <class R> class RecordDescriber;

// What a collision or trigger hook learns about the other party.
struct Contact {
    Handle<SceneObject> other;
    Handle<Component> other_collider;
    Vec2 point;
    Vec2 normal;
};

class Component : public Tracked {
public:
    Component() = default;
    // Copies carry the fields only: a copy belongs to no object and has run no hook yet.
    Component(const Component& other) : Tracked(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    SceneObject& object() const { return *object_; }
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled and on an object that is active in the scene.
    bool is_live() const { return enabled_ && object_ && object_->active_in_scene(); }
    const std::string& type_name() const;
    // Destroyed at the end of this frame, on its own or with its object.
    bool marked_for_destruction() const { return doomed_ || (object_ && object_->marked_for_destruction()); }

    // Hooks, in the order a frame calls them (see the engine docs).
    virtual void on_create() {}
    virtual void on_enable() {}
    virtual void on_start() {}
    virtual void on_physics_step() {}
    virtual void on_frame() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_collision_begin(const Contact&) {}
    virtual void on_collision_continue(const Contact&) {}
    virtual void on_collision_end(const Contact&) {}
    virtual void on_trigger_enter(const Contact&) {}
    virtual void on_press() {}
    virtual void on_quit() {}
    // What a dump shows of this component beyond its type and enabled flag.
    virtual void describe_state(nlohmann::ordered_json&) const {}

    // Timed routines end when this object is deactivated or destroyed.
    void start_routine(Routine routine);
    void stop_routines();
    // Calls the registered operation `operation` of this component after `seconds` of game time.
    void call_later(const std::string& operation, double seconds);
    void cancel_calls(const std::string& operation = {});
    bool is_call_pending(const std::string& operation = {}) const;

private:
    friend class Engine;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false; // creation hook has run
    bool live_ = false;    // enabling hook has run without a matching disabling hook
    bool started_ = false;
    bool start_queued_ = false;
    bool doomed_ = false;
};

} // namespace by
