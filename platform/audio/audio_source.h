#pragma once
// The audio source component, and how scene files name sound clips: by resource path.
#include "platform/audio/audio.h"

#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <string>

namespace by {

// A clip field reads a resource path ("Sounds/pin_pull") or null. A clip that is missing or damaged
// reads as null after one error line, as at run time; it does not stop the scene from loading.
template <> struct FieldCodec<audio::ClipPtr> {
    static void load(audio::ClipPtr& out, const Json& j, LoadContext&, const std::string& where);
    static void remap(audio::ClipPtr&, const RefMap&) {}
};

namespace audio {

// Its source's time runs on the real frame time, advanced in the frame hook; disabling the component
// stops it.
class AudioSource : public Component {
public:
    // Scene fields.
    ClipPtr clip;
    bool loop = false;
    float volume = 1;
    bool play_on_enable = false; // plays each time the component becomes live

    // Settings take effect on what is playing.
    void set_clip(ClipPtr c);
    void set_clip(const std::string& resource_path) { set_clip(load_clip(resource_path)); }
    void set_loop(bool on);
    void set_volume(float v);

    void play();
    void stop();
    void play_one_shot(ClipPtr one_shot, float volume_scale = 1.0f);
    bool is_playing() const { return source_.is_playing(); }
    double time() const { return source_.time(); }
    const Source& source() const { return source_; }

    void on_enable() override;
    void on_frame() override;
    void on_disable() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<AudioSource>& d);

private:
    void sync();
    bool can_play();
    Source source_;
};

// Adds AudioSource to the registry.
void register_types();

} // namespace audio
} // namespace by
