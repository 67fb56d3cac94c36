/*
 * Plays an element's in and out animations and switches its object active and inactive around
 * them. on_create() records the scale and alpha that the built-in styles animate to and from.
 * show() and hide() share one tween slot, `running_`, and each stops what is there before starting
 * its own; `hiding_` is set from the start of an out animation until finish_hide() or an
 * interrupting show() clears it.
 */
#include "platform/sdk/showhide.h"

#include "platform/anim/animation_controller.h"
#include "platform/anim/visual.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace by::sdk {

// Recorded once: a scale or alpha changed later is not picked up, and the built-in styles return
// to these values. Without a drawing component the alpha stays at its default of 1.
void ShowHide::on_create() {
    rest_scale_ = object().local_scale;
    if (auto [c, visual] = anim::find_visual(object()); c) rest_alpha_ = visual->color(*c).a;
}

bool ShowHide::play_state(const std::string& state) {
    auto* controller = object().get<anim::AnimationController>();
    if (!controller || !controller->controller.def || controller->controller.def->find(state) < 0) {
        log::error("show/hide of " + object().path() + ": no animation state \"" + state +
                   "\" on the object's animation controller");
        return false;
    }
    controller->play(state, -1, 0);
    return true;
}

void ShowHide::show() {
    // A running hide ends by deactivating the object, so its tween has to go before the element is
    // shown again.
    running_.kill();
    // An interrupted out animation leaves the element partly shrunk or faded, and an in state need
    // not touch scale or alpha, so they are put back first.
    if (hiding_) restore();
    hiding_ = false;
    if (!object().active_self()) object().set_active(true);
    if (!in_state.empty()) {
        // The result is ignored: with a missing state the error is logged and the object simply
        // stays active, without falling back to `style`.
        play_state(in_state);
        return;
    }
    switch (style) {
    case Style::scale:
        // Only x and y grow from zero; z stays at its resting value throughout. A resting scale of
        // (2, 2, 1) starts from (0, 0, 1).
        running_ = tween::scale(object(), rest_scale_, seconds).from(Vec3{0, 0, rest_scale_.z});
        break;
    case Style::fade:
        if (auto [c, visual] = anim::find_visual(object()); c) {
            Handle<Component> h(c);
            const anim::Visual* v = visual;
            running_ = tween::fade(
                           *c, [h, v] { return v->color(*h); }, [h, v](Color col) { v->set_color(*h, col); },
                           rest_alpha_, seconds)
                           .from(0.0f);
        }
        break;
    case Style::none:
        break;
    }
}

void ShowHide::hide() {
    if (!object().active_self() || hiding_) return;
    running_.kill();
    if (!object().active_in_scene()) {
        finish_hide();
        return;
    }
    hiding_ = true;
    // Holds a handle instead of `this`, so a completion that arrives after the component is gone
    // does nothing.
    auto done = [h = Handle<ShowHide>(this)] {
        if (ShowHide* s = h.get()) s->finish_hide();
    };
    if (!out_state.empty()) {
        if (play_state(out_state)) {
            // The controller needs no null check here, since play_state() returns true only when
            // it exists and has this state.
            const float length = object().get<anim::AnimationController>()->state_length(out_state);
            running_ = tween::wait(*this, length).on_complete(done);
        }
    } else if (style == Style::scale) {
        running_ = tween::scale(object(), Vec3{0, 0, rest_scale_.z}, seconds).on_complete(done);
    } else if (style == Style::fade) {
        if (auto [c, visual] = anim::find_visual(object()); c) {
            Handle<Component> h(c);
            const anim::Visual* v = visual;
            running_ = tween::fade(
                           *c, [h, v] { return v->color(*h); }, [h, v](Color col) { v->set_color(*h, col); },
                           0.0f, seconds)
                           .on_complete(done);
        }
    }
    // No animation to wait for (none, a missing state or drawing component, no tween library): go at once.
    if (!running_.running()) finish_hide();
}

// Reached from the tween's completion or directly from hide(). The object is deactivated before
// its look is restored, so the full size or alpha comes back on an object that is already
// inactive.
void ShowHide::finish_hide() {
    running_.kill();
    hiding_ = false;
    object().set_active(false);
    restore();
}

// Undoes what the out animation changed, which is why it depends on `out_state` and `style` and
// not on `in_state`.
void ShowHide::restore() {
    if (!out_state.empty()) return; // a state animated it: the controller starts over on activation
    if (style == Style::scale) {
        object().local_scale = rest_scale_;
    } else if (style == Style::fade) {
        if (auto [c, visual] = anim::find_visual(object()); c) {
            // Starts from the current colour and replaces only the alpha, so a tint applied since
            // creation survives.
            Color col = visual->color(*c);
            col.a = rest_alpha_;
            visual->set_color(*c, col);
        }
    }
}

void ShowHide::describe(Describer<ShowHide>& d) {
    d.field("in_state", &ShowHide::in_state)
        .field("out_state", &ShowHide::out_state)
        .field("style", &ShowHide::style)
        .field("seconds", &ShowHide::seconds)
        .op("show", &ShowHide::show)
        .op("hide", &ShowHide::hide);
}

void register_showhide_types() {
    EnumNames::add<ShowHide::Style>({{"scale", ShowHide::Style::scale},
                                     {"fade", ShowHide::Style::fade},
                                     {"none", ShowHide::Style::none}});
    Registry::get().add<ShowHide>("ShowHide");
}

} // namespace by::sdk
