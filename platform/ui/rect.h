#pragma once
// UIRect: where an element sits in its parent's rectangle, in reference pixels.
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace by::ui {

class UIRect : public Component {
public:
    // The corners of the anchor area in the parent's rectangle, 0..1 from its bottom left. Equal corners
    // pin the element to a point; apart, the element stretches with the parent.
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f}; // the element's own point placed at the anchor point (plus the local position)
    Vec2 size{100, 100};    // reference pixels, added to the anchor area's size

    // The dump shows where it lies on the screen: "rect", [x0, y0, x1, y1] in pixels, y down.
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<UIRect>& d);
};

} // namespace by::ui
