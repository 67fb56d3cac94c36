/*
 * Runs the world: it loads scenes, keeps the object tree, calls component hooks and schedules
 * starts, physics steps, routines, delayed calls and destruction. frame() is the spine, and its
 * phase order decides what a hook sees. Structural changes set tree_dirty_, and rebuild_order then
 * refreshes the flat hook list that the physics and frame loops walk. Hooks may call back into the
 * engine at almost any point, so flags are set before hooks run and queues are moved out before
 * they are processed. Destruction is only queued by destroy() and carried out near the end of the
 * frame.
 */
#include "platform/core/engine.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/scene_file.h"
#include "platform/core/trace.h"

#include <algorithm>
#include <cmath>

namespace by {
namespace {
Engine* current_engine = nullptr;
// Game time accumulates in steps of a frame; waits that land on a frame boundary must not miss it.
constexpr double time_epsilon = 1e-6;

// Visits the parent before its children. The child count is read again on each turn, so children
// appended by `fn` are visited too.
void walk(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
    fn(o);
    for (std::size_t i = 0; i < o.children().size(); ++i)
        walk(*o.children()[i], fn);
}
} // namespace

// Requires a constructed engine, because the pointer is dereferenced unchecked; ask has_engine()
// first where one may not exist.
Engine& engine() {
    return *current_engine;
}
bool has_engine() {
    return current_engine != nullptr;
}

Engine::Engine() {
    static unsigned long long engines = 0;
    serial_ = ++engines;
    active_.name = "";
    kept_.name = "KeptAlive";
    current_engine = this;
    // The clock captures this engine, so the destructor has to replace it before the object goes
    // away.
    trace::set_clock([this] { return std::pair<long long, double>{time.frame, time.game_time}; });
}

Engine::~Engine() {
    // Objects go without hooks: the run is over.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    // Coroutine frames are freed before the objects, so locals inside a routine are destroyed
    // while the components they may refer to still exist.
    routines_.clear();
    active_.roots_.clear();
    kept_.roots_.clear();
    trace::set_clock({});
    // If a newer engine has registered itself in the meantime, its pointer stays in place.
    if (current_engine == this) current_engine = nullptr;
}

void Engine::set_time_scale(double scale) {
    if (scale == time.scale) return;
    time.scale = scale;
    trace::emit("timescale", {{"value", scale}});
}

void Engine::add_system(System* system) {
    // The pointer is not owned: a system must outlive its registration or be taken out with
    // remove_system.
    systems_.push_back(system);
}
void Engine::remove_system(System* system) {
    std::erase(systems_, system);
}

// ---- Scenes ---------------------------------------------------------------------------------------------

void Engine::set_build_list(std::vector<std::string> names) {
    build_list_ = std::move(names);
}

int Engine::build_index_of(const std::string& name) const {
    // With duplicate names the lowest index wins.
    for (std::size_t i = 0; i < build_list_.size(); ++i)
        if (build_list_[i] == name) return static_cast<int>(i);
    return -1;
}

void Engine::load_scene(const std::string& name, bool async) {
    const int index = build_index_of(name);
    if (index < 0) {
        log::error("no scene named \"" + name + "\" in the build list");
        return;
    }
    load_scene(index, async);
}

void Engine::load_scene(int index, bool async) {
    if (index < 0 || index >= static_cast<int>(build_list_.size())) {
        log::error("no scene with build index " + std::to_string(index));
        return;
    }
    // A request made in frame 10 is ready in frame 11, or in frame 12 when async. A later request
    // overwrites one still waiting, so at most one load is pending.
    pending_load_ = {index, time.frame + (async ? 2 : 1)};
}

void Engine::start_in_scene(const std::string& name) {
    const int index = build_index_of(name);
    if (index < 0) throw ContentFileError("no scene named \"" + name + "\" in the build list");
    // Using the current frame as the ready frame lets the next call pass its check at once instead
    // of waiting for frame().
    pending_load_ = {index, time.frame};
    complete_pending_load();
}

void Engine::complete_pending_load() {
    if (pending_load_.index < 0 || time.frame < pending_load_.ready_frame) return;
    const int index = pending_load_.index;
    // Cleared before reading and before any hook runs: a broken file is not retried every frame,
    // and a load requested by a hook below is kept for a later frame.
    pending_load_ = {};
    const std::string& name = build_list_[static_cast<std::size_t>(index)];

    // Read first: a broken file leaves the old scene running rather than an empty world.
    std::vector<std::unique_ptr<SceneObject>> roots;
    try {
        roots = content::read_scene(content::scene_file(name));
    } catch (const ContentFileError& e) {
        log::error(e.what());
        return;
    }

    // All old roots are torn down before any is freed, so a destroy hook can still reach objects
    // under other roots. Kept-alive objects are left alone.
    for (auto& root : active_.roots_)
        tear_down(*root);
    active_.roots_.clear();
    active_.name = name;
    active_.build_index = index;
    for (auto& root : roots) {
        root->scene_ = &active_;
        walk(*root, [&](SceneObject& o) { o.scene_ = &active_; });
        active_.roots_.push_back(std::move(root));
    }
    // The old components are gone, so order_ holds stale pointers until it is rebuilt.
    tree_dirty_ = true;
    emit_scene_event();
    // Activation starts only once every root is in place, so creation hooks can find the whole
    // scene. Roots added by a hook are already active when the loop reaches them, and
    // activate_tree skips those.
    for (std::size_t i = 0; i < active_.roots_.size(); ++i)
        activate_tree(*active_.roots_[i]);
}

void Engine::emit_scene_event() const {
    trace::emit("scene", {{"name", active_.name}, {"index", active_.build_index}});
}

// ---- Activity and hooks ---------------------------------------------------------------------------------

void Engine::activate_tree(SceneObject& root) {
    // An object is active in the scene only if its own switch is on and its parent is active. A
    // child switched off by itself therefore ends the descent into its branch.
    const bool parent_active = !root.parent_ || root.parent_->active_in_scene_;
    if (!parent_active || !root.active_self_ || root.active_in_scene_) return;
    create_and_enable(root);
    for (std::size_t i = 0; i < root.children_.size(); ++i)
        activate_tree(*root.children_[i]);
}

void Engine::create_and_enable(SceneObject& o) {
    // Set before the hooks so that they see an active object. Both loops test it again on each
    // turn and stop as soon as a hook deactivates the object.
    o.active_in_scene_ = true;
    // Creation of every component first, then enabling; a hook may deactivate the object again.
    for (std::size_t i = 0; i < o.components_.size() && o.active_in_scene_; ++i) {
        Component& c = *o.components_[i];
        if (!c.created_ && !c.doomed_) {
            // Set before the call, so creation runs once per component however often the object is
            // reactivated.
            c.created_ = true;
            c.on_create();
        }
    }
    for (std::size_t i = 0; i < o.components_.size() && o.active_in_scene_; ++i) {
        Component& c = *o.components_[i];
        if (c.enabled_ && !c.doomed_) enable_component(c);
    }
}

void Engine::deactivate_tree(SceneObject& root) {
    if (!root.active_in_scene_) return;
    // Cleared first, so the hooks see an inactive object and a nested deactivation returns at
    // once. The children's own switches are untouched, which lets a later activation restore just
    // those that were on.
    root.active_in_scene_ = false;
    for (std::size_t i = 0; i < root.components_.size(); ++i) {
        Component& c = *root.components_[i];
        stop_routines(c);
        if (c.live_) disable_component(c);
    }
    for (std::size_t i = 0; i < root.children_.size(); ++i)
        deactivate_tree(*root.children_[i]);
}

void Engine::enable_component(Component& c) {
    if (c.live_) return;
    // Set before the hook, so enabling again from inside it does nothing.
    c.live_ = true;
    c.on_enable();
    // The start hook runs once in a component's life. start_queued_ keeps a component that is
    // toggled several times before its start from entering the list twice.
    if (!c.started_ && !c.start_queued_) {
        c.start_queued_ = true;
        pending_starts_.push_back(&c);
    }
}

// Routines are not stopped here: they follow the activity of the object, not the enabled flag of
// the component.
void Engine::disable_component(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    c.on_disable();
}

void Engine::object_activity_changed(SceneObject& o, bool was_active) {
    // Compares effective activity. Switching on a child under an inactive parent gives false
    // before and after, so no hook runs until the parent is activated.
    const bool parent_active = !o.parent_ || o.parent_->active_in_scene_;
    const bool now = parent_active && o.active_self_;
    if (now == was_active) return;
    if (now)
        activate_tree(o);
    else
        deactivate_tree(o);
}

void Engine::object_reparented(SceneObject& o) {
    for (auto& sys : systems_)
        sys->object_reparented(o);
}

void Engine::component_attached(Component& c) {
    tree_dirty_ = true;
    SceneObject& o = c.object();
    // On an inactive object creation waits for activate_tree.
    if (!o.active_in_scene_) return;
    c.created_ = true;
    c.on_create();
    // Activity is tested again because the creation hook may have switched the object off.
    if (c.enabled_ && o.active_in_scene_) enable_component(c);
}

void Engine::component_enabled_changed(Component& c) {
    if (!c.object_->active_in_scene_) return;
    if (c.enabled_) {
        // Happens when one component's creation hook enables a sibling whose own turn has not
        // come. The sibling is created here first, and the loop in create_and_enable then skips
        // it.
        if (!c.created_) {
            c.created_ = true;
            c.on_create();
        }
        enable_component(c);
    } else {
        disable_component(c);
    }
}

// Runs the closing hooks but frees nothing; the caller removes the object from its owning list
// afterwards. Deactivation covers the whole subtree first, so each disabling hook in it comes
// before the first destroy hook. Components that were never created get no destroy hook.
void Engine::tear_down(SceneObject& o) {
    for (auto& sys : systems_)
        sys->object_leaving(o);
    if (o.active_in_scene_) deactivate_tree(o);
    for (auto& c : o.components_) {
        stop_routines(*c);
        if (c->created_) c->on_destroy();
    }
    for (auto& child : o.children_)
        tear_down(*child);
}

// ---- Objects --------------------------------------------------------------------------------------------

SceneObject* Engine::place(std::unique_ptr<SceneObject> object, SceneObject* parent) {
    SceneObject* o = object.get();
    // A child takes its parent's scene, so an object placed under a kept-alive parent is kept
    // alive as well.
    Scene* scene = parent ? parent->scene_ : &active_;
    walk(*o, [&](SceneObject& x) { x.scene_ = scene; });
    o->parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(object));
    else
        active_.roots_.push_back(std::move(object));
    tree_dirty_ = true;
    // No hook has run yet; callers activate the tree once it is in place.
    return o;
}

