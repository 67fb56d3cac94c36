/*
 * Plays the states of a controller file on a scene object. AnimationSystem::advance gathers the
 * live controllers and advances each one: time moves and fires events, then the first fitting
 * transition may enter another state, then the pose is written to the object. enter is the one way
 * into a state and raises entry_, so code that has just called an event can tell whether the event
 * changed the state. The applied_ fields remember what relative tracks have added to the object,
 * so that enter can take it off again.
 */
#include "platform/anim/animation_controller.h"

#include "platform/anim/visual.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"
#include "platform/core/trace.h"

#include <cmath>

namespace by {
// Only this file describes a controller field, so its codec stays here.
template <> struct FieldCodec<anim::ControllerRef> {
    static void load(anim::ControllerRef& out, const Json& j, LoadContext& ctx, const std::string& where);
    static void remap(anim::ControllerRef&, const RefMap&) {}
};
} // namespace by

namespace by::anim {

#ifdef BY_ANIM_SPRITE_VISUAL
void add_sprite_visual();
#endif
#ifdef BY_ANIM_IMAGE_VISUAL
void add_image_visual();
#endif

namespace {
// Game time is a sum of frame times: a pass that ends on a frame boundary must not slip a frame.
constexpr double time_epsilon = 1e-6;
} // namespace

// The count lets AnimationSystem::advance skip its walk through the scene when no controller
// exists.
int AnimationController::instances_ = 0;

AnimationController::AnimationController() {
    ++instances_;
}

// A copy (a spawned clone) takes the controller file and starts fresh.
AnimationController::AnimationController(const AnimationController& other)
    : Component(other), controller(other.controller) {
    // The destructor counts copies down as well, so a copy has to be counted up.
    ++instances_;
}

AnimationController::~AnimationController() {
    --instances_;
}

// The new file is loaded before anything is assigned, so a broken one leaves the old controller,
// state and triggers in place. When the component is not live, the default state is entered once
// it is enabled.
bool AnimationController::set_controller(const std::string& resource_path) {
    try {
        controller = {resource_path, load(resource_path)};
    } catch (const ContentFileError& e) {
        log::error(e.what());
        return false;
    }
    state_ = -1;
    triggers_.clear();
    if (is_live())
        enter(controller.def->default_state, 0);
    else
        restart_on_enable_ = true;
    return true;
}

// Returns a reference, so the empty name must be static. A state's name belongs to the controller
// definition and is good only as long as that definition is held.
const std::string& AnimationController::state() const {
    static const std::string none;
    if (!controller.def || state_ < 0) return none;
    return controller.def->states[static_cast<std::size_t>(state_)].name;
}

// Whole passes count too: 2 passes of a 2 s state and 0.5 s into the next give 2.25. A state of no
// length would divide by zero, so it reads 0 until finished and 1 after.
float AnimationController::normalized_time() const {
    if (!controller.def || state_ < 0) return 0;
    const StateDef& s = controller.def->states[static_cast<std::size_t>(state_)];
    if (s.length <= 0) return finished_ ? 1.0f : 0.0f;
    return static_cast<float>((static_cast<double>(passes_) * s.length + time_) / s.length);
}

float AnimationController::state_length(const std::string& name) const {
    if (!controller.def) return 0;
    const int i = controller.def->find(name);
    return i < 0 ? 0 : controller.def->states[static_cast<std::size_t>(i)].length;
}

// insert reports whether the key is new, so a fault that recurs in each frame is logged once for
// this controller.
void AnimationController::complain_once(const std::string& key, const std::string& text) {
    if (complaints_.insert(key).second) log::error(text);
}

void AnimationController::play(const std::string& name, int layer, float normalized_time) {
    if (layer != -1 && layer != 0) {
        log::error("animation controller of " + object().path() + ": no layer " + std::to_string(layer) +
                   " (a controller has the one layer 0)");
        return;
    }
    if (!controller.def) {
        complain_once("no controller", "animation controller of " + object().path() +
                                           " has no controller file to play \"" + name + "\" from");
        return;
    }
    const int i = controller.def->find(name);
    if (i < 0) {
        log::error(controller.def->shown_name + ": no state \"" + name + "\" (played on " + object().path() +
                   ")");
        return;
    }
    // keep_playing leaves a state that is already running at its present time. Another value
    // enters the state anew even if it is the current one: 0.5 starts halfway, and a negative
    // value or NaN starts at 0.
    if (normalized_time == keep_playing) {
        if (i != state_) enter(i, 0);
    } else if (std::isnan(normalized_time) || normalized_time < 0) {
        enter(i, 0);
    } else {
        enter(i, normalized_time);
    }
}

// A trigger waits in the set until a transition takes it, reset_trigger removes it or a restart
// clears the set; setting it twice is the same as once. It is kept even when no transition uses
// it.
void AnimationController::set_trigger(const std::string& trigger) {
    triggers_.insert(trigger);
    if (trace::enabled()) trace::emit("anim", {{"path", object().path()}, {"trigger", trigger}});
    if (controller.def && !controller.def->uses_trigger(trigger))
        complain_once("trigger " + trigger, controller.def->shown_name +
                                                ": no transition uses the trigger \"" + trigger +
                                                "\" (set on " + object().path() + ")");
}

void AnimationController::reset_trigger(const std::string& trigger) {
    triggers_.erase(trigger);
}

void AnimationController::on_enable() {
    if (restart_on_enable_ && controller.def) {
        // Triggers set before the object went away must not fire transitions in the fresh start.
        triggers_.clear();
        enter(controller.def->default_state, 0);
    }
    restart_on_enable_ = false;
}

void AnimationController::on_disable() {
    // Disabled by hand it freezes; gone with its object it starts over when the object comes back.
    if (!object().active_in_scene()) restart_on_enable_ = true;
}

void AnimationController::enter(int index, float normalized_time) {
    const StateDef& s = controller.def->states[static_cast<std::size_t>(index)];
    SceneObject& o = object();
    // Takes off what the last state's relative tracks added and keeps changes made by others: at
    // position 10 with an applied offset of 3 the object returns to 7. The turn is undone likewise
    // and the scale by division. Without this the next state would build on a leftover.
    o.local_position = o.local_position - applied_offset_;
    applied_offset_ = {};
    o.local_rotation -= applied_turn_;
    applied_turn_ = 0;
    o.local_scale = {o.local_scale.x / applied_factor_.x, o.local_scale.y / applied_factor_.y,
                     o.local_scale.z / applied_factor_.z};
    applied_factor_ = {1, 1, 1};
    if (sprite_turned_)
        if (auto [target, visual] = find_visual(o); target && visual->set_turn) visual->set_turn(*target, 0);
    sprite_turned_ = false;
    // Forgetting the picture makes the new state set its own, even if it has the same path as the
    // last one shown.
    shown_picture_.clear();
    state_ = index;
    passes_ = 0;
    finished_ = false;
    // A looping state splits the start time into passes and a rest: 2.25 with a length of 4 s
    // gives 2 passes and 1 s. A one-shot state stops at its end instead, so 1.5 means the full
    // length and finished. Events in the skipped stretch are not fired.
    if (s.loop && s.length > 0) {
        const float whole = std::floor(normalized_time);
        passes_ = static_cast<long long>(whole);
        time_ = static_cast<double>(normalized_time - whole) * s.length;
    } else {
        time_ = static_cast<double>(std::min(normalized_time, 1.0f)) * s.length;
        finished_ = s.length > 0 && normalized_time >= 1;
    }
    // advance compares this with its own frame, so a state shows its starting pose in the frame it
    // was entered and moves from the next.
    started_frame_ = has_engine() ? engine().time.frame : -1;
    ++entry_;
    // A state entered while a restart is pending wins over it, so on_enable does not put the
    // default state back.
    restart_on_enable_ = false;
    if (trace::enabled()) trace::emit("anim", {{"path", o.path()}, {"state", s.name}});
}

void AnimationController::advance(double dt, long long frame) {
    if (!controller.def || state_ < 0) return;
    const auto def = controller.def; // an event may replace the controller file
    // If an event in move_time enters another state, the transitions are left for the next frame,
    // because that state has just begun.
    const unsigned long long entry = entry_;
    if (started_frame_ != frame) move_time(dt);
    if (entry_ == entry && is_live()) {
        const float nt = normalized_time();
        // Transitions are tried in the order of the file and the first that fits is taken, so at
        // most one happens per frame.
        for (const TransitionDef& t : def->transitions) {
            if (t.from != TransitionDef::any_state && t.from != state_) continue;
            if (!t.trigger.empty() && !triggers_.count(t.trigger)) continue;
            // A negative exit time means no such condition. nt counts passes, so 2.5 on a looping
            // state waits until the middle of its third pass; the small margin keeps rounding from
            // costing a frame.
            if (t.exit_time >= 0 && nt + 1e-6f < t.exit_time) continue;
            // The trigger is used up only by the transition taken; one refused for its exit time
            // keeps waiting.
            if (!t.trigger.empty()) triggers_.erase(t.trigger);
            enter(t.to, 0);
            break;
        }
    }
    // The pose comes after the transitions, so a state entered above shows its first pose in this
    // same frame.
    if (is_live() && controller.def && state_ >= 0) apply_pose();
}

void AnimationController::move_time(double dt) {
    const StateDef& s = controller.def->states[static_cast<std::size_t>(state_)];
    if (dt <= 0 || finished_) return;
    if (!s.loop) {
        // The margin lets sums of frame times reach the end: with a length of 1 s, a total of
        // 0.9999999 counts as finished.
        const bool end = time_ + dt + time_epsilon >= s.length;
        const double to = end ? s.length : time_ + dt;
        const double from = time_;
        // Time and the finished mark are set before the events fire, since an event may enter
        // another state whose values must not be overwritten afterwards.
        time_ = to;
        if (end) finished_ = true;
        fire_events(from, to, end);
        return;
    }
    // Takes the frame apart at the ends of passes. With a length of 1 s, at 0.9 s and with 0.3 s
    // to go, it fires 0.9 to 1.0, counts a pass and goes on from 0 to 0.2.
    const unsigned long long entry = entry_;
    double remaining = dt;
    // A frame longer than many passes still fires every pass's events, within reason.
    for (int guard = 0; remaining > 0 && guard < 10000; ++guard) {
        const double to_end = s.length - time_;
        if (remaining + time_epsilon < to_end) {
            const double from = time_;
            time_ += remaining;
            fire_events(from, time_, false);
            return;
        }
        const double from = time_;
        time_ = s.length;
        const bool go_on = fire_events(from, s.length, true);
        // time_ and passes_ now belong to the state the event entered, so they are left alone.
        if (entry_ != entry) return;
        // The pass is over even when an event switched the controller off: its end never fires twice.
        remaining = std::max(0.0, remaining - to_end);
        time_ = 0;
        ++passes_;
        if (!go_on) return;
    }
}

// Fires the events in [from, to), or [from, to] at the end of a pass; false when an event has started
// another state or switched the controller off.
bool AnimationController::fire_events(double from, double to, bool include_end) {
    // Holding the definition keeps s and its events alive even if an event replaces the controller
    // file.
    const auto def = controller.def;
    const StateDef& s = def->states[static_cast<std::size_t>(state_)];
    const unsigned long long entry = entry_;
    for (std::size_t i = 0; i < s.events.size(); ++i) {
        const Event& e = s.events[i];
        if (e.time < from) continue;
        // An event at 0.5 is left out by a frame from 0.4 to 0.5 and fired by the one from 0.5 to
        // 0.6, so it fires once. Stopping at the first later event relies on the events being
        // sorted by time.
        if (e.time > to || (e.time == to && !include_end)) break;
        call_event(e, i);
        if (entry_ != entry || !is_live()) return false;
    }
    return true;
}

void AnimationController::call_event(const Event& e, std::size_t index) {
    SceneObject& o = object();
    bool called = false;
    // Several components may have the operation, and each of them is called. The loop goes by
    // index and reads the size again each time, because an operation may change the list.
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        Component& c = *o.components()[i];
        const TypeInfo* info = Registry::get().find(c);
        if (!info || !info->operation(e.operation)) continue;
        Registry::get().call(c, e.operation, e.arg);
        called = true;
    }
    if (!called) {
        // Nothing was called, so state_ is still the state that fired the event.
        const std::string& name = controller.def->states[static_cast<std::size_t>(state_)].name;
        complain_once("event " + name + " " + std::to_string(index),
                      controller.def->shown_name + ": no component of " + o.path() + " has the operation \"" +
                          e.operation + "\" called by the event at " + std::to_string(e.time) +
                          " s of state \"" + name + "\"");
    }
}

