#pragma once
// A switch of the settings panel, sound or vibration by its `UI_Name`: its state is the stored text
// "On" or "Off" ("Sound_State", "Vibration_State"; only the exact text "On" is on), shown by one of two
// pictures; sound "On" is audible. The same component offers the freeze and resume controls.
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"

#include <string>

namespace by::game {

class UI_Manager : public Component {
public:
    std::string UI_Name;
    audio::ClipPtr Click_Sound;
    Handle<SceneObject> OnImage;
    Handle<SceneObject> OffImage;

    // One toggle, as a press gives it: the stored state flips, the pictures and the volume follow, and
    // the click plays when the switch turns on.
    void CheckSoundAndVib();
    // The switch's button.
    void ApplySoundAndVibrationSettings();
    void Time_Freeze();
    void Time_Play();

    void on_start() override;
    void on_destroy() override;
    static void describe(Describer<UI_Manager>& d);

private:
    // The store key of this switch, or null for a name that is neither switch.
    const char* key() const;
    // Pictures, and for sound the global volume, as the state `on` asks.
    void show(bool on);

    Handle<audio::AudioSource> Audio_Source;
    bool froze_ = false;
};

} // namespace by::game
