#pragma once
// Canvas: the root of a UI tree. CanvasGroup: settings shared by everything below an element.
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace by::ui {

class Canvas : public Component {
public:
    int sort_order = 0;         // canvases draw in ascending order; the highest takes presses first
    Vec2 reference{1080, 1920}; // the layout size, scaled to fit the screen and centred

    static void describe(Describer<Canvas>& d);
};

class CanvasGroup : public Component {
public:
    bool interactable = true;   // false: no button on or below this object clicks
    float alpha = 1;            // multiplies the opacity of everything on and below this object
    bool blocks_presses = true; // false: elements on and below this object let presses through

    void set_interactable(bool on) { interactable = on; }
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<CanvasGroup>& d);
};

} // namespace by::ui