SceneObject* Engine::create_object(const std::string& name, SceneObject* parent) {
    SceneObject* o = place(std::make_unique<SceneObject>(name), parent);
    activate_tree(*o);
    return o;
}

void Engine::visit_all(const std::function<void(SceneObject&)>& fn) const {
    for (std::size_t i = 0; i < kept_.roots_.size(); ++i)
        walk(*kept_.roots_[i], fn);
    for (std::size_t i = 0; i < active_.roots_.size(); ++i)
        walk(*active_.roots_[i], fn);
}

namespace {
SceneObject* find_active(SceneObject& o, const std::string& name) {
    // Nothing below an inactive object is active, so the whole branch can be skipped.
    if (!o.active_in_scene()) return nullptr;
    if (o.name == name) return &o;
    for (auto& c : o.children())
        if (auto* hit = find_active(*c, name)) return hit;
    return nullptr;
}
} // namespace

SceneObject* Engine::find(const std::string& name) const {
    for (auto& r : kept_.roots_)
        if (auto* hit = find_active(*r, name)) return hit;
    for (auto& r : active_.roots_)
        if (auto* hit = find_active(*r, name)) return hit;
    return nullptr;
}

SceneObject* Engine::find_path(const std::string& path) const {
    if (path.size() < 2 || path[0] != '/') return nullptr;
    const std::size_t slash = path.find('/', 1);
    // For "/Root/Child/Leaf" the second slash is at 5, so the root name is "Root" and find_child
    // receives "Child/Leaf". For "/Root" there is no second slash and the root itself is the
    // answer.
    const std::string root = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    for (const Scene* s : {&kept_, &active_})
        for (auto& r : s->roots_) {
            if (r->name != root) continue;
            if (slash == std::string::npos) return r.get();
            // A miss does not end the search, since another root may have the same name.
            if (auto* hit = r->find_child(path.substr(slash + 1))) return hit;
        }
    return nullptr;
}

