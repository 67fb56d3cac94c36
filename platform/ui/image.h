#pragma once
// Image: a picture (or a plain colour) over its element's rectangle, optionally filled in part.
#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <string>

namespace by::ui {

// none: the whole picture; horizontal: from the left; vertical: from the bottom; radial: clockwise from
// 12 o'clock. `fill_reverse` starts from the right, the top, or runs counter-clockwise.
enum class FillDirection { none, horizontal, vertical, radial };

class Image : public Component {
public:
    std::string picture; // resource path; empty: a plain rectangle of `color`
    Color color;
    float fill_amount = 1; // 0..1, used when fill_direction is not none
    FillDirection fill_direction = FillDirection::none;
    bool fill_reverse = false;
    bool preserve_aspect = false; // fit the picture inside the rectangle instead of stretching it
    bool raycast_target = true;   // catches presses, so nothing behind it gets them

    void set_picture(const std::string& path) { picture = path; }
    void set_fill_amount(float amount);

    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Image>& d);
};

} // namespace by::ui