void AnimationController::apply_pose() {
    const StateDef& s = controller.def->states[static_cast<std::size_t>(state_)];
    SceneObject& o = object();
    for (const Track& track : s.tracks) {
        switch (track.property) {
        case Property::position: {
            const auto v = sample(track, static_cast<float>(time_));
            const Vec3 offset{v[0], v[1], v[2]};
            // Moves the object by the change alone: an applied offset of 2 and a new one of 5 add
            // 3, which keeps movement from elsewhere.
            o.local_position = o.local_position + (offset - applied_offset_);
            applied_offset_ = offset;
            break;
        }
        case Property::scale: {
            const auto v = sample(track, static_cast<float>(time_));
            // An absolute scale overwrites the object's own and is not recorded in
            // applied_factor_, so enter does not undo it and it outlasts the state.
            if (!track.relative) {
                o.local_scale = {v[0], v[1], v[2]};
                break;
            }
            const Vec3 now = o.local_scale, was = applied_factor_;
            // Dividing by the old factor recovers the base: a scale of 6 under factor 2 is 3, and
            // a new factor of 3 makes it 9.
            o.local_scale = {now.x / was.x * v[0], now.y / was.y * v[1], now.z / was.z * v[2]};
            applied_factor_ = {v[0], v[1], v[2]};
            break;
        }
        case Property::rotation: {
            const float r = sample(track, static_cast<float>(time_))[0];
            if (!track.relative) {
                o.local_rotation = r;
                break;
            }
            o.local_rotation += r - applied_turn_;
            applied_turn_ = r;
            break;
        }
        case Property::sprite_rotation: {
            auto [target, visual] = find_visual(o);
            if (!target || !visual->set_turn) {
                complain_once("turn", controller.def->shown_name + ": state \"" + s.name +
                                          "\" turns the sprite of " + o.path() + ", which has none");
                break;
            }
            visual->set_turn(*target, sample(track, static_cast<float>(time_))[0]);
            // Tells enter to turn the sprite back to 0 when this state is left.
            sprite_turned_ = true;
            break;
        }
        case Property::color:
        case Property::alpha:
        case Property::picture: {
            auto [target, visual] = find_visual(o);
            if (!target) {
                complain_once("visual", controller.def->shown_name + ": state \"" + s.name +
                                            "\" animates the " + "colour or picture of " + o.path() +
                                            ", which has no sprite or image");
                break;
            }
            if (track.property == Property::picture) {
                const std::string& p = sample_picture(track, static_cast<float>(time_));
                // The picture is set only when the path changes, not in each frame that samples
                // the same one.
                if (p != shown_picture_) {
                    visual->set_picture(*target, p);
                    shown_picture_ = p;
                }
                break;
            }
            const auto v = sample(track, static_cast<float>(time_));
            // An alpha track starts from the present colour and replaces only its fourth part,
            // leaving red, green and blue to others.
            Color c = visual->color(*target);
            if (track.property == Property::color)
                c = {v[0], v[1], v[2], v[3]};
            else
                c.a = v[3];
            visual->set_color(*target, c);
            break;
        }
        }
    }
}

