/*
 * Delivers the latched pointer edges as button clicks and on_press calls, and tells in advance
 * whether a press would arrive. deliver_presses needs latch_input to have run first, as it replays
 * that frame's edges. Each down asks the user interface and then world_hit, which picks the front
 * object through the current press provider. A pressed button is remembered until the up edge,
 * which decides whether it clicks. check_press uses the same hit tests but presses nothing.
 */
#include "platform/input/state.h"

#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <unordered_map>

namespace by::input {
namespace {

PressProvider& provider() {
    static PressProvider p = sprite_press_provider();
    return p;
}

// Kept from down to up, perhaps over many frames. The button may be gone by then, so pointer_up_at
// checks for null.
Handle<ui::Button> pressed_button;

// Numbers the objects from 1 in visiting order; world_hit uses it to break ties.
std::unordered_map<const SceneObject*, long> tree_order() {
    std::unordered_map<const SceneObject*, long> out;
    long index = 0;
    engine().visit_all([&](SceneObject& o) { out[&o] = ++index; });
    return out;
}

bool on_screen(Vec2 p) {
    const render::Size s = render::output_size();
    // The far edges are outside: at width 800, x = 799.5 is on screen and 800 is not.
    return p.x >= 0 && p.y >= 0 && p.x < s.w && p.y < s.h;
}

void press_world(SceneObject& o) {
    // Handles are collected first because on_press may add, remove or destroy components, which
    // would upset a walk over the live list. Each one is checked again just before its call.
    std::vector<Handle<Component>> list;
    for (auto& c : o.components())
        list.push_back(c.get());
    for (auto& h : list)
        if (Component* c = h.get(); c && c->is_live()) c->on_press();
}

void pointer_down_at(Vec2 p) {
    const ui::Hit hit = ui::hit_test(p);
    // Any element hit swallows the press, even a disabled button or a plain picture, and nothing
    // in the world sees it.
    if (hit.element) {
        if (hit.button && ui::is_interactable(*hit.button)) {
            pressed_button = hit.button;
            hit.button->set_pressed(true);
            ui::set_selected(&hit.button->object());
        } else {
            ui::set_selected(nullptr);
        }
        return;
    }
    ui::set_selected(nullptr);
    // Tested after the user interface, so that buttons still work while the world is held back.
    if (world_input_held()) return;
    if (SceneObject* o = world_hit(p)) press_world(*o);
}

void pointer_up_at(Vec2 p) {
    ui::Button* b = pressed_button.get();
    // Cleared before any binding runs, so one press can click at most once.
    pressed_button.reset();
    if (!b) return;
    b->set_pressed(false);
    const ui::Hit hit = ui::hit_test(p);
    // Sliding off the button cancels the click, and so does the button ceasing to be interactable
    // meanwhile.
    if (hit.button == b && ui::is_interactable(*b)) ui::run_bindings(*b);
}

} // namespace

PressProvider sprite_press_provider() {
    PressProvider p;
    p.find = [](const render::Camera& cam, Vec2 world, std::vector<PressCandidate>& out) {
        engine().visit_all([&](SceneObject& o) {
            if (!o.active_in_scene()) return;
            for (auto* s : o.get_all<render::Sprite>()) {
                if (!s->enabled() || s->picture.empty() || !cam.draws_layer(s->layer)) continue;
                // The point is moved into the sprite's own space, so a plain rectangle test also
                // works for rotated or scaled sprites.
                const render::Affine to_local = s->world_transform().inverse();
                if (s->local_rect().contains(to_local.apply(world))) {
                    out.push_back({&o, s->order, o.position().z});
                    // One candidate per object: its first matching sprite sets the order.
                    break;
                }
            }
        });
    };
    p.aim = [](const SceneObject& o) -> std::optional<Vec2> {
        for (auto* s : o.get_all<render::Sprite>())
            if (s->enabled() && !s->picture.empty())
                return s->world_transform().apply(s->local_rect().center());
        return std::nullopt;
    };
    return p;
}

void set_press_provider(PressProvider p) {
    // Both functions are required; if either is empty, the sprite default returns.
    provider() = p.find && p.aim ? std::move(p) : sprite_press_provider();
}

SceneObject* world_hit(Vec2 screen) {
    if (!has_engine()) return nullptr;
    const auto cams = render::cameras();
    std::unordered_map<const SceneObject*, long> order;
    for (auto it = cams.rbegin(); it != cams.rend(); ++it) {
        std::vector<PressCandidate> found;
        provider().find(**it, (*it)->screen_to_world(screen).xy(), found);
        std::erase_if(found,
                      [](const PressCandidate& c) { return !c.object || !c.object->active_in_scene(); });
        if (found.empty()) continue;
        // Built at most once per call, and only when something was hit, since it visits every
        // object.
        if (order.empty()) order = tree_order();
        // The greatest element is the front one: higher order, then smaller z, then later in the
        // tree. Order 2 at z 5 beats order 1 at z 0; at equal order, z -1 beats z 0.
        auto top = std::max_element(found.begin(), found.end(),
                                    [&](const PressCandidate& a, const PressCandidate& b) {
                                        if (a.order != b.order) return a.order < b.order;
                                        if (a.z != b.z) return a.z > b.z;
                                        return order[a.object] < order[b.object];
                                    });
        return top->object;
    }
    return nullptr;
}

void InputSystem::deliver_presses() {
    // A copy, because a handler may call reset(), which empties the original during the loop.
    const auto edges = detail::pointer_edges();
    for (const auto& e : edges) {
        if (e.down)
            pointer_down_at(e.at);
        else
            pointer_up_at(e.at);
    }
}

std::optional<Vec2> screen_point_of(const SceneObject& object) {
    if (ui::in_canvas(object)) return ui::screen_center(object);
    const render::Camera* cam = render::camera_drawing(object);
    if (!cam) return std::nullopt;
    const std::optional<Vec2> aim = provider().aim(object);
    // Without an aim point the object's own position is used.
    return cam->world_to_screen(aim ? Vec3{aim->x, aim->y, 0} : object.position());
}

// Tests run from the object outwards, and the first failure gives the reason. The world hold is
// not considered, so an object can be reachable while presses to the world are held back.
PressCheck check_press(const SceneObject& object) {
    PressCheck r;
    if (!object.active_in_scene()) return r.reason = "inactive", r;
    if (ui::in_canvas(object)) {
        const ui::Button* b = object.get<ui::Button>();
        if (!b) return r.reason = "no button", r;
        if (!ui::is_interactable(*b)) return r.reason = b->enabled() ? "not interactable" : "inactive", r;
        const auto centre = ui::screen_center(object);
        if (!centre) return r.reason = "inactive", r;
        r.point = *centre;
        if (!on_screen(r.point)) return r.reason = "off screen", r;
        const ui::Hit hit = ui::hit_test(r.point);
        if (hit.button != b)
            return r.reason = hit.element ? "covered by " + hit.element->path() : "nothing to press", r;
        r.reachable = true;
        return r;
    }
    if (!render::camera_drawing(object)) return r.reason = "no camera draws it", r;
    if (!provider().aim(object)) return r.reason = "nothing to press", r;
    // Has a value here: the camera was found just above, and that is all this path needs.
    r.point = *screen_point_of(object);
    if (!on_screen(r.point)) return r.reason = "off screen", r;
    if (const ui::Hit hit = ui::hit_test(r.point); hit.element)
        return r.reason = "covered by " + hit.element->path(), r;
    SceneObject* hit = world_hit(r.point);
    if (hit != &object) return r.reason = hit ? "covered by " + hit->path() : "nothing to press", r;
    r.reachable = true;
    return r;
}

} // namespace by::input
