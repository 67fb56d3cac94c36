/*
 * Draws collider outlines, body dots and liquid drops over each camera's picture, and a line of
 * frame timing along the bottom of the screen. The view is an engine system: latch_input starts
 * the clock and handles the F3 switch, and end_frame stores the time passed since. The overlay and
 * the screen layer stay registered throughout and test the switch when they are called, so turning
 * the view on or off registers nothing. Shapes go from the object's frame to the world and then
 * through the camera's view to pixels, so line widths and dot sizes do not depend on zoom.
 */
#include "platform/runtime/debug_view.h"

#include "platform/input/input.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/liquid.h"
#include "platform/render/camera.h"
#include "platform/render/painter.h"
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace by::runtime {
namespace {

const Color solid{0.2f, 1, 0.3f, 1}, trigger{1, 0.85f, 0.1f, 1}, sensor{0.2f, 0.9f, 1, 1};
const Color awake{1, 1, 1, 1}, asleep{0.3f, 0.45f, 1, 1}, drop{0.3f, 0.6f, 1, 1};

void line(render::Painter& p, Vec2 a, Vec2 b, Color c) {
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // Also keeps the divisions below from dividing by zero when both ends fall on the same pixel.
    if (len < 1e-3f) return;
    const float cs = dx / len, sn = dy / len, t = std::max(2.0f, static_cast<float>(p.size().h) / 480);
    p.fill(render::Affine{cs, sn, -sn, cs, a.x, a.y}, {0, -t / 2, len, t / 2}, c);
}

void dot(render::Painter& p, Vec2 at, float r, Color c) {
    p.fill(render::Affine{}, {at.x - r, at.y - r, at.x + r, at.y + r}, c);
}

// The collider's outline in its object's frame (before the object's scale, as the shapes are written).
std::vector<Vec2> outline(const physics::Collider& c, bool& closed) {
    // A collider of a type not handled below leaves the list empty, and the caller then draws
    // nothing for it.
    closed = true;
    std::vector<Vec2> pts;
    const Vec2 o = c.offset;
    if (auto* box = dynamic_cast<const physics::BoxCollider*>(&c)) {
        const float hx = box->size.x / 2, hy = box->size.y / 2;
        pts = {{o.x - hx, o.y - hy}, {o.x + hx, o.y - hy}, {o.x + hx, o.y + hy}, {o.x - hx, o.y + hy}};
    } else if (auto* circle = dynamic_cast<const physics::CircleCollider*>(&c)) {
        // One point every 15 degrees. The last is not a repeat of the first, since the caller
        // draws the closing side.
        for (int i = 0; i < 24; ++i) {
            const float a = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / 24;
            pts.push_back({o.x + circle->radius * std::cos(a), o.y + circle->radius * std::sin(a)});
        }
    } else if (auto* poly = dynamic_cast<const physics::PolygonCollider*>(&c)) {
        for (Vec2 q : poly->points)
            pts.push_back({o.x + q.x, o.y + q.y});
    } else if (auto* edge = dynamic_cast<const physics::EdgeCollider*>(&c)) {
        // The only shape that may stay open: without loop its last point is not joined to its
        // first.
        closed = edge->loop;
        for (Vec2 q : edge->points)
            pts.push_back({o.x + q.x, o.y + q.y});
    }
    return pts;
}

Color colour_of(const physics::Collider& c) {
    // Tested first, so a trigger with an empty mask still gets the trigger colour.
    if (c.is_trigger) return trigger;
    if (c.category == 0 || c.mask == 0) return sensor;
    return solid;
}

void draw_world(Engine& engine, const render::Camera& camera, render::Painter& p) {
    const render::Affine view = camera.view(p.size());
    auto to_screen = [&](const SceneObject& o, Vec2 local) {
        // The object's position, rotation and scale are applied here, so a circle on an unevenly
        // scaled object shows as an ellipse.
        const Vec3 w = o.to_world({local.x, local.y, 0});
        return view.apply({w.x, w.y});
    };
    engine.visit_all([&](SceneObject& o) {
        // The overlay is called with a camera each time. Matching it to the object's own camera
        // keeps the object out of the other cameras' pictures.
        if (!o.active_in_scene() || render::camera_drawing(o) != &camera) return;
        for (auto* c : o.get_all<physics::Collider>()) {
            if (!c->enabled()) continue;
            bool closed = true;
            const auto pts = outline(*c, closed);
            const Color colour = colour_of(*c);
            // Written as i + 1 because the size is unsigned: size() - 1 would wrap round to a huge
            // number for an empty outline.
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
                line(p, to_screen(o, pts[i]), to_screen(o, pts[i + 1]), colour);
            // With two points the closing side would only draw the same line again.
            if (closed && pts.size() > 2)
                line(p, to_screen(o, pts.back()), to_screen(o, pts.front()), colour);
        }
        // The dot marks the object's origin, not the middle of its collider, which may be offset.
        if (auto* body = o.get<physics::Body>(); body && body->enabled() && body->in_world())
            dot(p, to_screen(o, {0, 0}), std::max(4.0f, static_cast<float>(p.size().h) / 200),
                body->is_awake() ? awake : asleep);
    });
    for (auto& handle : physics::live_spawners()) {
        // The handle may no longer lead to a spawner, so it is tested before use; the particles'
        // handles below are treated the same way.
        auto* spawner = handle.get();
        if (!spawner || !spawner->object().active_in_scene() ||
            render::camera_drawing(spawner->object()) != &camera)
            continue;
        for (auto& particle : spawner->particles()) {
            SceneObject* o = particle.get();
            auto* part = o ? o->get<physics::LiquidParticle>() : nullptr;
            // Both the drop's own flag and its object must be active, so drops not in use are left
            // out.
            if (part && part->is_active && o->active_in_scene())
                dot(p, to_screen(*o, {0, 0}), std::max(2.0f, static_cast<float>(p.size().h) / 480), drop);
        }
    }
}

void draw_text(render::Painter& p, const std::string& s) {
    const float w = static_cast<float>(p.size().w), h = static_cast<float>(p.size().h);
    const float line_h = h * 0.03f;
    // The fill has y down and the text y up, yet both name the same strip: with h 1000 the fill
    // covers 970..1000 and the text's 0..30 flips onto it.
    p.fill(render::Affine{}, {0, h - line_h, w * 0.75f, h}, Color{0, 0, 0, 0.65f});
    render::TextStyle style;
    style.size = line_h * 0.6f;
    style.h_align = render::HAlign::left;
    style.v_align = render::VAlign::middle;
    p.draw_text(s, style, render::Affine{1, 0, 0, -1, 0, h}, render::Rect{w * 0.02f, 0, w * 0.75f, line_h},
                Color{1, 1, 1, 1});
}

} // namespace

DebugView::DebugView(Engine& engine, bool on) : engine_(engine), on_(on) {
    engine_.add_system(this);
    overlay_ = render::add_camera_overlay([this](const render::Camera& camera, render::Painter& p) {
        if (on_) draw_world(engine_, camera, p);
    });
    layer_ = render::add_screen_layer(800, [this](render::Painter& p) {
        if (!on_) return;
        // The frame's length as the game counts it, and the time the engine spent on it.
        char text[96];
        // The delta is in seconds, so 0.016 prints as 16.0 ms. A longer text would be cut to fit
        // the buffer.
        std::snprintf(text, sizeof text, "frame %.1f ms, work %.2f ms  (F3: debug view)",
                      engine_.time.unscaled_delta * 1000, work_ms_);
        draw_text(p, text);
    });
}

DebugView::~DebugView() {
    // Both callbacks hold this object's pointer, as does the engine, so all three are withdrawn
    // before it goes.
    render::remove_screen_layer(layer_);
    render::remove_camera_overlay(overlay_);
    engine_.remove_system(this);
}

void DebugView::latch_input() {
    // Work is counted from here to end_frame, so time spent between one frame's end and the next
    // one's start is left out.
    frame_start_ = Clock::now();
    if (input::key_went_down("f3")) on_ = !on_;
}

void DebugView::end_frame() {
    const auto now = Clock::now();
    work_ms_ = std::chrono::duration<double, std::milli>(now - frame_start_).count();
}

} // namespace by::runtime