SceneObject* Engine::spawn(const SceneObject& source, SceneObject* parent) {
    RefMap map;
    std::function<std::unique_ptr<SceneObject>(const SceneObject&, SceneObject*)> copy =
        [&](const SceneObject& src, SceneObject* new_parent) {
            auto o = std::make_unique<SceneObject>(src.name);
            o->tag = src.tag;
            o->local_position = src.local_position;
            o->local_rotation = src.local_rotation;
            o->local_scale = src.local_scale;
            // Written straight to the field, so no activity hooks run on a half-built copy.
            o->active_self_ = src.active_self_;
            o->parent_ = new_parent;
            map[&src] = o.get();
            for (auto& c : src.components_) {
                const TypeInfo* info = Registry::get().find(*c);
                if (!info) {
                    log::error("cannot copy an unregistered component of " + src.path());
                    // The copy goes on without this component.
                    continue;
                }
                auto cc = info->clone(*c);
                cc->object_ = o.get();
                o->components_.push_back(std::move(cc));
            }
            for (auto& child : src.children_)
                o->children_.push_back(copy(*child, o.get()));
            return o;
        };
    auto root = copy(source, nullptr);
    root->name = source.name + "(Clone)";
    // References are remapped in a second pass, because a field may point to an object copied
    // later than its owner; only now does the map hold the whole tree.
    walk(*root, [&](SceneObject& o) {
        for (auto& c : o.components_)
            if (const TypeInfo* info = Registry::get().find(*c))
                for (auto& f : info->fields)
                    f.remap(*c, map);
    });
    SceneObject* o = place(std::move(root), parent);
    trace::emit("spawn", {{"path", o->path()}});
    // Comes last, so creation hooks see a complete tree with remapped fields, already under its
    // parent.
    activate_tree(*o);
    return o;
}

