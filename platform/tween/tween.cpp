/*
 * Drives timed changes of object and component values. The factories funnel into start, which
 * fills a State and hands it to the current TweenSystem; callers get back a light Tween holding
 * only the system and an id, and its setters look the State up again on every call. Each advance
 * goes through the States in creation order, eases their elapsed game time and writes the result.
 * A kill only marks a State dead, and advance frees it at the end of its pass. A TweenSystem must
 * exist before a factory is called, otherwise nothing starts.
 */
#include "platform/tween/tween.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cmath>

namespace by::tween {
namespace {

TweenSystem* current_system = nullptr;
// Game time is a sum of frame times; an end that lands on a frame boundary must not slip a frame.
constexpr double time_epsilon = 1e-6;

constexpr unsigned all_xyz = 0b0111;
constexpr unsigned all_rgba = 0b1111;

float out_quad(float t) {
    return 1 - (1 - t) * (1 - t);
}

// The signed difference b − a in (−180, 180].
float shortest_turn(float a, float b) {
    // fmod keeps the sign of b − a, so d starts within (−360, 360) and one correction is enough.
    // From 0 to 270, d is 270 and becomes −90; a difference of −180 becomes 180.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

Tween start(Kind kind, SceneObject& object, Tracked& target, unsigned mask, Value end, double seconds) {
    TweenSystem* system = TweenSystem::current();
    if (!system) {
        // Not fatal: the empty Tween returned here finds no State, so chained setters do nothing
        // and the completion callback never runs.
        log::error("a tween was started on " + object.path() + " with no tween library installed");
        return {};
    }
    auto s = std::make_unique<State>();
    s->kind = kind;
    s->object = &object;
    s->target = &target;
    s->mask = mask;
    s->end = end;
    s->duration = std::max(0.0, seconds);
    return system->add(std::move(s));
}

Tween start_object(Kind kind, SceneObject& object, unsigned mask, Value end, double seconds) {
    return start(kind, object, object, mask, end, seconds);
}

Value of(Vec3 v) {
    return {v.x, v.y, v.z, 0};
}
Value axis(int index, float v) {
    Value out{};
    out[static_cast<std::size_t>(index)] = v;
    return out;
}

bool target_gone(const State& s) {
    const SceneObject* o = s.object.get();
    if (!s.target || !o || o->marked_for_destruction()) return true;
    // An object tween has the object itself as its target, so this cast yields null and the
    // object's own mark decides. For a component tween either mark ends it.
    const auto* component = dynamic_cast<const Component*>(s.target.get());
    return component && component->marked_for_destruction();
}

} // namespace

float evaluate(Ease ease, float t) {
    // The time tolerance in advance can let a fraction slightly below 0 through; the clamp turns
    // it into the exact start.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::linear:
        return t;
    case Ease::in_quad:
        return t * t;
    case Ease::out_quad:
        return out_quad(t);
    case Ease::in_out_quad:
        return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::flash:
        // At t = 0.125 the inner value is 0.5 and the result 0.75; from t = 0.25 on it stays 1.
        return out_quad(std::min(1.0f, 4 * t));
    }
    return t;
}

// ---- Tween ----------------------------------------------------------------------------------------------

State* Tween::state() const {
    // system_ is compared before it is followed, so a Tween kept after its system was destroyed
    // does not reach into freed memory.
    if (!system_ || system_ != current_system) return nullptr;
    return system_->find(id_);
}

Tween& Tween::ease(Ease e) {
    if (State* s = state()) s->ease = e;
    return *this;
}

Tween& Tween::delay(double seconds) {
    // Counted from the tween's creation, not from this call, since advance subtracts it from the
    // time since created_at.
    if (State* s = state()) s->delay = std::max(0.0, seconds);
    return *this;
}

Tween& Tween::fast() {
    if (State* s = state()) s->fast = true;
    return *this;
}

Tween& Tween::on_complete(std::function<void()> callback) {
    if (State* s = state()) s->done = std::move(callback);
    return *this;
}

namespace {
// has_from stops advance from replacing this value with a fresh read when the delay ends. The
// target is checked first because write dereferences the object.
void apply_from(State& s, const Value& v) {
    s.start = v;
    s.has_from = true;
    if (!target_gone(s)) TweenSystem::write(s, v);
}

const char* kind_name(Kind k) {
    switch (k) {
    case Kind::position:
    case Kind::local_position:
        return "move";
    case Kind::scale:
        return "scale";
    case Kind::rotation:
    case Kind::local_rotation:
        return "rotation";
    case Kind::color:
        return "colour";
    case Kind::timer:
        return "timer";
    }
    return "?";
}

void misfit(const State& s, const char* what) {
    const SceneObject* o = s.object.get();
    log::error(std::string("tween: a start value of ") + what + " does not fit the " + kind_name(s.kind) +
               " tween of " + (o ? o->path() : std::string("a destroyed object")));
}
} // namespace

Tween& Tween::from(float v) {
    State* s = state();
    if (!s) return *this;
    // A single bit of x, y or z: one-axis moves and scales, and also rotations, which use slot 0
    // with mask 1.
    const bool one = s->mask == 1u || s->mask == 2u || s->mask == 4u;
    if (s->kind == Kind::color) {
        if (s->mask == 8u)
            apply_from(*s, {0, 0, 0, v});
        else
            misfit(*s, "a number");
    } else if (s->kind == Kind::timer || (!one && !s->uniform)) {
        misfit(*s, "a number");
    } else {
        // Filling every slot spares finding the right axis, because write takes only the slots in
        // the mask.
        apply_from(*s, {v, v, v, v});
    }
    return *this;
}

Tween& Tween::from(Vec3 v) {
    State* s = state();
    if (!s) return *this;
    if (s->kind == Kind::position || s->kind == Kind::local_position || s->kind == Kind::scale)
        apply_from(*s, of(v));
    else
        misfit(*s, "a vector");
    return *this;
}

Tween& Tween::from(Color c) {
    State* s = state();
    if (!s) return *this;
    if (s->kind == Kind::color)
        apply_from(*s, {c.r, c.g, c.b, c.a});
    else
        misfit(*s, "a colour");
    return *this;
}

void Tween::kill() {
    if (state()) system_->kill(id_);
}

bool Tween::running() const {
    return state() != nullptr;
}

// ---- Factories ------------------------------------------------------------------------------------------

Tween move(SceneObject& o, Vec3 to, double s) {
    return start_object(Kind::position, o, all_xyz, of(to), s);
}
Tween move_x(SceneObject& o, float to, double s) {
    return start_object(Kind::position, o, 1, axis(0, to), s);
}
Tween move_y(SceneObject& o, float to, double s) {
    return start_object(Kind::position, o, 2, axis(1, to), s);
}
Tween move_z(SceneObject& o, float to, double s) {
    return start_object(Kind::position, o, 4, axis(2, to), s);
}
Tween move_local(SceneObject& o, Vec3 to, double s) {
    return start_object(Kind::local_position, o, all_xyz, of(to), s);
}
Tween move_local_x(SceneObject& o, float to, double s) {
    return start_object(Kind::local_position, o, 1, axis(0, to), s);
}
Tween move_local_y(SceneObject& o, float to, double s) {
    return start_object(Kind::local_position, o, 2, axis(1, to), s);
}
Tween move_local_z(SceneObject& o, float to, double s) {
    return start_object(Kind::local_position, o, 4, axis(2, to), s);
}

Tween scale(SceneObject& o, float uniform, double s) {
    Tween t = start_object(Kind::scale, o, all_xyz, {uniform, uniform, uniform, 0}, s);
    // The flag lets from(float) accept this tween; its mask has three bits and would otherwise
    // count as a misfit.
    if (TweenSystem* sys = TweenSystem::current())
        if (State* st = sys->find(t.id())) st->uniform = true;
    return t;
}
Tween scale(SceneObject& o, Vec3 to, double s) {
    return start_object(Kind::scale, o, all_xyz, of(to), s);
}
Tween scale_x(SceneObject& o, float to, double s) {
    return start_object(Kind::scale, o, 1, axis(0, to), s);
}
Tween scale_y(SceneObject& o, float to, double s) {
    return start_object(Kind::scale, o, 2, axis(1, to), s);
}

Tween rotate(SceneObject& o, float degrees, double s) {
    return start_object(Kind::rotation, o, 1, {degrees, 0, 0, 0}, s);
}
Tween rotate_local(SceneObject& o, float degrees, double s) {
    return start_object(Kind::local_rotation, o, 1, {degrees, 0, 0, 0}, s);
}

namespace {
Tween start_color(Component& owner, std::function<Color()> get, std::function<void(Color)> set, unsigned mask,
                  Value end, double seconds) {
    Tween t = start(Kind::color, owner.object(), owner, mask, end, seconds);
    // The accessors are attached after add has registered the State. That is early enough because
    // add reads no value; the first read comes with from or advance.
    if (TweenSystem* sys = TweenSystem::current())
        if (State* st = sys->find(t.id())) {
            st->get_color = std::move(get);
            st->set_color = std::move(set);
        }
    return t;
}
} // namespace

Tween color(Component& owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
            double seconds) {
    return start_color(owner, std::move(get), std::move(set), all_rgba, {to.r, to.g, to.b, to.a}, seconds);
}

Tween fade(Component& owner, std::function<Color()> get, std::function<void(Color)> set, float alpha,
           double seconds) {
    return start_color(owner, std::move(get), std::move(set), 8u, {0, 0, 0, alpha}, seconds);
}

Tween wait(Component& owner, double seconds) {
    return start(Kind::timer, owner.object(), owner, 0, {}, seconds);
}

void kill(const SceneObject& object) {
    if (TweenSystem* sys = TweenSystem::current()) sys->kill(object);
}

bool is_tweening(const SceneObject& object) {
    TweenSystem* sys = TweenSystem::current();
    return sys && sys->is_tweening(object);
}

// ---- The library ----------------------------------------------------------------------------------------

TweenSystem::TweenSystem(Engine& engine) : engine_(engine) {
    engine_.add_system(this);
    current_system = this;
}

TweenSystem::~TweenSystem() {
    engine_.remove_system(this);
    // A newer system may have taken over, and its pointer must survive the end of an older one.
    if (current_system == this) current_system = nullptr;
}

TweenSystem* TweenSystem::current() {
    return current_system;
}

Tween TweenSystem::add(std::unique_ptr<State> state) {
    state->id = next_id_++;
    state->created_at = engine_.time.game_time;
    State* raw = state.get();
    // The map borrows the State that tweens_ owns. The pointer stays valid when the vector grows
    // because the State itself lives on the heap, and kill removes the entry before the State is
    // freed.
    by_id_[raw->id] = raw;
    tweens_.push_back(std::move(state));
    return Tween(this, raw->id);
}

State* TweenSystem::find(std::uint64_t id) const {
    auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : it->second;
}

void TweenSystem::kill(std::uint64_t id) {
    auto it = by_id_.find(id);
    if (it == by_id_.end()) return;
    // Freed at the end of the next pass: a callback may be killing tweens while the pass walks the list.
    it->second->dead = true;
    // From here find returns null, so a Tween reports itself stopped at once although its State is
    // still allocated.
    by_id_.erase(it);
}

// Reaches component tweens as well, since start records the owner's object for them. Killing
// inside the loop leaves tweens_ unchanged: kill only sets a flag and erases from by_id_.
void TweenSystem::kill(const SceneObject& object) {
    const Handle<SceneObject> key(&object);
    for (auto& t : tweens_)
        if (!t->dead && t->object == key) kill(t->id);
}

bool TweenSystem::is_tweening(const SceneObject& object) const {
    const Handle<SceneObject> key(&object);
    return std::any_of(tweens_.begin(), tweens_.end(), [&](auto& t) { return !t->dead && t->object == key; });
}

Value TweenSystem::read(const State& s) {
    SceneObject& o = *s.object;
    switch (s.kind) {
    case Kind::position:
        return of(o.position());
    case Kind::local_position:
        return of(o.local_position);
    case Kind::scale:
        return of(o.local_scale);
    case Kind::rotation:
        return {o.rotation(), 0, 0, 0};
    case Kind::local_rotation:
        return {o.local_rotation, 0, 0, 0};
    case Kind::color: {
        const Color c = s.get_color();
        return {c.r, c.g, c.b, c.a};
    }
    case Kind::timer:
        return {};
    }
    return {};
}

void TweenSystem::write(const State& s, const Value& v) {
    if (s.kind == Kind::timer) return;
    // Components outside the mask keep whatever they hold now, which others may have changed meanwhile.
    Value out = read(s);
    // With mask 2 and v = {9, 5, 9, 0} on a position of {1, 2, 3}, the object gets {1, 5, 3}.
    for (std::size_t i = 0; i < 4; ++i)
        if (s.mask & (1u << i)) out[i] = v[i];
    SceneObject& o = *s.object;
    switch (s.kind) {
    case Kind::position:
        o.set_position({out[0], out[1], out[2]});
        break;
    case Kind::local_position:
        o.local_position = {out[0], out[1], out[2]};
        break;
    case Kind::scale:
        o.local_scale = {out[0], out[1], out[2]};
        break;
    case Kind::rotation:
        o.set_rotation(out[0]);
        break;
    case Kind::local_rotation:
        o.local_rotation = out[0];
        break;
    case Kind::color:
        s.set_color({out[0], out[1], out[2], out[3]});
        break;
    case Kind::timer:
        break;
    }
}

void TweenSystem::advance() {
    const double now = engine_.time.game_time;
    const std::size_t count_at_start = tweens_.size(); // tweens started by callbacks wait for the next pass
    for (std::size_t i = 0; i < count_at_start; ++i) {
        // Refers to the State, not to the vector slot, so it stays valid when a callback starts a
        // tween and tweens_ reallocates.
        State& s = *tweens_[i];
        if (s.dead) continue;
        if (target_gone(s)) {
            kill(s.id);
            continue;
        }
        // A tween created at 2.0 with a delay of 0.5 has elapsed = 0.25 at game time 2.75; over a
        // duration of 1, out_quad then gives 0.4375.
        const double elapsed = now - s.created_at - s.delay;
        if (elapsed + time_epsilon < 0) continue;
        if (!s.started) {
            s.started = true;
            if (!s.has_from) s.start = read(s);
        }
        // Also catches a duration of 0 before it would be used as a divisor below.
        if (elapsed + time_epsilon >= s.duration) {
            write(s, s.end);
            // Moved out and run after the kill, so inside the callback the tween already counts as
            // finished: running is false and is_tweening no longer includes it.
            auto done = std::move(s.done);
            kill(s.id);
            if (done) done();
            continue;
        }
        const float k = evaluate(s.ease, static_cast<float>(elapsed / s.duration));
        Value v{};
        for (std::size_t c = 0; c < 4; ++c)
            v[c] = lerp(s.start[c], s.end[c], k);
        if (s.kind == Kind::rotation || s.kind == Kind::local_rotation) {
            // With fast, a turn from 350 to 10 aims at 370 and passes through 360; without it the
            // angle runs back through 180. The completion branch above still writes 10.
            const float to = s.fast ? s.start[0] + shortest_turn(s.start[0], s.end[0]) : s.end[0];
            v[0] = lerp(s.start[0], to, k);
        }
        write(s, v);
    }
    // Left until the loop is over so that its indexes stay fixed while callbacks kill tweens.
    // Tweens killed between two passes are freed here too.
    std::erase_if(tweens_, [](const std::unique_ptr<State>& t) { return t->dead; });
}

} // namespace by::tween
