#pragma once
// Button: runs its bindings when clicked; tints the Image on its object by its state.
#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <string>
#include <vector>

namespace by::ui {

// The optional argument of a binding in a scene file: null, true/false, an integer, a number or a string.
struct BindingArg {
    Arg value;
};

// A named operation of a component on another object, as a click calls it. `type` "Object" with
// `operation` "set_active" switches the target object itself on or off.
struct ClickBinding {
    Handle<SceneObject> target;
    std::string type;
    std::string operation;
    BindingArg arg;

    static void describe(RecordDescriber<ClickBinding>& d);
};

class Button : public Component {
public:
    bool interactable = true;
    std::vector<ClickBinding> on_click; // "onClick" in scene files; run in order
    Color normal_color{1, 1, 1, 1};
    Color pressed_color{0.78f, 0.78f, 0.78f, 1};
    Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};
    bool tap_sound = true; // false: a control that makes its own sound skips the shared tap

    void set_interactable(bool on) { interactable = on; }
    // Held down by the pointer since it went down on this button (the pressed look).
    bool pressed() const { return pressed_; }
    void set_pressed(bool on) { pressed_ = on; }
    // The tint its state gives the Image on its object.
    Color tint() const;

    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Button>& d);

private:
    bool pressed_ = false;
};

} // namespace by::ui

namespace by {
template <> struct FieldCodec<ui::BindingArg> {
    static void load(ui::BindingArg& out, const Json& j, LoadContext&, const std::string& where);
    static void remap(ui::BindingArg&, const RefMap&) {}
};
} // namespace by
