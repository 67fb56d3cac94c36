#pragma once
// A pin of a puzzle: a press pulls it out (it slides away for good) or removes it with a puff of dust.
#include "platform/audio/audio.h"
#include "platform/core/engine.h"

#include <cstdint>
#include <string>

namespace by::audio {
class AudioSource;
}

namespace by::game {

class Pin_Controller : public Component {
public:
    enum class Direction_Enum : std::int32_t { Left = 0, Right = 1, Up = 2, Down = 3, Specific = 4 };

    float Speed = 0; // units per second while pulled
    bool Move_State = false;
    std::string Pin_Name; // "Pull" slides, "Destroy" vanishes; anything else only sounds
    audio::ClipPtr Pull_Audio;
    Direction_Enum myDropDown = Direction_Enum::Left;

    void on_start() override;
    void on_press() override;
    void on_frame() override;
    static void describe(Describer<Pin_Controller>& d);

private:
    Handle<audio::AudioSource> source_;
};

void register_direction_names();

} // namespace by::game
