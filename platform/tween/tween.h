#pragma once
// The tween library: moves, scales, rotations, colour and fade tweens that advance with game time at step
// 7 of the frame, after routines and delayed calls, so a time scale of 0 freezes them.
//
//   tween::move_local_y(indicator, 5.0f, 0.5).from(2.5f).ease(tween::Ease::linear).on_complete([&] { ... });
//   tween::rotate(piece, piece.rotation() + 90, 0.5).fast().on_complete([&] { CheckPlace(); });
//   tween::fade(sprite, &Sprite::color, 0.0f, 0.2).delay(0.2);
//
// Rules every tween follows:
// - A tween holds its target through a handle and dies with it, without its completion callback; a target
//   marked for destruction counts as gone. Tweens run on inactive objects too (a trophy scales while it
//   waits to be shown).
// - `from` sets the start value at once, even when the tween has a delay. Without it the start value is
//   read when the delay is over.
// - The last step writes the end value exactly as given, then runs the completion callback.
// - Elapsed time is measured in game time from the moment the tween was created, so a tween started in a
//   frame's hooks reads its start value at that frame's step 7 and completes `delay + duration` seconds
//   later, just as a delayed call would.
// - A zero-duration tween completes on the library's next update, never inside the call that created it:
//   at step 7 of the same frame when started before it, else at step 7 of the next frame. Its callback
//   therefore never runs on the caller's stack.
// - Several tweens on the same property all run; the one created last writes last and wins.
#include "platform/core/engine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace by::tween {

// Eases map the elapsed fraction t of a tween (0..1) to the fraction of the way covered.
//   linear       t
//   in_quad      t²
//   out_quad     1 − (1 − t)²                      the default ease, used where none is named
//   in_out_quad  2t² below t = 0.5, else 1 − 2(1 − t)²
//   flash        out_quad(min(1, 4t)): the whole way in the first quarter of the time, then a rest on the
//                end value: a snap that still reports completion at the tween's full duration
enum class Ease { linear, in_quad, out_quad, in_out_quad, flash };
inline constexpr Ease default_ease = Ease::out_quad;
float evaluate(Ease ease, float t);

using Value = std::array<float, 4>;

class TweenSystem;
struct State;

// A started tween. The setters return *this for chaining; once the tween has completed or died they do
// nothing, so a copy may be kept to kill the tween or ask whether it still runs.
class Tween {
public:
    Tween() = default;

    Tween& ease(Ease e);
    Tween& delay(double seconds);
    // Rotations: take the shortest way to the end angle (never more than half a turn), then land on the
    // end angle exactly as given (0 → 270 turns −90 and reads back 270).
    Tween& fast();
    // Start values, applied at once. A float fits a one-axis move or scale, a uniform scale, a rotation
    // and a fade; a Vec3 fits moves and scales of all axes; a Color fits colour tweens.
    Tween& from(float value);
    Tween& from(Vec3 value);
    Tween& from(Color value);
    Tween& on_complete(std::function<void()> callback);

    // Stops the tween where it is, without its callback.
    void kill();
    bool running() const;
    std::uint64_t id() const { return id_; }

private:
    friend class TweenSystem;
    Tween(TweenSystem* system, std::uint64_t id) : system_(system), id_(id) {}
    State* state() const;
    TweenSystem* system_ = nullptr;
    std::uint64_t id_ = 0;
};

// --- Moves (z included); world space unless `_local` ----------------------------------------------------
Tween move(SceneObject& object, Vec3 to, double seconds);
Tween move_x(SceneObject& object, float to, double seconds);
Tween move_y(SceneObject& object, float to, double seconds);
Tween move_z(SceneObject& object, float to, double seconds);
Tween move_local(SceneObject& object, Vec3 to, double seconds);
Tween move_local_x(SceneObject& object, float to, double seconds);
Tween move_local_y(SceneObject& object, float to, double seconds);
Tween move_local_z(SceneObject& object, float to, double seconds);

// --- Local scale ----------------------------------------------------------------------------------------
Tween scale(SceneObject& object, float uniform, double seconds); // x, y and z
Tween scale(SceneObject& object, Vec3 to, double seconds);
Tween scale_x(SceneObject& object, float to, double seconds);
Tween scale_y(SceneObject& object, float to, double seconds);

// --- Rotation about z in degrees; world unless `_local` -------------------------------------------------
Tween rotate(SceneObject& object, float degrees, double seconds);
Tween rotate_local(SceneObject& object, float degrees, double seconds);

// --- Colours of a component, read and written through getter and setter; the tween dies with `owner` ----
Tween color(Component& owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
            double seconds);
Tween fade(Component& owner, std::function<Color()> get, std::function<void(Color)> set, float alpha,
           double seconds);

// A colour field of a component: tween::color(sprite, &Sprite::color, white, 0.5).
template <class C> Tween color(C& owner, Color C::*member, Color to, double seconds) {
    Handle<C> h(&owner);
    return color(
        owner, [h, member] { return (*h).*member; }, [h, member](Color c) { (*h).*member = c; }, to, seconds);
}
// Only the alpha of a colour field.
template <class C> Tween fade(C& owner, Color C::*member, float alpha, double seconds) {
    Handle<C> h(&owner);
    return fade(
        owner, [h, member] { return (*h).*member; }, [h, member](Color c) { (*h).*member = c; }, alpha,
        seconds);
}

// --- Timers ---------------------------------------------------------------------------------------------
// Animates nothing: only its completion callback runs after `seconds`; dies with `owner`.
Tween wait(Component& owner, double seconds);

// --- Control --------------------------------------------------------------------------------------------
// Kills every tween of the object and of its components, without callbacks.
void kill(const SceneObject& object);
bool is_tweening(const SceneObject& object);

// ---- The library's own bookkeeping ---------------------------------------------------------------------

enum class Kind { position, local_position, scale, rotation, local_rotation, color, timer };

struct State {
    std::uint64_t id = 0;
    Kind kind = Kind::position;
    Handle<SceneObject> object; // the object that is moved, or the owner of the component
    Handle<Tracked> target;     // the object or the component: the tween dies with it
    std::function<Color()> get_color;
    std::function<void(Color)> set_color;
    unsigned mask = 0; // the value's components that the tween writes
    bool uniform = false;
    Value start{}, end{};
    bool has_from = false;
    bool started = false;
    bool fast = false;
    bool dead = false;
    double created_at = 0;
    double delay = 0;
    double duration = 0;
    Ease ease = default_ease;
    std::function<void()> done;
};

// The library itself: one per engine, added to it on construction and removed on destruction (the engine
// must outlive it). The free functions above use the most recently constructed one.
class TweenSystem : public System {
public:
    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    static TweenSystem* current();

    void advance() override;

    Tween add(std::unique_ptr<State> state);
    State* find(std::uint64_t id) const;
    void kill(std::uint64_t id);
    void kill(const SceneObject& object);
    bool is_tweening(const SceneObject& object) const;
    // Tweens that are waiting or running.
    std::size_t count() const { return by_id_.size(); }

    static Value read(const State& s);
    static void write(const State& s, const Value& v);

private:
    Engine& engine_;
    std::vector<std::unique_ptr<State>> tweens_; // creation order: the order they advance in
    std::unordered_map<std::uint64_t, State*> by_id_;
    std::uint64_t next_id_ = 1;
};

} // namespace by::tween
