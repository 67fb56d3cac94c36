/*
 * Turns the finger's position into axis values, at most once per frame number. The queries and the
 * frame hook all go through update(), which returns early when the frame was already handled. The
 * finger reader is one function shared by all joysticks, and a frame without a finger resets the
 * stick.
 */
#include "platform/sdk/joystick.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"

#ifdef BY_SDK_INPUT
#include "platform/input/input.h"
#include "platform/render/render.h"
#endif

#include <cmath>

namespace by::sdk {
namespace {
// A function-local static is built on first use, so a reader can be installed at any point of
// start-up. It starts out empty, which update() tests for.
Joystick::FingerReader& finger_reader() {
    static Joystick::FingerReader reader;
    return reader;
}
} // namespace

void Joystick::set_finger_reader(FingerReader reader) {
    finger_reader() = std::move(reader);
}

float Joystick::horizontal() {
    return axes().x;
}
float Joystick::vertical() {
    return axes().y;
}

Vec2 Joystick::axes() {
    update();
    return axes_;
}

bool Joystick::is_held() {
    update();
    return held_;
}

Vec2 Joystick::rect_position() {
    update();
    return object().position().xy();
}

void Joystick::on_frame() {
    update();
}

void Joystick::on_disable() {
    release();
}

void Joystick::release() {
    held_ = false;
    ignoring_ = false;
    axes_ = {};
}

void Joystick::update() {
    const long long frame = has_engine() ? engine().time.frame : 0;
    // The stamp starts at -1, so frame 0 is still handled. Without an engine the frame stays 0,
    // and only the first update does any work.
    if (frame == updated_frame_) return;
    updated_frame_ = frame;
    if (!is_live()) return;

    std::optional<Vec2> finger;
    if (finger_reader()) {
        finger = finger_reader()();
    } else {
        // Shared by all joysticks, so the error is logged once per process and names only the
        // first one that asked.
        static bool told = false;
        if (!told)
            log::error("joystick " + object().path() + ": no finger reader is installed, so it never moves");
        told = true;
    }
    if (!finger) {
        release();
        return;
    }
    // Only release() clears this, so a finger that went down outside and slides into the rectangle
    // still does not take the stick.
    if (ignoring_) return;

    const Vec3 here = object().position();
    Vec2 centre = here.xy();
    if (!held_) {
        if (follow_finger) {
            // The centre is put under the finger, so the offset, and with it both axes, is zero on
            // the frame of the press.
            centre = *finger;
        } else if (std::abs(finger->x - centre.x) > size.x * 0.5f ||
                   std::abs(finger->y - centre.y) > size.y * 0.5f) {
            ignoring_ = true;
            return;
        }
        held_ = true;
    }
    // Written as a negation so that a NaN radius is refused too; the divisions below need a
    // positive one.
    if (!(radius > 0)) {
        if (!warned_) log::error("joystick " + object().path() + ": radius must be above 0");
        warned_ = true;
        axes_ = {};
        return;
    }
    Vec2 offset = *finger - centre;
    float length = offset.length();
    if (follow_finger && length > radius) {
        // Moves the centre along the line to the finger until it is exactly `radius` away: with
        // radius 1, centre 0 and finger 3 on x, the centre goes to 3 - 3 * (1/3) = 2 and the
        // offset becomes 1.
        centre = *finger - offset * (radius / length);
        offset = *finger - centre;
        length = radius;
    }
    if (centre.x != here.x || centre.y != here.y) object().set_position({centre.x, centre.y, here.z});
    // Inside the radius the axes are proportional, so radius 2 and offset 0.5 give 0.25; beyond it
    // the offset is cut to length 1, keeping its direction.
    axes_ = length > radius ? offset * (1 / length) : offset * (1 / radius);
}

void Joystick::describe(Describer<Joystick>& d) {
    d.field("radius", &Joystick::radius)
        .field("size", &Joystick::size)
        .field("follow_finger", &Joystick::follow_finger);
}

void register_joystick_types() {
    Registry::get().add<Joystick>("Joystick");
}

#ifdef BY_SDK_INPUT
void use_pointer_for_joysticks() {
    Joystick::set_finger_reader([]() -> std::optional<Vec2> {
        if (!input::pointer_held()) return std::nullopt;
        const Vec2 px = input::pointer_position();
        const render::Camera* camera = render::main_camera();
        // Without a main camera the pointer position is passed on unconverted.
        return camera ? camera->screen_to_world(px).xy() : px;
    });
}
#endif

} // namespace by::sdk