// play needs a wrapper because it takes a layer and a time as well, while an operation here passes
// one argument.
void AnimationController::describe(Describer<AnimationController>& d) {
    d.field("controller", &AnimationController::controller)
        .op_fn("play", ArgKind::text,
               [](AnimationController& a, const Arg& s) { a.play(std::get<std::string>(s)); })
        .op("set_trigger", &AnimationController::set_trigger)
        .op("reset_trigger", &AnimationController::reset_trigger);
}

// ---- System ---------------------------------------------------------------------------------------------

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {
    engine_.add_system(this);
}
AnimationSystem::~AnimationSystem() {
    // The engine was given a pointer to this system, so it has to be withdrawn before the system
    // is gone.
    engine_.remove_system(this);
}

void AnimationSystem::advance() {
    if (AnimationController::instances() == 0) return;
    // Gathered first: events may add, remove and reorder objects while controllers advance.
    std::vector<Handle<AnimationController>> live;
    engine_.visit_all([&](SceneObject& o) {
        if (!o.active_in_scene()) return;
        for (auto& c : o.components())
            if (auto* a = dynamic_cast<AnimationController*>(c.get()); a && a->is_live())
                live.emplace_back(a);
    });
    // Liveness is asked again, since an event of an earlier controller may have destroyed or
    // disabled a later one. Controllers added meanwhile wait for the next call.
    for (auto& h : live)
        if (AnimationController* a = h.get(); a && a->is_live())
            a->advance(engine_.time.delta, engine_.time.frame);
}

// The flag makes repeated calls do nothing, so several callers may ask for the types. The sprite
// and image visuals join only in builds that define their switches.
void register_types() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry::get().add<AnimationController>("AnimationController");
#ifdef BY_ANIM_SPRITE_VISUAL
    add_sprite_visual();
#endif
#ifdef BY_ANIM_IMAGE_VISUAL
    add_image_visual();
#endif
}

} // namespace by::anim

namespace by {
// Null and an empty path both leave the field without a controller, which is no error here; play
// complains later if it is asked for a state.
void FieldCodec<anim::ControllerRef>::load(anim::ControllerRef& out, const Json& j, LoadContext&,
                                           const std::string& where) {
    out = {};
    if (j.is_null()) return;
    if (!j.is_string())
        expected("the resource path of an animation controller, such as \"Animations/Cloud\"", j, where);
    if (j.get<std::string>().empty()) return;
    try {
        out = {j.get<std::string>(), anim::load(j.get<std::string>())};
    } catch (const ContentFileError& e) {
        // Rethrown with the field's place, so the message tells where the broken file was named as
        // well as what is wrong with it.
        throw ContentError(std::string("broken animation controller: ") + e.what(), where);
    }
}
} // namespace by
