/*
 * Collects input events in a queue and turns them into one steady picture per frame. The injection
 * functions only append; latch_input clears what lasted one frame, then replays the queue in order
 * into the shared state that the queries read. So an event becomes visible at the next latch, and
 * the answers stay the same until the one after. Background, the developer-key switch and the
 * world hold are also set directly, outside the queue. Nothing locks, so all calls belong on one
 * thread.
 */
#include "platform/input/state.h"

#include <algorithm>

namespace by::input {
namespace {

// One queued event; `kind` says which fields count.
struct Event {
    enum Kind { pointer_down, pointer_move, pointer_up, touch, wheel, key_down, key_up, background } kind;
    Vec2 at;
    int id = 0;
    TouchEvent touch_event = TouchEvent::down;
    float value = 0;
    std::string name;
};

struct State {
    std::vector<Event> queue;
    // latched
    bool held = false, went_down = false, went_up = false;
    Vec2 position;
    // Keeps the order that the two flags lose: a press and release within one frame sets both
    // flags and leaves two edges here.
    std::vector<detail::Edge> edges;
    std::vector<Touch> touches;
    // Empty while the mouse holds the pointer, and after the driving touch lifts.
    std::optional<int> primary; // the touch driving the pointer
    float wheel = 0;
    // Held keys persist across frames; the down and up sets last for one.
    std::set<std::string> keys_held, keys_down, keys_up;
    bool dev_keys = false;
    bool world_held = false;
    bool background = false;         // as last set
    bool latched_background = false; // as the game sees it
    bool went_background = false, came_foreground = false;
};

State& state() {
    static State s;
    return s;
}

// Records an edge only when the held state changes. A repeated down or a stray up just moves the
// pointer.
void edge(State& s, bool down, Vec2 at) {
    s.position = at;
    if (down == s.held) return;
    s.held = down;
    (down ? s.went_down : s.went_up) = true;
    s.edges.push_back({down, at});
}

// Skips ended touches, which stay listed until the next latch. An id reused within the same frame
// therefore starts a new entry instead of reviving the old one.
Touch* find_touch(State& s, int id) {
    for (auto& t : s.touches)
        if (t.id == id && t.phase != TouchPhase::ended) return &t;
    return nullptr;
}

void apply_touch(State& s, const Event& e) {
    Touch* t = find_touch(s, e.id);
    switch (e.touch_event) {
    case TouchEvent::down:
        if (!t) {
            s.touches.push_back({e.id, e.at, {0, 0}, TouchPhase::began});
            // A touch takes the pointer only if neither another touch nor the mouse has it. When
            // the driving touch lifts, fingers still down do not inherit it; the next new touch
            // does.
            if (!s.primary && !s.held) {
                s.primary = e.id;
                edge(s, true, e.at);
            }
            return;
        }
        [[fallthrough]]; // a second down of a touch that is down moves it
    case TouchEvent::move:
        if (!t) return;
        // Adds up over the frame: moves of 3 and then 4 pixels give a delta of 7.
        t->delta = t->delta + (e.at - t->position);
        t->position = e.at;
        // A touch that goes down and moves in one frame still reads as began, so game code does
        // not miss its start.
        if (t->phase != TouchPhase::began) t->phase = TouchPhase::moved;
        if (s.primary == e.id) s.position = e.at;
        return;
    case TouchEvent::up:
        if (!t) return;
        t->delta = t->delta + (e.at - t->position);
        t->position = e.at;
        t->phase = TouchPhase::ended;
        if (s.primary == e.id) {
            s.primary.reset();
            edge(s, false, e.at);
        }
        return;
    }
}

} // namespace

namespace {
void push(Event::Kind kind, Vec2 at = {}, int id = 0, TouchEvent te = TouchEvent::down, float value = 0,
          std::string name = {}) {
    state().queue.push_back(Event{kind, at, id, te, value, std::move(name)});
}

} // namespace

namespace detail {
const std::vector<Edge>& pointer_edges() {
    return state().edges;
}
} // namespace detail

void pointer_down(float x, float y) {
    push(Event::pointer_down, {x, y});
}
void pointer_move(float x, float y) {
    push(Event::pointer_move, {x, y});
}
void pointer_up(float x, float y) {
    push(Event::pointer_up, {x, y});
}
void touch(int id, TouchEvent event, float x, float y) {
    push(Event::touch, {x, y}, id, event);
}
void wheel(float value) {
    push(Event::wheel, {}, 0, TouchEvent::down, value);
}
void key_down(const std::string& name) {
    push(Event::key_down, {}, 0, TouchEvent::down, 0, name);
}
void key_up(const std::string& name) {
    push(Event::key_up, {}, 0, TouchEvent::down, 0, name);
}
// Also turns off the developer keys and the world hold, and clears the background state without
// queuing an edge.
void reset() {
    state() = State{};
}

bool pointer_went_down() {
    return state().went_down && !state().world_held;
}
bool pointer_held() {
    return state().held && !state().world_held;
}
bool pointer_went_up() {
    return state().went_up && !state().world_held;
}
// Not masked by the world hold: the position stays current while the pointer's press queries read
// as idle.
Vec2 pointer_position() {
    return state().position;
}
const std::vector<Touch>& touches() {
    // Static, so that the returned reference outlives the call.
    static const std::vector<Touch> none;
    return state().world_held ? none : state().touches;
}
float axis(const std::string& name) {
    return name == "Mouse ScrollWheel" && !state().world_held ? state().wheel : 0.0f;
}
// The plain key queries ignore the world hold; only dev_key_went_down respects it.
bool key_went_down(const std::string& name) {
    return state().keys_down.count(name) > 0;
}
bool key_held(const std::string& name) {
    return state().keys_held.count(name) > 0;
}
bool key_went_up(const std::string& name) {
    return state().keys_up.count(name) > 0;
}

void set_background(bool on) {
    // Compares with the value last set, not the latched one, so losing the focus and then being
    // minimised queues a single event.
    if (state().background == on) return;
    state().background = on;
    push(Event::background, {}, 0, TouchEvent::down, on ? 1.0f : 0.0f);
}
bool in_background() {
    return state().background;
}
bool went_to_background() {
    return state().went_background;
}
bool came_to_foreground() {
    return state().came_foreground;
}

void set_dev_keys(bool on) {
    state().dev_keys = on;
}
bool dev_keys() {
    return state().dev_keys;
}
bool dev_key_went_down(const std::string& name) {
    return state().dev_keys && !state().world_held && key_went_down(name);
}

void hold_world_input(bool held) {
    state().world_held = held;
}
bool world_input_held() {
    return state().world_held;
}

void InputSystem::latch_input() {
    State& s = state();
    // Everything that lasts one frame is cleared before the replay, or last frame's edges would be
    // reported again.
    s.went_down = s.went_up = false;
    s.edges.clear();
    s.wheel = 0;
    s.keys_down.clear();
    s.keys_up.clear();
    s.went_background = s.came_foreground = false;
    // Touches that ended last frame have been seen once and go now. The survivors start as
    // stationary until an event in the queue moves them.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::ended; });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::stationary;
        t.delta = {0, 0};
    }
    auto queue = std::move(s.queue);
    s.queue.clear();
    for (const Event& ev : queue) {
        switch (ev.kind) {
        case Event::pointer_down:
            edge(s, true, ev.at);
            break;
        case Event::pointer_move:
            s.position = ev.at;
            break;
        case Event::pointer_up:
            edge(s, false, ev.at);
            break;
        case Event::touch:
            apply_touch(s, ev);
            break;
        case Event::wheel:
            s.wheel += ev.value;
            break;
        case Event::key_down:
            // Only a key not yet held counts as going down, so repeats are ignored; likewise an up
            // counts only for a held key. Down and up within one frame put the name in both edge
            // sets and leave it not held.
            if (s.keys_held.insert(ev.name).second) s.keys_down.insert(ev.name);
            break;
        case Event::key_up:
            if (s.keys_held.erase(ev.name)) s.keys_up.insert(ev.name);
            break;
        case Event::background:
            if (s.latched_background == (ev.value != 0)) break;
            s.latched_background = ev.value != 0;
            // Away and back within one frame: the game still gets to pause and resume.
            (s.latched_background ? s.went_background : s.came_foreground) = true;
            break;
        }
    }
    // A new touch has no earlier frame to move from, so its delta is zeroed even if it moved after
    // going down.
    for (auto& t : s.touches)
        if (t.phase == TouchPhase::began) t.delta = {0, 0};
}

} // namespace by::input
