/*
 * Turns the active UI tree into a flat list of placed elements, and uses that list to draw, to
 * find what a press hits, to measure objects on screen and to prefetch pictures. Nothing is
 * cached: each query lays the tree out anew. Canvases come in ascending sort order and parents
 * before their children, so painting runs forwards through the list and hit testing backwards.
 * Layout units have y pointing up from the centre of the safe area, and each element carries the
 * transform to screen pixels. A click goes separately through run_bindings, which calls operations
 * on other objects by name.
 */
#include "platform/ui/ui.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/render/pictures.h"
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace by::ui {
namespace {
using render::Affine;
using render::Rect;

// The raw insets as last set; fitted_insets makes them usable for a given target at each layout.
Insets& insets() {
    static Insets value;
    return value;
}

struct Root {
    SceneObject* object;
    Canvas* canvas;
    long index;
};

// Disabled canvases count too, so a canvas nested under a disabled one does not become a root of
// its own.
bool has_canvas_above(const SceneObject& o) {
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        if (p->get<Canvas>()) return true;
    return false;
}

// Whether an object is laid out: drawn, or about to be.
using Shows = std::function<bool(const SceneObject&)>;

bool active(const SceneObject& o) {
    return o.active_in_scene();
}

std::vector<Root> roots(const Shows& shows) {
    std::vector<Root> out;
    if (!has_engine()) return out;
    long index = 0;
    engine().visit_all([&](SceneObject& o) {
        ++index;
        if (!shows(o)) return;
        Canvas* c = o.get<Canvas>();
        // A nested canvas is skipped here and laid out as an ordinary element of the outer one,
        // whose sort order it takes.
        if (c && c->enabled() && !has_canvas_above(o)) out.push_back({&o, c, index});
    });
    // Stable, so canvases with equal sort_order keep the order in which the scene visits them.
    std::stable_sort(out.begin(), out.end(), [](const Root& a, const Root& b) {
        return a.canvas->sort_order < b.canvas->sort_order;
    });
    return out;
}

// Adds each child and then its whole subtree before the next sibling, so later siblings draw over
// earlier ones. A child that does not show takes its subtree with it.
void lay_out(SceneObject& o, const Element& parent, std::vector<Element>& out, const Shows& shows) {
    for (std::size_t i = 0; i < o.children().size(); ++i) {
        SceneObject& child = *o.children()[i];
        if (!shows(child)) continue;
        // An object without a UIRect keeps these defaults and stretches over its parent; with a
        // local position of 0 it counts as a backdrop.
        Vec2 amin{0, 0}, amax{1, 1}, pivot{0.5f, 0.5f}, size{0, 0};
        if (const UIRect* r = child.get<UIRect>()) {
            amin = r->anchor_min;
            amax = r->anchor_max;
            pivot = r->pivot;
            size = r->size;
        }
        // A child stretched over the whole of its parent, unmoved, is a backdrop: it fills the parent
        // to the screen's edges. Everything else anchors to the safe part.
        const bool bleeds = amin == Vec2{0, 0} && amax == Vec2{1, 1} && size == Vec2{0, 0} &&
                            child.local_position.x == 0 && child.local_position.y == 0;
        const Rect& p = bleeds ? parent.rect : parent.safe;
        const float ax0 = p.x0 + amin.x * p.width(), ax1 = p.x0 + amax.x * p.width();
        const float ay0 = p.y0 + amin.y * p.height(), ay1 = p.y0 + amax.y * p.height();
        // The size is added to the anchor span: anchors 0 and 1 on a parent 1000 wide with size
        // -40 give 960, while equal anchors make the size the whole width.
        const float w = (ax1 - ax0) + size.x, h = (ay1 - ay0) + size.y;
        // Where the child's pivot lands, in the parent's units.
        const Vec2 origin{ax0 + (ax1 - ax0) * pivot.x + child.local_position.x,
                          ay0 + (ay1 - ay0) * pivot.y + child.local_position.y};
        Element e;
        e.object = &child;
        // Read from the right: scale and rotate about the pivot, move to the origin, then apply
        // the parent's transform. This needs the rectangle below to have the pivot at 0,0.
        e.to_target = parent.to_target * Affine::translate(origin) * Affine::rotate(child.local_rotation) *
                      Affine::scale(child.local_scale.x, child.local_scale.y);
        e.rect = {-pivot.x * w, -pivot.y * h, (1 - pivot.x) * w, (1 - pivot.y) * h};
        // A backdrop hands the safe part on to its children in its own units. With a parent
        // rectangle from -1150 to 1250 in y, safe up to 1150, and pivot 0.5, the origin is 50, so
        // the child spans -1200 to 1200 and is safe up to 1100.
        e.safe = bleeds ? Rect{parent.safe.x0 - origin.x, parent.safe.y0 - origin.y,
                               parent.safe.x1 - origin.x, parent.safe.y1 - origin.y}
                        : e.rect;
        e.alpha = parent.alpha;
        e.interactable = parent.interactable;
        e.blocks = parent.blocks;
        e.canvas_order = parent.canvas_order;
        for (auto* g : child.get_all<CanvasGroup>()) {
            if (!g->enabled()) continue;
            // Opacity multiplies, so 0.5 under 0.5 gives 0.25. The two flags below can only be
            // turned off on the way down: a group cannot restore what one above it denies.
            e.alpha *= g->alpha;
            e.interactable = e.interactable && g->interactable;
            e.blocks = e.blocks && g->blocks_presses;
        }
        // The list holds a copy and the recursion gets the local element, because a reference into
        // the vector would dangle once it grows.
        out.push_back(e);
        lay_out(child, e, out, shows);
    }
}

// The insets for a target, each at least 0 and together leaving at least half of each side.
Insets fitted_insets(render::Size target) {
    Insets in = insets();
    auto fit = [](float& a, float& b, float side) {
        // Infinite and NaN insets count as 0, so they cannot spread through the layout.
        a = std::isfinite(a) ? std::max(0.0f, a) : 0.0f;
        b = std::isfinite(b) ? std::max(0.0f, b) : 0.0f;
        // Shrinks both in proportion: 1500 and 500 on a side of 2000 add up to 2000, over the
        // limit of 1000, and become 750 and 250. At least half the side stays for the layout.
        if (const float k = a + b; k > side * 0.5f) {
            a *= side * 0.5f / k;
            b *= side * 0.5f / k;
        }
    };
    fit(in.top, in.bottom, static_cast<float>(target.h));
    fit(in.left, in.right, static_cast<float>(target.w));
    return in;
}

Element root_element(const Root& r, render::Size target) {
    const Vec2 ref = r.canvas->reference;
    const Insets in = fitted_insets(target);
    const float sw = static_cast<float>(target.w) - in.left - in.right;
    const float sh = static_cast<float>(target.h) - in.top - in.bottom;
    // The smaller ratio makes the whole reference fit. A reference side below 1 counts as 1 and
    // the scale stays above 0, since the rectangles below divide by it.
    const float s = std::max(1e-6f, std::min(sw / std::max(1.0f, ref.x), sh / std::max(1.0f, ref.y)));
    const Vec2 c{in.left + sw * 0.5f, in.top + sh * 0.5f}; // the safe part's centre, screen pixels
    Element e;
    e.object = r.object;
    // The negative y scale turns the y-up layout units into screen pixels that count downwards.
    e.to_target = Affine::translate(c) * Affine::scale(s, -s);
    // The reference fits inside the safe part of the screen; the root spans the whole screen, so
    // backdrops fill it, while elements anchored to an edge sit on that edge of the safe part of a
    // taller or wider phone.
    e.rect = {-c.x / s, (c.y - static_cast<float>(target.h)) / s, (static_cast<float>(target.w) - c.x) / s,
              c.y / s};
    // For a 1080 by 2400 target with a top inset of 100 and the default reference, the scale is 1
    // and the centre is at y 1250. The rectangle then runs from -1150 to 1250, the safe part from
    // -1150 to 1150.
    e.safe = {-sw * 0.5f / s, -sh * 0.5f / s, sw * 0.5f / s, sh * 0.5f / s};
    e.canvas_order = r.canvas->sort_order;
    for (auto* g : r.object->get_all<CanvasGroup>()) {
        if (!g->enabled()) continue;
        e.alpha *= g->alpha;
        e.interactable = e.interactable && g->interactable;
        e.blocks = e.blocks && g->blocks_presses;
    }
    return e;
}

// Interactability and opacity play no part: an enabled button that is not interactable still stops
// the press from reaching what lies behind it.
bool catches(const Element& e) {
    if (!e.blocks) return false;
    const SceneObject& o = *e.object;
    if (auto* b = o.get<Button>(); b && b->enabled()) return true;
    if (auto* i = o.get<Image>(); i && i->enabled() && i->raycast_target) return true;
    if (auto* t = o.get<Text>(); t && t->enabled() && t->raycast_target) return true;
    return false;
}

// The nearest enabled button on the object or above it, so a press on a label inside a button
// finds that button.
Button* button_of(SceneObject* o) {
    for (; o; o = o->parent()) {
        if (auto* b = o->get<Button>(); b && b->enabled()) return b;
        // The search ends at the outermost canvas, after testing a button on the canvas object
        // itself.
        if (o->get<Canvas>() && !has_canvas_above(*o)) break;
    }
    return nullptr;
}

Rect fitted(const Rect& r, const render::Picture& p) {
    // Without a usable size there is no ratio to keep, and dividing would fail. Otherwise a 200 by
    // 100 picture in a 300 by 300 rectangle is scaled by 1.5 to 300 by 150 and centred.
    if (p.width <= 0 || p.height <= 0 || r.width() <= 0 || r.height() <= 0) return r;
    const float k = std::min(r.width() / p.width, r.height() / p.height);
    const float w = p.width * k, h = p.height * k;
    const Vec2 c = r.center();
    return {c.x - w * 0.5f, c.y - h * 0.5f, c.x + w * 0.5f, c.y + h * 0.5f};
}

// The rectangle an image's whole picture spans; a fill draws a part of it.
Rect picture_rect(const Element& e, const Image& img, const render::Picture* pic) {
    return pic && img.preserve_aspect ? fitted(e.rect, *pic) : e.rect;
}

void draw_image(render::Painter& painter, const Element& e, const Image& img) {
    Color tint = img.color;
    if (const Button* b = e.object->get<Button>(); b && b->enabled()) {
        const Color t = b->tint();
        tint = {tint.r * t.r, tint.g * t.g, tint.b * t.b, tint.a * t.a};
    }
    tint.a *= e.alpha;
    // Returns before the picture is asked for, so an invisible image does not request one.
    if (tint.a <= 0) return;
    const render::Picture* pic = img.picture.empty() ? nullptr : &render::pictures::get(img.picture);
    Rect r = picture_rect(e, img, pic);
    const float f = std::clamp(img.fill_amount, 0.0f, 1.0f);
    render::UvRect uv;
    switch (img.fill_direction) {
    case FillDirection::none:
        break;
    case FillDirection::horizontal:
        if (img.fill_reverse) {
            // Rectangle and texture range are cut together, so the picture is cropped and not
            // squeezed: at 0.25, a rectangle from 0 to 200 draws 150 to 200 with u from 0.75.
            r.x0 = r.x1 - f * r.width();
            uv.u0 = 1 - f;
        } else {
            r.x1 = r.x0 + f * r.width();
            uv.u1 = f;
        }
        break;
    case FillDirection::vertical:
        if (img.fill_reverse) {
            r.y0 = r.y1 - f * r.height();
            uv.v1 = f;
        } else {
            // Keeps the bottom part. Layout y runs up while v runs down the picture, so the lower
            // quarter starts at v 0.75.
            r.y1 = r.y0 + f * r.height();
            uv.v0 = 1 - f;
        }
        break;
    case FillDirection::radial:
        // A full circle is the plain rectangle, drawn by the ordinary path below.
        if (f >= 1) break;
        if (!pic)
            painter.draw_picture_radial(nullptr, e.to_target, r, tint, f, !img.fill_reverse);
        else
            painter.draw_picture_radial(pic, e.to_target, r, tint, f, !img.fill_reverse);
        return;
    }
    if (f <= 0 && img.fill_direction != FillDirection::none) return;
    if (pic)
        painter.draw_picture(*pic, e.to_target, r, tint, false, false, uv);
    else
        painter.fill(e.to_target, r, tint);
}

void draw_text(render::Painter& painter, const Element& e, const Text& t) {
    render::TextStyle style;
    style.size = t.font_size;
    style.bold = t.bold;
    style.wrap = t.wrap;
    // Relies on Alignment running row by row with three values to a row: value 5 gives column 2
    // and row 1. Reordering the enum breaks this.
    const int a = static_cast<int>(t.alignment);
    style.h_align = static_cast<render::HAlign>(a % 3);
    style.v_align = static_cast<render::VAlign>(a / 3);
    Color c = t.color;
    c.a *= e.alpha;
    painter.draw_text(t.text, style, e.to_target, e.rect, c);
}

std::vector<Element> layout(render::Size target, const Shows& shows) {
    std::vector<Element> out;
    for (const Root& r : roots(shows)) {
        Element root = root_element(r, target);
        out.push_back(root);
        lay_out(*r.object, root, out, shows);
    }
    return out;
}

} // namespace

void set_safe_area(Insets screen_pixels) {
    // Stored unchecked, so safe_area returns exactly what was set; the limits apply at layout.
    insets() = screen_pixels;
}

Insets safe_area() {
    return insets();
}

std::vector<Element> layout(render::Size target) {
    return layout(target, active);
}

void prefetch(const SceneObject* root, render::Painter& painter) {
    // What shows once `root` is switched on: it, what under it is not switched off itself, and the
    // objects above it, taken as switched on with it.
    const auto under_root = [&](const SceneObject& o) {
        if (!root) return true;
        for (const SceneObject* p = &o; p; p = p->parent()) {
            if (p == root) return true;
            if (!p->active_self()) return false;
        }
        return false;
    };
    // The objects above must count as shown, or the layout would never descend from the canvas to
    // a root that is still switched off.
    const auto above_root = [&](const SceneObject& o) {
        for (const SceneObject* p = root ? root->parent() : nullptr; p; p = p->parent())
            if (p == &o) return true;
        return false;
    };
    const auto shows = [&](const SceneObject& o) {
        return o.active_in_scene() || (root && (under_root(o) || above_root(o)));
    };
    for (const Element& e : layout(painter.size(), shows)) {
        // Other active elements are laid out as well, but only those under the root are about to
        // appear. With a null root, everything passes.
        if (!under_root(*e.object)) continue;
        for (auto* img : e.object->get_all<Image>()) {
            if (!img->enabled() || img->picture.empty()) continue;
            const render::Picture& pic = render::pictures::get(img->picture);
            const render::Placement at = render::place(e.to_target, picture_rect(e, *img, &pic));
            // Written as a negation so that a NaN size is skipped too.
            if (!(at.w > 0.01f && at.h > 0.01f)) continue; // drawn at no size: nothing is made for it
            const int step = render::pictures::scale_step(pic, at.w, at.h, painter.keeps_textures());
            // The painter gets the first chance to keep what it has for this picture and step; a
            // prefetch follows only if it declines.
            if (!painter.keep_for_next_screen(pic, step)) render::pictures::prefetch(pic, step);
        }
    }
}

Hit hit_test(Vec2 screen) {
    const auto elements = layout(render::output_size());
    // From the last drawn to the first, so the topmost element wins. It ends the search even when
    // no button belongs to it, and the hit then has a null button.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!catches(*it)) continue;
        // Brings the press into the element's own units, so rotated and scaled elements are tested
        // exactly.
        if (!it->rect.contains(it->to_target.inverse().apply(screen))) continue;
        return {it->object, button_of(it->object)};
    }
    return {};
}

