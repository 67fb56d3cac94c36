#pragma once
// Text: a caption in DejaVu Sans inside its element's rectangle.
#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <string>

namespace by::ui {

enum class Alignment { top_left, top, top_right, left, center, right, bottom_left, bottom, bottom_right };

class Text : public Component {
public:
    std::string text;
    float font_size = 36; // reference pixels
    Color color{0, 0, 0, 1};
    Alignment alignment = Alignment::top_left;
    bool wrap = true; // wrap at the rectangle's width; otherwise lines break only at '\n'
    bool bold = false;
    bool raycast_target = false;

    // Changes the text; a change writes the trace event `text` {path, text}.
    void set_text(const std::string& value);

    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Text>& d);
};

} // namespace by::ui