SceneObject* Engine::spawn(const std::string& resource_path, SceneObject* parent) {
    auto file = resources::resolve(resource_path, {".json"});
    if (!file) {
        log::error("no template at resource path \"" + resource_path + "\"");
        return nullptr;
    }
    std::unique_ptr<SceneObject> root;
    try {
        root = content::read_template(*file);
    } catch (const ContentFileError& e) {
        log::error(e.what());
        return nullptr;
    }
    root->name += "(Clone)";
    SceneObject* o = place(std::move(root), parent);
    trace::emit("spawn", {{"path", o->path()}});
    activate_tree(*o);
    return o;
}

SceneObject* Engine::spawn(const Template& source, SceneObject* parent) {
    // A live source object takes precedence over the resource path.
    if (auto* o = source.object.get()) return spawn(*o, parent);
    if (!source.resource.empty()) return spawn(source.resource, parent);
    log::error("spawn of an empty template");
    return nullptr;
}

void Engine::destroy(SceneObject* object) {
    if (!object || object->doomed_) return;
    // The whole subtree is marked but only its top is queued, so destroying a descendant
    // afterwards does nothing. Components do not get their own flag here and still receive hooks
    // until the end of the frame.
    walk(*object, [](SceneObject& o) { o.doomed_ = true; });
    doomed_objects_.push_back(object);
}

void Engine::destroy(Component* component) {
    if (!component || component->doomed_) return;
    // Unlike destroying an object, this flag silences the physics and frame hooks of the component
    // at once.
    component->doomed_ = true;
    doomed_components_.push_back(component);
}

void Engine::keep_alive(SceneObject* object) {
    if (!object || object->scene_ == &kept_) return;
    // Only roots can move between scenes, so a child is detached from its parent first.
    if (object->parent_) object->set_parent(nullptr);
    auto& roots = object->scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == object; });
    if (it == roots.end()) return;
    // Ownership is taken out before the erase, which would otherwise delete the object. No hooks
    // run: the object merely changes lists.
    auto self = std::move(*it);
    roots.erase(it);
    walk(*self, [&](SceneObject& o) { o.scene_ = &kept_; });
    kept_.roots_.push_back(std::move(self));
    tree_dirty_ = true;
}

// ---- Routines and delayed calls -------------------------------------------------------------------------

void Engine::start_routine(Component& owner, Routine routine) {
    // The coroutine frame is now owned here, so each path below must destroy it or store it.
    Routine::Handle h = routine.release();
    if (!h) return;
    if (h.done()) {
        h.destroy();
        return;
    }
    if (!owner.object_ || !owner.object_->active_in_scene_) {
        log::error("a timed routine cannot start on the inactive object " + owner.object().path());
        h.destroy();
        return;
    }
    routines_.push_back({&owner, h});
}

void Engine::stop_routines(const Component& owner) {
    Handle<Component> key(&owner);
    for (auto& r : routines_) {
        if (r.cancelled || !(r.owner == key)) continue;
        // The entry stays in the vector until the sweep, because run_routines may be walking it by
        // index right now.
        r.cancelled = true;
        // A routine that stops its own object finishes its current step first; the sweep frees it.
        if (r.handle != running_routine_) {
            r.handle.destroy();
            r.handle = nullptr;
        }
    }
}