bool in_canvas(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o->get<Canvas>()) return true;
    return false;
}

std::optional<Vec2> screen_center(const SceneObject& object) {
    // Spares objects outside any canvas the cost of a full layout.
    if (!in_canvas(object)) return std::nullopt;
    for (const Element& e : layout(render::output_size()))
        if (e.object == &object) return e.to_target.apply(e.rect.center());
    return std::nullopt; // inactive, or under a disabled canvas
}

std::optional<ScreenBox> screen_box(const SceneObject& object) {
    if (!in_canvas(object)) return std::nullopt;
    for (const Element& e : layout(render::output_size())) {
        if (e.object != &object) continue;
        ScreenBox box;
        const Vec2 corners[] = {
            {e.rect.x0, e.rect.y0}, {e.rect.x1, e.rect.y0}, {e.rect.x0, e.rect.y1}, {e.rect.x1, e.rect.y1}};
        // Starts inside out, so the first corner sets all four sides. All corners are needed
        // because rotation and the flipped y axis can make any of them the extreme one.
        box.rect = {1e30f, 1e30f, -1e30f, -1e30f};
        for (Vec2 c : corners) {
            const Vec2 p = e.to_target.apply(c);
            box.rect = {std::min(box.rect.x0, p.x), std::min(box.rect.y0, p.y), std::max(box.rect.x1, p.x),
                        std::max(box.rect.y1, p.y)};
        }
        if (const Text* t = object.get<Text>(); t && t->enabled()) {
            // The same pixel sizes draw_text asks the font for.
            const float sx = e.to_target.apply_vector({1, 0}).length(),
                        sy = e.to_target.apply_vector({0, 1}).length();
            // The length of a transformed unit vector is the scale along that axis, whatever the
            // rotation: font size 40 at scale 0.5 gives 20 pixels.
            const int px = std::max(1, static_cast<int>(std::lround(t->font_size * sy)));
            const int wrap = t->wrap ? std::max(1, static_cast<int>(std::lround(e.rect.width() * sx))) : 0;
            box.text = render::measure_text(t->text, t->bold, px, wrap);
        }
        return box;
    }
    return std::nullopt;
}

