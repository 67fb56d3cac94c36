#pragma once
// The on-screen joystick: a rectangle centred on its object; while a finger holds it, the finger's offset
// from the centre, divided by `radius` and kept within the unit circle, gives the horizontal and vertical
// axis values (−1..1). With no finger down both read 0.
//
// `follow_finger` on: a press anywhere takes the stick, the rectangle's centre jumps under the finger, and
// a finger that goes further than `radius` drags the rectangle along behind it. Off: only a press inside
// the rectangle (`size` around the centre) takes the stick and the rectangle stays put. On release the
// rectangle stays where it is until the next press.
//
// The joystick works in world units (its object's world position). Where the finger is comes from the
// finger reader that the runtime installs: the primary pointer's position while it is down, carried into
// world units. The state is brought up to date once per frame: by the joystick's own every-frame hook or by
// the first query of the frame, whichever comes first, so readers in the same frame see the same values.
#include "platform/core/engine.h"

#include <functional>
#include <optional>

namespace by::sdk {

class Joystick : public Component {
public:
    // The primary finger's world position while it is down; nothing while it is up.
    using FingerReader = std::function<std::optional<Vec2>()>;
    static void set_finger_reader(FingerReader reader);

    float radius = 1; // world units of finger travel for a full axis value
    Vec2 size{2, 2};  // the rectangle, world units
    bool follow_finger = true;

    float horizontal();
    float vertical();
    Vec2 axes();
    bool is_held();
    // The world (x, y) of the rectangle's centre.
    Vec2 rect_position();

    void on_frame() override;
    void on_disable() override;
    static void describe(Describer<Joystick>& d);

private:
    void update();
    void release();
    long long updated_frame_ = -1;
    bool held_ = false;
    bool ignoring_ = false; // a finger went down outside the rectangle: ignored until it lifts
    Vec2 axes_{};
    bool warned_ = false;
};

void register_joystick_types();
// Installs the finger reader of a normal run: the primary pointer while it is held, carried into the
// world through the main camera (in builds with the input module).
void use_pointer_for_joysticks();

} // namespace by::sdk
