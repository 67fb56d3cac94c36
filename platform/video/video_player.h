#pragma once
// The video player component, how scene files name video clips, and what drawing needs of players.
#include "platform/video/video.h"

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"

#include <functional>
#include <string>
#include <vector>

namespace by {

// A clip field reads a resource path ("Videos/intro") or null. A missing or damaged clip reads as
// null after one error line, as at run time; it does not stop the scene from loading.
template <> struct FieldCodec<video::ClipPtr> {
    static void load(video::ClipPtr& out, const Json& j, LoadContext&, const std::string& where);
    static void remap(video::ClipPtr&, const RefMap&) {}
};

namespace video {

// Plays a clip on the game's clock: each frame moves it on by the frame's game time × playback
// speed, so a time scale of 0 freezes it. Disabling the component stops it.
class VideoPlayer : public Component {
public:
    VideoPlayer() = default;
    // A copy takes the fields, never the playback or the subscriptions.
    VideoPlayer(const VideoPlayer& other);
    ~VideoPlayer() override;

    // Scene fields. Writing one directly takes effect at the next frame; the setters act at once.
    ClipPtr clip;
    bool play_on_enable = false; // plays each time the component becomes live
    bool looping = false;
    float playback_speed = 1;
    bool wait_for_first_frame = false;
    bool skip_on_drop = true;
    Handle<SceneObject> target_camera; // the object whose camera shows the clip; empty: the main camera
    float target_camera_alpha = 1;
    std::vector<float> direct_audio_volume; // per audio track; a missing track plays at 1

    void set_clip(ClipPtr c);
    void set_clip(const std::string& resource_path) { set_clip(load_clip(resource_path)); }
    double length() const { return player_.length(); }
    double time() const { return player_.time(); }
    void play();
    void pause();
    void stop();
    bool is_playing() const { return player_.is_playing(); }
    bool is_paused() const { return player_.is_paused(); }
    void set_looping(bool on);
    bool is_looping() const { return looping; }
    void set_playback_speed(float speed);
    void set_direct_audio_volume(int track, float volume);
    float get_direct_audio_volume(int track) const { return player_.direct_audio_volume(track); }
    void set_target_camera(Handle<SceneObject> camera) { target_camera = camera; }
    void set_target_camera_alpha(float alpha);
    void set_wait_for_first_frame(bool on);
    void set_skip_on_drop(bool on);

    // The end-of-clip event: every subscriber, in the order they subscribed, once each time the clip
    // reaches its end (every pass of a looping clip). A subscriber with an owner is dropped once the
    // owner is gone. Returns an id for unsubscribe_end.
    using EndCallback = std::function<void(VideoPlayer&)>;
    int subscribe_end(EndCallback callback, Handle<Component> owner = {});
    void unsubscribe_end(int id);
    int end_subscriber_count() const { return static_cast<int>(subscribers_.size()); }

    // The picture due now (nullptr when none); see Player::current_frame for the headless backend.
    const Frame* current_frame() { return player_.current_frame(); }
    const Player& player() const { return player_; }
    // Hidden whole by a later clip (see Player::set_covered); videos_to_draw decides it.
    void set_covered(bool on) { player_.set_covered(on); }
    // Later plays draw over earlier ones.
    long long play_order() const { return play_order_; }

    void on_enable() override;
    void on_frame() override;
    void on_disable() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<VideoPlayer>& d);

private:
    struct Subscriber {
        int id;
        EndCallback callback;
        Handle<Component> owner;
        bool owned;
    };
    void sync();
    void emit(const char* op) const;
    Player player_;
    std::vector<Subscriber> subscribers_;
    int next_subscriber_ = 1;
    long long play_order_ = 0;
};

// What a frame draws of the videos: each live player with a picture, in play order (draw in this
// order, later ones on top), over its camera's view after the scene, at `alpha`.
struct VideoDraw {
    VideoPlayer* player = nullptr;
    const Frame* frame = nullptr;
    SceneObject* camera = nullptr; // the target camera's object; nullptr: the main camera
    float alpha = 1;
};
// A clip hidden whole by a later one on its camera (drawn opaque at full strength, of the same shape,
// so fitted to the same place) is left out and told it is covered. Headless, this decodes each picture
// shown on demand: call it only when a picture is being made.
std::vector<VideoDraw> videos_to_draw();

// Adds VideoPlayer to the registry.
void register_types();

} // namespace video
} // namespace by