void Engine::sweep_routines() {
    for (auto& r : routines_)
        if (r.handle && (r.cancelled || r.handle.done()) && r.handle != running_routine_) {
            r.handle.destroy();
            r.handle = nullptr;
        }
    std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
}

void Engine::run_routines() {
    const std::size_t count = routines_.size(); // routines started now wait for the next frame
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry& r = routines_[i];
        if (r.cancelled || !r.handle || r.handle.done()) continue;
        Component* owner = r.owner.get();
        // A disabled owner does not end its routine; a destroyed one or an inactive object does.
        if (!owner || !owner->object_->active_in_scene_) {
            r.cancelled = true;
            continue;
        }
        auto& p = r.handle.promise();
        // The frame test allows one step per frame at most. The tolerance lets a wait until 1.0
        // end at a game time of 0.9999995 rather than a frame later.
        if (time.frame <= p.frame_suspended || time.game_time + time_epsilon < p.resume_at) continue;
        // Copied because the resumed code may start routines, and a growing vector would leave `r`
        // dangling.
        Routine::Handle h = r.handle;
        running_routine_ = h;
        h.resume();
        running_routine_ = nullptr;
    }
    sweep_routines();
}

void Engine::call_later(Component& owner, const std::string& op, double seconds) {
    // Negative delays count as zero. A zero delay requested in a frame hook still runs in the same
    // frame, since delayed calls come after those hooks.
    calls_.push_back({&owner, op, time.game_time + std::max(0.0, seconds), call_seq_++});
}

void Engine::cancel_calls(const Component& owner, const std::string& op) {
    Handle<Component> key(&owner);
    // An empty operation name matches all calls of the owner.
    std::erase_if(calls_, [&](const DelayedCall& c) { return c.owner == key && (op.empty() || c.op == op); });
}

bool Engine::is_call_pending(const Component& owner, const std::string& op) const {
    Handle<Component> key(&owner);
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const DelayedCall& c) { return c.owner == key && (op.empty() || c.op == op); });
}

void Engine::run_delayed_calls() {
    // Due calls leave calls_ before any of them runs, so an operation may schedule or cancel calls
    // freely. One it schedules waits for the next frame, even with no delay.
    std::vector<DelayedCall> due;
    std::erase_if(calls_, [&](const DelayedCall& c) {
        if (!c.owner) return true; // dropped with its component
        if (time.game_time + time_epsilon < c.due) return false;
        due.push_back(c);
        return true;
    });
    std::stable_sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
        // Earlier due time first, then order of request: calls due at 1.5, 2.0 and 2.0 run in that
        // order, the two equal ones by seq.
        return a.due < b.due || (a.due == b.due && a.seq < b.seq);
    });
    for (auto& c : due)
        if (Component* comp = c.owner.get()) Registry::get().call(*comp, c.op);
}

// ---- Frame ----------------------------------------------------------------------------------------------

void Engine::rebuild_order() {
    // Holds raw pointers to inactive and disabled components too, so whatever removes a component
    // must set the flag, and callers must filter before calling a hook.
    if (!tree_dirty_) return;
    order_.clear();
    visit_all([&](SceneObject& o) {
        for (auto& c : o.components_)
            order_.push_back(c.get());
    });
    tree_dirty_ = false;
}

void Engine::run_pending_starts() {
    // Moved out because start hooks may enable further components; those join the fresh list and
    // wait for the next pass.
    auto list = std::move(pending_starts_);
    pending_starts_.clear();
    for (auto& h : list) {
        Component* c = h.get();
        if (!c) continue;
        // Cleared before the checks, so a component skipped as disabled can be queued again by
        // enable_component.
        c->start_queued_ = false;
        if (c->started_ || c->doomed_) continue;
        if (!c->live_) continue; // disabled before it started: starts when enabled again
        c->started_ = true;
        c->on_start();
    }
}

