#pragma once
// The UI show/hide package: an element that comes in with an animation when shown and leaves with one
// before it is deactivated (the tick of a solved puzzle).
//
// The in and out animations are states of the AnimationController on the same object when `in_state` /
// `out_state` name them; otherwise the built-in `style` runs for `seconds` with the default ease:
// - scale: grows from 0 to the element's own scale, shrinks back to 0;
// - fade: the alpha of the object's sprite or image rises from 0 to its own alpha, falls back to 0;
// - none: shows and hides at once.
// After a hide the element gets its own scale and alpha back, so it looks right however it is shown next.
#include "platform/core/engine.h"
#include "platform/tween/tween.h"

#include <string>

namespace by::sdk {

class ShowHide : public Component {
public:
    enum class Style { scale, fade, none };

    std::string in_state;
    std::string out_state;
    Style style = Style::scale;
    float seconds = 0.25f;

    // Activates the object and plays the in animation (again, when it is already shown); an unfinished
    // hide is called off.
    void show();
    // Plays the out animation, then deactivates the object. Nothing happens when the object is already
    // inactive or on its way out; an object inside an inactive parent is deactivated at once.
    void hide();
    bool is_hiding() const { return hiding_; }

    void on_create() override;
    static void describe(Describer<ShowHide>& d);

private:
    void finish_hide();
    void restore();
    bool play_state(const std::string& state);

    Vec3 rest_scale_{1, 1, 1};
    float rest_alpha_ = 1;
    bool hiding_ = false;
    tween::Tween running_;
};

void register_showhide_types();

} // namespace by::sdk
