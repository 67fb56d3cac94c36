/*
 * Reacts to a press by playing a sound and setting Move_State, leaving the effect to on_frame.
 * There Pin_Name decides: "Pull" slides the pin along its own axes every frame, "Destroy" removes
 * it once and spawns the Pull_Controller's dust in its place. Any other name leaves the flag set
 * without effect.
 */
#include "game/puzzle/Pin_Controller.h"

#include "game/puzzle/Outcome.h"
#include "game/puzzle/Pull_Controller.h"

#include "platform/audio/audio_source.h"
#include "platform/core/registry.h"

namespace by::game {
namespace {

// Gives the direction in the pin's own axes, so the pin's rotation turns it further. Specific is
// not of unit length: (1, 0.5) measures about 1.12, so a Speed of 2 slides at about 2.24 units per
// second.
Vec2 direction_of(Pin_Controller::Direction_Enum d) {
    using D = Pin_Controller::Direction_Enum;
    switch (d) {
    case D::Left:
        return {-1, 0};
    case D::Right:
        return {1, 0};
    case D::Up:
        return {0, 1};
    case D::Down:
        return {0, -1};
    case D::Specific:
        return {1, 0.5f};
    }
    return {0, 0};
}

} // namespace

void Pin_Controller::on_start() {
    Pull_Audio = audio::load_clip("Sounds/pin_pull");
    source_ = object().add<audio::AudioSource>();
}

void Pin_Controller::on_press() {
    // The source is added in on_start; without one the press still moves the pin, silently.
    if (source_) source_->play_one_shot(Pull_Audio, 0.2f);
    Move_State = true;
}

void Pin_Controller::on_frame() {
    if (!Move_State) return;
    if (Pin_Name == "Pull") {
        // Nothing stops a pulled pin: it slides on for as long as it exists.
        const Vec2 d = direction_of(myDropDown);
        const float step = Speed * static_cast<float>(engine().time.delta);
        outcome::translate_own_axes(object(), {d.x * step, d.y * step});
    } else if (Pin_Name == "Destroy") {
        // Read before the pin is destroyed, because the dust is placed here afterwards.
        const Vec3 where = object().position();
        engine().destroy(&object());
        // The puff stays with the puzzle it belongs to, so it leaves the screen with it.
        if (Pull_Controller* holder = Pull_Controller::find(); holder && !holder->Destory_Dust.empty())
            if (SceneObject* dust = engine().spawn(holder->Destory_Dust, object().parent())) {
                dust->set_position(where);
                dust->set_rotation(0);
            }
        // Keeps a further frame from destroying the pin and spawning dust again.
        Move_State = false;
    }
}

void Pin_Controller::describe(Describer<Pin_Controller>& d) {
    d.field("Speed", &Pin_Controller::Speed)
        .field("Move_State", &Pin_Controller::Move_State)
        .field("Pin_Name", &Pin_Controller::Pin_Name)
        .field("myDropDown", &Pin_Controller::myDropDown);
}

void register_direction_names() {
    using D = Pin_Controller::Direction_Enum;
    EnumNames::add<D>({{"Left", D::Left},
                       {"Right", D::Right},
                       {"Up", D::Up},
                       {"Down", D::Down},
                       {"Specific", D::Specific}});
}

} // namespace by::game