void Engine::run_physics_steps() {
    physics_accumulator_ += time.delta;
    // Whole steps are taken and the rest is carried over: with a step of 0.02 and 0.05
    // accumulated, two steps run and 0.01 remains. A time scale of zero adds nothing.
    int steps = static_cast<int>(std::floor((physics_accumulator_ + time_epsilon) / Time::physics_step));
    if (steps > Time::max_steps_per_frame) {
        steps = Time::max_steps_per_frame;
        physics_accumulator_ = steps * Time::physics_step; // the excess is dropped, not carried over
    }
    const double frame_delta = time.delta;
    time.in_physics_step = true;
    // Step hooks read the fixed step as their delta; the frame's value is restored after the loop.
    time.delta = Time::physics_step;
    for (int s = 0; s < steps; ++s) {
        physics_accumulator_ -= Time::physics_step;
        // Repeated for each step, because step hooks and contact handlers can change the tree.
        rebuild_order();
        const std::size_t n = order_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = order_[i];
            if (c->started_ && c->live_ && !c->doomed_) c->on_physics_step();
        }
        for (auto* sys : systems_)
            sys->step_world(Time::physics_step);
        for (auto* sys : systems_)
            sys->deliver_contacts();
    }
    // The tolerance can grant a step slightly early and leave a tiny negative remainder.
    if (physics_accumulator_ < 0) physics_accumulator_ = 0;
    time.in_physics_step = false;
    time.delta = frame_delta;
}

void Engine::frame(double real_dt) {
    // Advanced first, so loads due in this frame and routines suspended in the last one pass their
    // frame tests.
    ++time.frame;
    time.unscaled_delta = real_dt;
    time.unscaled_time += real_dt;
    time.delta = real_dt * time.scale;

    // Loading precedes the advance of game time, so creation hooks of a new scene still read the
    // previous frame's game time.
    complete_pending_load(); // 1
    run_pending_starts();
    for (auto* sys : systems_)
        sys->latch_input();       // 2
    time.game_time += time.delta; // 3
    run_physics_steps();
    for (auto* sys : systems_)
        sys->deliver_presses(); // 4
    // A second pass, so components enabled during physics or presses are started before the frame
    // hooks, which skip whatever has not started.
    run_pending_starts();       // 5
    rebuild_order();
    {
        // The length is fixed and order_ is not rebuilt in the loop, so components attached by a
        // frame hook get their first frame hook in a later frame.
        const std::size_t n = order_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = order_[i];
            if (c->started_ && c->live_ && !c->doomed_) c->on_frame();
        }
    }
    run_delayed_calls(); // 6
    run_routines();
    for (auto* sys : systems_)
        sys->advance(); // 7
    for (auto* sys : systems_)
        sys->draw();  // 8
    destroy_doomed(); // 9
    for (auto* sys : systems_)
        sys->end_frame();
    if (quit_requested_ && !quit_done_) quit_now();
}

void Engine::destroy_doomed() {
    // Both queues are moved out before their hooks run, so anything a destroy hook dooms is
    // handled in the next frame.
    auto components = std::move(doomed_components_);
    doomed_components_.clear();
    for (auto& h : components) {
        Component* c = h.get();
        if (!c) continue;
        stop_routines(*c);
        if (c->live_) disable_component(*c);
        if (c->created_) c->on_destroy();
        auto& list = c->object_->components_;
        std::erase_if(list, [c](auto& p) { return p.get() == c; });
        tree_dirty_ = true;
    }
    auto objects = std::move(doomed_objects_);
    doomed_objects_.clear();
    for (auto& h : objects) {
        SceneObject* o = h.get();
        if (!o) continue; // went with an ancestor
        // Traced while the object is still attached, since its path depends on its ancestors.
        trace::emit("destroy", {{"path", o->path()}});
        tear_down(*o);
        // The list that owns the object is its parent's children or, for a root, its scene's
        // roots; erasing it there frees the whole subtree.
        auto& list = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
        std::erase_if(list, [o](auto& p) { return p.get() == o; });
        tree_dirty_ = true;
    }
    sweep_routines();
}

void Engine::quit_now() {
    if (quit_done_) return;
    // Set first, so a hook that calls this again returns at once.
    quit_done_ = true;
    tree_dirty_ = true;
    rebuild_order();
    // All live components hear of the quit before anything is torn down, whether or not they have
    // started.
    for (std::size_t i = 0; i < order_.size(); ++i)
        if (order_[i]->live_) order_[i]->on_quit();
    for (auto& r : active_.roots_)
        tear_down(*r);
    for (auto& r : kept_.roots_)
        tear_down(*r);
    active_.roots_.clear();
    kept_.roots_.clear();
    tree_dirty_ = true;
    sweep_routines();
}

} // namespace by
