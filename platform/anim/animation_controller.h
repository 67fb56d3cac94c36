#pragma once
// Animation controllers: a component that plays the states of a controller file on its object, moves
// between them on triggers, and calls named operations of the object's components at event times.
//
// Timing: controllers advance at step 7 of the frame, in tree order, by the frame's game time, so a time
// scale of 0 freezes them. A state that starts during a frame (by play, a transition or enabling) shows
// its start pose in that frame and begins to advance in the next, as a routine started in a frame waits.
//
// Pose: each state writes only the properties it has tracks for.
// - position keys are offsets from where the object is without animation: the controller moves the
//   object by the change of the offset, so game code and tweens that move it compose with the animation;
//   starting a state takes away the offset the previous state left, so offsets never pile up.
// - scale and rotation keys are the object's local scale and local z angle; a relative track's keys
//   multiply its scale and add to its angle instead, and starting a state takes them away again (so an
//   enemy authored at 90° still stands at 90° and walks along its own axes).
// - color, alpha and picture keys go to the first drawing component of the object (a sprite, else a UI
//   image).
//
// Enabling: disabling the component freezes it where it is (pose, time, triggers); enabling it again
// continues. Deactivating the object ends the state: when the object becomes active again the controller
// starts over in its default state with no trigger set.
#include "platform/anim/controller_file.h"
#include "platform/core/engine.h"

#include <limits>
#include <memory>
#include <set>
#include <string>

namespace by::anim {

// The field `controller` of a scene file: the controller file's resource path ("Animations/Cloud"). The
// file is read and checked when the scene is read, so a broken controller stops the scene load.
struct ControllerRef {
    std::string resource;
    std::shared_ptr<const ControllerDef> def;
};

class AnimationController : public Component {
public:
    // Passing no normalised time to play() plays the state from its start unless it is already playing.
    static constexpr float keep_playing = -std::numeric_limits<float>::infinity();

    ControllerRef controller;

    AnimationController();
    AnimationController(const AnimationController& other);
    ~AnimationController() override;

    // Loads the controller file at `resource_path` and starts its default state if enabled; false (and an
    // error line naming the file and place) when the file is missing or broken.
    bool set_controller(const std::string& resource_path);

    // Plays `state` on `layer` (−1 or 0: a controller has the one layer 0) from `normalized_time`:
    // - omitted (keep_playing): a state that is already playing continues; any other starts from 0;
    // - negative: the state starts over from its beginning, even when it is already playing;
    // - 0 or more: the state starts at that fraction of its length (looping states wrap, others stop at
    //   their end).
    void play(const std::string& state, int layer = -1, float normalized_time = keep_playing);
    // A trigger stays set until a transition uses it or it is reset.
    void set_trigger(const std::string& trigger);
    void reset_trigger(const std::string& trigger);
    bool is_trigger_set(const std::string& trigger) const { return triggers_.count(trigger) > 0; }

    // The current state's name (empty before any), its time in seconds within the current pass, and its
    // normalised time counting passes (1.5 is halfway through the second pass of a looping state).
    const std::string& state() const;
    bool is_playing(const std::string& state) const { return this->state() == state; }
    float state_time() const { return static_cast<float>(time_); }
    float normalized_time() const;
    // Length in seconds of a state of this controller (0 when it has no such state).
    float state_length(const std::string& state) const;

    void on_enable() override;
    void on_disable() override;

    // One step of the frame: time, events, transitions, pose. Called by the AnimationSystem.
    void advance(double dt, long long frame);

    static void describe(Describer<AnimationController>& d);
    static int instances() { return instances_; }

private:
    void enter(int state, float normalized_time);
    void move_time(double dt);
    bool fire_events(double from, double to, bool include_end);
    void apply_pose();
    void call_event(const Event& e, std::size_t index);
    void complain_once(const std::string& key, const std::string& text);

    static int instances_;
    int state_ = -1;
    double time_ = 0; // seconds within the current pass
    long long passes_ = 0;
    bool finished_ = false; // a non-looping state has reached its end
    long long started_frame_ = -1;
    unsigned long long entry_ = 0; // counts state starts, so events can tell that one has replaced theirs
    bool restart_on_enable_ = true;
    Vec3 applied_offset_{};
    float applied_turn_ = 0;
    bool sprite_turned_ = false;
    Vec3 applied_factor_{1, 1, 1};
    std::string shown_picture_;
    std::set<std::string> triggers_;
    std::set<std::string> complaints_;
};

// Advances every live controller at step 7, in tree order; added to the engine on construction, removed
// on destruction (the engine must outlive it). Construct it before the tween library so that, where both
// move the same property, the tween that game code started explicitly writes last and wins.
class AnimationSystem : public System {
public:
    explicit AnimationSystem(Engine& engine);
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;
    void advance() override;

private:
    Engine& engine_;
};

// Adds AnimationController to the registry and binds the drawing components that exist in this build.
void register_types();

} // namespace by::anim
