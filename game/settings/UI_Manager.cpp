/*
 * Keeps a settings switch in step with its stored text. Start-up and a press both end in show(),
 * which sets the pictures and, for sound, the volume, so the two paths cannot drift apart; only a
 * press writes to the store. The freeze controls are separate from the switch and share one holder
 * of GameFreeze, with a flag here recording whether this component asked for it.
 */
#include "game/settings/UI_Manager.h"

#include "game/ads/GameFreeze.h"

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/store/store.h"

namespace by::game {

// A null key marks a component that is no switch, for example one used just for the freeze
// controls; start-up and presses then leave the store and pictures alone.
const char* UI_Manager::key() const {
    if (UI_Name == "Sound") return "Sound_State";
    if (UI_Name == "Vibration") return "Vibration_State";
    return nullptr;
}

void UI_Manager::on_start() {
    SceneObject* grandparent = object().parent() ? object().parent()->parent() : nullptr;
    if (auto* source = grandparent ? grandparent->get<audio::AudioSource>() : nullptr)
        Audio_Source = source;
    else if (key())
        log::error(object().path() +
                   ": no audio source on the object two levels up; the switch clicks silently");
    // Opening the settings shows what is stored and changes nothing.
    if (const char* k = key()) show(by::store::current().get_string(k) == "On");
}

void UI_Manager::show(bool on) {
    if (OffImage) OffImage->set_active(!on);
    if (OnImage) OnImage->set_active(on);
    if (UI_Name == "Sound") audio::set_volume(on ? 1.0f : 0.0f);
}

// Anything but the exact text "On" counts as off, so a press on a stored "on" writes "On", and the
// next press writes "Off".
void UI_Manager::CheckSoundAndVib() {
    const char* k = key();
    if (!k) return;
    auto& store = by::store::current();
    const bool on = store.get_string(k) != "On";
    store.set_string(k, on ? "On" : "Off");
    show(on);
    // Played after the volume is back, so the click of turning sound on is heard.
    if (on && Audio_Source && Click_Sound) Audio_Source->play_one_shot(Click_Sound, 0.1f);
}

void UI_Manager::ApplySoundAndVibrationSettings() {
    CheckSoundAndVib();
}

// The flag is remembered so that on_destroy() can lift a freeze that Time_Play() never ended.
void UI_Manager::Time_Freeze() {
    froze_ = true;
    GameFreeze::hold(GameFreeze::Holder::TimeFreeze);
}

void UI_Manager::Time_Play() {
    froze_ = false;
    GameFreeze::release(GameFreeze::Holder::TimeFreeze);
}

void UI_Manager::on_destroy() {
    // A freeze whose control is gone (the scene reloaded) would never be lifted.
    if (froze_ && has_engine()) GameFreeze::release(GameFreeze::Holder::TimeFreeze);
}

void UI_Manager::describe(Describer<UI_Manager>& d) {
    d.field("UI_Name", &UI_Manager::UI_Name)
        .field("Click_Sound", &UI_Manager::Click_Sound)
        .field("OnImage", &UI_Manager::OnImage)
        .field("OffImage", &UI_Manager::OffImage)
        .op("CheckSoundAndVib", &UI_Manager::CheckSoundAndVib)
        .op("ApplySoundAndVibrationSettings", &UI_Manager::ApplySoundAndVibrationSettings)
        .op("Time_Freeze", &UI_Manager::Time_Freeze)
        .op("Time_Play", &UI_Manager::Time_Play);
}

} // namespace by::game
