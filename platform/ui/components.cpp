/*
 * Names the UI components' fields and operations for the registry, reports their state as JSON and
 * reads a click binding's argument into a typed value. register_types makes the types known under
 * the names that bindings are matched against, and hooks draw and prefetch into the renderer.
 * Reported rectangles and text extents come from screen_box, which lays the tree out again at each
 * call, so they show the tree as it stands at that moment. The one piece of shared state besides
 * the registration guard is the current selection.
 */
#include "platform/ui/ui.h"

#include "platform/core/registry.h"
#include "platform/core/trace.h"
#include "platform/render/render.h"
#include "platform/render/renderer.h"

#include <algorithm>

namespace by {

// Keeps the JSON type as it is: a quoted "true" stays a string here, and run_bindings converts it
// only when the click needs a boolean.
void FieldCodec<ui::BindingArg>::load(ui::BindingArg& out, const Json& j, LoadContext&,
                                      const std::string& where) {
    if (j.is_null())
        out.value = std::monostate{};
    else if (j.is_boolean())
        out.value = j.get<bool>();
    else if (j.is_number_integer())
        out.value = read_int(j, where);
    else if (j.is_number())
        out.value = read_float(j, where);
    else if (j.is_string())
        out.value = j.get<std::string>();
    else
        expected("null, true/false, a number or a string", j, where);
}

namespace ui {
namespace {
// The four numbers become a JSON array in the order r, g, b, a.
nlohmann::ordered_json color_json(Color c) {
    return {c.r, c.g, c.b, c.a};
}
Handle<SceneObject> selection;
} // namespace

Handle<SceneObject> selected() {
    return selection;
}
void set_selected(SceneObject* object) {
    selection = object;
}

// Leaves "rect" out when the object has no place on screen, for example when it is inactive or
// under no canvas.
void UIRect::describe_state(nlohmann::ordered_json& out) const {
    if (const auto box = screen_box(object()))
        out["rect"] = {box->rect.x0, box->rect.y0, box->rect.x1, box->rect.y1};
}

void UIRect::describe(Describer<UIRect>& d) {
    d.field("anchor_min", &UIRect::anchor_min)
        .field("anchor_max", &UIRect::anchor_max)
        .field("pivot", &UIRect::pivot)
        .field("size", &UIRect::size);
}

void Canvas::describe(Describer<Canvas>& d) {
    d.field("sort_order", &Canvas::sort_order).field("reference", &Canvas::reference);
}

// These are the group's own values, not combined with those of groups above it.
void CanvasGroup::describe_state(nlohmann::ordered_json& out) const {
    out["interactable"] = interactable;
    out["alpha"] = alpha;
}

void CanvasGroup::describe(Describer<CanvasGroup>& d) {
    d.field("interactable", &CanvasGroup::interactable)
        .field("alpha", &CanvasGroup::alpha)
        .field("blocks_presses", &CanvasGroup::blocks_presses)
        .op("set_interactable", &CanvasGroup::set_interactable);
}

void Text::set_text(const std::string& value) {
    // Setting the same text again does nothing, so the trace holds only real changes.
    if (value == text) return;
    text = value;
    if (trace::enabled()) trace::emit("text", {{"path", object().path()}, {"text", text}});
}

void Text::describe_state(nlohmann::ordered_json& out) const {
    out["text"] = text;
    // The extent is the measured size of the text itself, which can differ from the element's
    // rectangle; empty text reports none.
    if (const auto box = screen_box(object()); box && !text.empty())
        out["extent"] = {box->text.w, box->text.h};
}

void Text::describe(Describer<Text>& d) {
    d.field("text", &Text::text)
        .field("font_size", &Text::font_size)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("wrap", &Text::wrap)
        .field("bold", &Text::bold)
        .field("raycast_target", &Text::raycast_target)
        .op("set_text", &Text::set_text);
}

void Image::set_fill_amount(float amount) {
    // 1.5 becomes 1 and -0.2 becomes 0. The registered field points at the member and bypasses
    // this, so draw_image clamps again.
    fill_amount = std::clamp(amount, 0.0f, 1.0f);
}

void Image::describe_state(nlohmann::ordered_json& out) const {
    out["fill"] = fill_amount;
    out["color"] = color_json(color);
}

void Image::describe(Describer<Image>& d) {
    d.field("picture", &Image::picture)
        .field("color", &Image::color)
        .field("fill_amount", &Image::fill_amount)
        .field("fill_direction", &Image::fill_direction)
        .field("fill_reverse", &Image::fill_reverse)
        .field("preserve_aspect", &Image::preserve_aspect)
        .field("raycast_target", &Image::raycast_target)
        .op("set_picture", &Image::set_picture)
        .op("set_fill_amount", &Image::set_fill_amount);
}

void ClickBinding::describe(RecordDescriber<ClickBinding>& d) {
    d.field("target", &ClickBinding::target)
        .field("type", &ClickBinding::type)
        .field("operation", &ClickBinding::operation)
        .field("arg", &ClickBinding::arg);
}

Color Button::tint() const {
    // Disabled wins over pressed. The test includes the CanvasGroups above, so switching off one
    // group changes the tint of the buttons below it too.
    if (!is_interactable(*this)) return disabled_color;
    return pressed_ ? pressed_color : normal_color;
}

void Button::describe_state(nlohmann::ordered_json& out) const {
    // Only the button's own flag: it can be true while a CanvasGroup above still blocks clicks.
    out["interactable"] = interactable;
}

void Button::describe(Describer<Button>& d) {
    // The quoted names are the outside interface and may differ from the members, as "onClick"
    // does; changing one breaks the data that uses it.
    d.field("interactable", &Button::interactable)
        .field("onClick", &Button::on_click)
        .field("normal_color", &Button::normal_color)
        .field("pressed_color", &Button::pressed_color)
        .field("disabled_color", &Button::disabled_color)
        .field("tap_sound", &Button::tap_sound)
        .op("set_interactable", &Button::set_interactable);
}

void register_types() {
    EnumNames::add<Alignment>({{"top_left", Alignment::top_left},
                               {"top", Alignment::top},
                               {"top_right", Alignment::top_right},
                               {"left", Alignment::left},
                               {"center", Alignment::center},
                               {"right", Alignment::right},
                               {"bottom_left", Alignment::bottom_left},
                               {"bottom", Alignment::bottom},
                               {"bottom_right", Alignment::bottom_right}});
    EnumNames::add<FillDirection>({{"none", FillDirection::none},
                                   {"horizontal", FillDirection::horizontal},
                                   {"vertical", FillDirection::vertical},
                                   {"radial", FillDirection::radial}});
    auto& r = Registry::get();
    // run_bindings compares a binding's type with these names, so they must match exactly.
    r.add<UIRect>("UIRect");
    r.add<Canvas>("Canvas");
    r.add<CanvasGroup>("CanvasGroup");
    r.add<Text>("Text");
    r.add<Image>("Image");
    r.add<Button>("Button");
    static bool layer_added = false;
    // A second call would otherwise add the layer again and draw the whole UI twice per frame.
    if (!layer_added) {
        render::add_screen_layer(0, [](render::Painter& p) { draw(p); });
        render::add_prefetcher([](const SceneObject* root, render::Painter& p) { prefetch(root, p); });
        layer_added = true;
    }
}

} // namespace ui
} // namespace by