// Walks up the parents instead of using the layout, starting with groups on the button's own
// object. A disabled group has no say.
bool is_interactable(const Button& button) {
    if (!button.is_live() || !button.interactable) return false;
    for (const SceneObject* o = &button.object(); o; o = o->parent())
        for (auto* g : o->get_all<CanvasGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

namespace {
std::function<void(const Button&)>& click_listener() {
    static std::function<void(const Button&)> listener;
    return listener;
}
} // namespace

void set_click_listener(std::function<void(const Button&)> listener) {
    // Replaces the previous listener; an empty function turns the call off.
    click_listener() = std::move(listener);
}

// Runs the bindings without asking whether the button is interactable, so the caller decides that
// first. A binding that cannot run is logged and the rest still run.
void run_bindings(Button& button) {
    if (const auto& listener = click_listener(); listener && button.tap_sound) listener(button);
    const auto bindings = button.on_click; // a binding may change or destroy the button
    // Copied like the bindings, because the messages in the loop need the path after the button
    // may be gone.
    const std::string where = button.object().path();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const ClickBinding& b = bindings[i];
        // Looked up at each binding's turn, since an earlier one may have destroyed the target.
        SceneObject* target = b.target.get();
        const std::string at = "button " + where + ", binding " + std::to_string(i);
        if (!target) {
            log::error(at + ": its target object is gone");
            continue;
        }
        if (b.type == "Object") {
            if (b.operation != "set_active") {
                log::error(at + ": an Object binding has only the operation set_active, not \"" +
                           b.operation + "\"");
                continue;
            }
            Arg on;
            if (!convert_arg(b.arg.value, ArgKind::boolean, on)) {
                log::error(at + ": set_active takes true or false, not " + describe_arg(b.arg.value));
                continue;
            }
            target->set_active(std::get<bool>(on));
            continue;
        }
        Component* comp = nullptr;
        // The first component with the registered name is taken, enabled or not. The call waits
        // until after this loop, so an operation may change the target's component list.
        for (auto& c : target->components()) {
            const TypeInfo* info = Registry::get().find(*c);
            if (info && info->name == b.type) {
                comp = c.get();
                break;
            }
        }
        if (!comp) {
            log::error(at + ": " + target->path() + " has no " + b.type);
            continue;
        }
        Registry::get().call(*comp, b.operation, b.arg.value);
    }
}

void draw(render::Painter& painter) {
    for (const Element& e : layout(painter.size())) {
        // An Image and a Text on the same object are painted in component order, the later one on
        // top.
        for (auto& c : e.object->components()) {
            if (!c->enabled()) continue;
            if (auto* img = dynamic_cast<const Image*>(c.get()))
                draw_image(painter, e, *img);
            else if (auto* t = dynamic_cast<const Text*>(c.get()))
                draw_text(painter, e, *t);
        }
    }
}

} // namespace by::ui
