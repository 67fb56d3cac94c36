/*
 * Puts a playable sound source on a game object. The scene fields are plain public members, so
 * other code may change them without the inner source hearing of it. Both play calls therefore
 * push clip, loop and volume down first, then refuse if the component is not live, then label the
 * source for the trace. Playback time is advanced from the frame hook, and disabling the component
 * stops whatever plays.
 */
#include "platform/audio/audio_source.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace by {

void FieldCodec<audio::ClipPtr>::load(audio::ClipPtr& out, const Json& j, LoadContext&,
                                      const std::string& where) {
    if (j.is_null()) {
        out = nullptr;
        return;
    }
    if (!j.is_string())
        expected("a sound clip's resource path such as \"Sounds/pin_pull\", or null", j, where);
    out = audio::load_clip(j.get<std::string>());
}

namespace audio {

void AudioSource::sync() {
    source_.set_clip(clip);
    source_.set_loop(loop);
    source_.set_volume(volume);
}

void AudioSource::set_clip(ClipPtr c) {
    clip = std::move(c);
    source_.set_clip(clip);
}
void AudioSource::set_loop(bool on) {
    loop = on;
    source_.set_loop(on);
}
void AudioSource::set_volume(float v) {
    volume = v;
    source_.set_volume(v);
    // Reads back what the source kept, so the field holds the value in force rather than the one
    // asked for.
    volume = source_.volume();
}

// As with a real speaker that is switched off, a source whose object is inactive does not play.
bool AudioSource::can_play() {
    if (is_live()) return true;
    log::debug("audio: a disabled audio source cannot play");
    return false;
}

void AudioSource::play() {
    sync();
    if (!can_play()) return;
    // Taken at each play, so the trace names the path the object has at that moment.
    source_.set_trace_label(object().path());
    source_.play();
}
void AudioSource::stop() {
    source_.stop();
}

void AudioSource::play_one_shot(ClipPtr one_shot, float volume_scale) {
    // A one-shot is scaled by the source's volume, so a volume written straight to the field has
    // to reach the source first.
    sync();
    if (!can_play()) return;
    source_.set_trace_label(object().path());
    source_.play_one_shot(std::move(one_shot), volume_scale);
}

void AudioSource::on_enable() {
    if (play_on_enable) play();
}
void AudioSource::on_frame() {
    // Paused audio stands still on the device; the time kept here must too.
    if (has_engine() && !audio::paused()) source_.advance(engine().time.unscaled_delta);
}
void AudioSource::on_disable() {
    source_.stop();
}

void AudioSource::describe_state(nlohmann::ordered_json& out) const {
    out["clip"] = clip ? clip->resource() : std::string();
    out["playing"] = source_.is_playing();
    out["time"] = source_.time();
    out["volume"] = volume;
}

void AudioSource::describe(Describer<AudioSource>& d) {
    d.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("play_on_enable", &AudioSource::play_on_enable)
        .op("play", &AudioSource::play)
        .op("stop", &AudioSource::stop);
}

void register_types() {
    Registry::get().add<AudioSource>("AudioSource");
}

} // namespace audio
} // namespace by
