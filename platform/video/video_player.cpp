/*
 * Drives a Player from a scene component: the public fields hold what is wanted, and sync copies
 * them into the player at each play and each frame. A player that starts enters a list shared by
 * the file, which videos_to_draw filters to the live ones, sorts by play order and walks from the
 * top down to leave out hidden clips. End-of-clip subscribers run inside on_frame and may destroy
 * the component, so that method watches a handle to itself.
 */
#include "platform/video/video_player.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/trace.h"

#include <algorithm>
#include <cmath>

namespace by {

void FieldCodec<video::ClipPtr>::load(video::ClipPtr& out, const Json& j, LoadContext&,
                                      const std::string& where) {
    if (j.is_null()) {
        out = nullptr;
        return;
    }
    if (!j.is_string()) expected("a video clip's resource path such as \"Videos/intro\", or null", j, where);
    out = video::load_clip(j.get<std::string>());
}

namespace video {
namespace {

// Raw pointers, not owned: play adds a player and the destructor takes it out. A stopped player
// stays listed.
std::vector<VideoPlayer*>& all_players() {
    static std::vector<VideoPlayer*> list;
    return list;
}
// Shared by all players, so a later start gets a higher number; 0 is left for a player that has
// not started.
long long play_counter = 0;

} // namespace

// Playback, subscriptions and play order fall back to their defaults. A new scene field must be
// added here too, or copies lose it.
VideoPlayer::VideoPlayer(const VideoPlayer& o)
    : Component(o), clip(o.clip), play_on_enable(o.play_on_enable), looping(o.looping),
      playback_speed(o.playback_speed), wait_for_first_frame(o.wait_for_first_frame),
      skip_on_drop(o.skip_on_drop), target_camera(o.target_camera),
      target_camera_alpha(o.target_camera_alpha), direct_audio_volume(o.direct_audio_volume) {}

// Without this, videos_to_draw would follow a dangling pointer. A player that was not listed
// changes nothing.
VideoPlayer::~VideoPlayer() {
    auto& list = all_players();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Runs each frame, so handing the player the clip it already has must not count as a new clip, or
// playback would stop.
void VideoPlayer::sync() {
    player_.set_clip(clip);
    player_.set_looping(looping);
    player_.set_playback_speed(playback_speed);
    player_.set_wait_for_first_frame(wait_for_first_frame);
    player_.set_skip_on_drop(skip_on_drop);
    for (std::size_t t = 0; t < direct_audio_volume.size(); ++t)
        player_.set_direct_audio_volume(static_cast<int>(t), direct_audio_volume[t]);
}

void VideoPlayer::emit(const char* op) const {
    if (!trace::enabled()) return;
    trace::emit("video",
                {{"op", op}, {"clip", clip ? clip->resource() : std::string()}, {"path", object().path()}});
}

void VideoPlayer::set_clip(ClipPtr c) {
    const bool was = player_.is_playing() || player_.is_paused();
    // Compared with the player's clip, as the field may have been written directly and not synced
    // yet. Both flags are read before the player changes.
    const bool changed = c != player_.clip();
    clip = std::move(c);
    player_.set_clip(clip); // a new clip stops the player
    if (was && changed) emit("stop");
}

void VideoPlayer::play() {
    sync();
    // Resuming keeps the old place in the drawing order. If A starts as 1 and B as 2, pausing and
    // resuming A leaves it under B; stopping and playing it makes it 3, on top.
    const bool from_start = !player_.is_paused();
    if (!player_.play()) return;
    if (from_start) play_order_ = ++play_counter;
    // Listed once only, or a replayed clip would be drawn twice.
    if (std::find(all_players().begin(), all_players().end(), this) == all_players().end())
        all_players().push_back(this);
    emit("play");
}

void VideoPlayer::pause() {
    if (player_.pause()) emit("pause");
}

void VideoPlayer::stop() {
    // Read before the stop, so stopping an idle player, as on_disable may, traces nothing.
    const bool was = player_.is_playing() || player_.is_paused();
    player_.stop();
    if (was) emit("stop");
}

void VideoPlayer::set_looping(bool on) {
    looping = on;
    player_.set_looping(on);
}
void VideoPlayer::set_playback_speed(float speed) {
    // Both -2 and infinity become 0, which holds the clip still; max alone would let infinity
    // through.
    playback_speed = std::isfinite(speed) ? std::max(0.0f, speed) : 0.0f;
    player_.set_playback_speed(playback_speed);
}
void VideoPlayer::set_direct_audio_volume(int track, float volume) {
    if (track < 0 || track > 63) return;
    // Skipped tracks are filled with 1, the volume of a missing track: setting track 2 to 0.5 on
    // an empty list gives 1, 1, 0.5.
    if (direct_audio_volume.size() <= static_cast<std::size_t>(track))
        direct_audio_volume.resize(static_cast<std::size_t>(track) + 1, 1.0f);
    player_.set_direct_audio_volume(track, volume);
    // Read back so that the field, which sync sends again each frame, holds the value the player
    // kept.
    direct_audio_volume[static_cast<std::size_t>(track)] = player_.direct_audio_volume(track);
}
void VideoPlayer::set_target_camera_alpha(float alpha) {
    // The finite test comes first because clamp passes NaN through unchanged.
    target_camera_alpha = std::clamp(std::isfinite(alpha) ? alpha : 1.0f, 0.0f, 1.0f);
}
void VideoPlayer::set_wait_for_first_frame(bool on) {
    wait_for_first_frame = on;
    player_.set_wait_for_first_frame(on);
}
void VideoPlayer::set_skip_on_drop(bool on) {
    skip_on_drop = on;
    player_.set_skip_on_drop(on);
}

int VideoPlayer::subscribe_end(EndCallback callback, Handle<Component> owner) {
    // Remembered because an empty handle later could mean either no owner or an owner that is
    // gone.
    const bool owned = static_cast<bool>(owner);
    subscribers_.push_back({next_subscriber_, std::move(callback), owner, owned});
    return next_subscriber_++;
}

// An unknown id removes nothing. Called from a callback, it takes effect at the next end, since
// the current one runs on a copy.
void VideoPlayer::unsubscribe_end(int id) {
    subscribers_.erase(std::remove_if(subscribers_.begin(), subscribers_.end(),
                                      [id](const Subscriber& s) { return s.id == id; }),
                       subscribers_.end());
}

void VideoPlayer::on_enable() {
    if (play_on_enable) play();
}

void VideoPlayer::on_frame() {
    sync();
    // One step can pass several ends of a short looping clip; a result of 2 calls each subscriber
    // twice.
    const int ends = player_.advance(has_engine() ? engine().time.delta : 0.0);
    Handle<Component> self(this);
    for (int i = 0; i < ends && self; ++i) {
        emit("end");
        // Subscribers may subscribe, unsubscribe or destroy this object; each sees a stable list.
        auto list = subscribers_;
        for (auto& s : list) {
            // After a callback destroys this object only locals may be touched, so members wait
            // for this check.
            if (!self) return;
            if (s.owned && !s.owner) continue;
            if (s.callback) s.callback(*this);
        }
    }
    if (!self) return;
    subscribers_.erase(std::remove_if(subscribers_.begin(), subscribers_.end(),
                                      [](const Subscriber& s) { return s.owned && !s.owner; }),
                       subscribers_.end());
}

void VideoPlayer::on_disable() {
    stop();
}

void VideoPlayer::describe_state(nlohmann::ordered_json& out) const {
    out["clip"] = clip ? clip->resource() : std::string();
    out["playing"] = player_.is_playing();
    out["time"] = player_.time();
    out["length"] = player_.length();
}

void VideoPlayer::describe(Describer<VideoPlayer>& d) {
    d.field("clip", &VideoPlayer::clip)
        .field("play_on_enable", &VideoPlayer::play_on_enable)
        .field("looping", &VideoPlayer::looping)
        .field("playback_speed", &VideoPlayer::playback_speed)
        .field("wait_for_first_frame", &VideoPlayer::wait_for_first_frame)
        .field("skip_on_drop", &VideoPlayer::skip_on_drop)
        .field("target_camera", &VideoPlayer::target_camera)
        .field("target_camera_alpha", &VideoPlayer::target_camera_alpha)
        .field("direct_audio_volume", &VideoPlayer::direct_audio_volume)
        .op("play", &VideoPlayer::play)
        .op("pause", &VideoPlayer::pause)
        .op("stop", &VideoPlayer::stop);
}

std::vector<VideoDraw> videos_to_draw() {
    std::vector<VideoPlayer*> live;
    for (VideoPlayer* p : all_players())
        if (p->is_live()) live.push_back(p);
    // The list is in order of first play, which a replay no longer matches.
    std::stable_sort(live.begin(), live.end(), [](const VideoPlayer* a, const VideoPlayer* b) {
        return a->play_order() < b->play_order();
    });
    struct Cover {
        const SceneObject* camera;
        long long w, h;
    };
    std::vector<Cover> covers;
    auto hidden = [&](const VideoPlayer& p) {
        const ClipPtr& clip = p.player().clip();
        // A size of 0 by 0 would match every shape in the product below, so a clip without a size
        // counts as visible.
        if (!clip || clip->info().width <= 0 || clip->info().height <= 0) return false;
        return std::any_of(covers.begin(), covers.end(), [&](const Cover& c) {
            // Cross-multiplied to compare shapes without rounding: 1920x1080 covers 1280x720, as
            // 1920 * 720 = 1080 * 1280.
            return c.camera == p.target_camera.get() && c.w * clip->info().height == c.h * clip->info().width;
        });
    };
    // From the top down, so that a hidden clip's picture is never asked for.
    std::vector<VideoDraw> out;
    for (auto it = live.rbegin(); it != live.rend(); ++it) {
        VideoPlayer* p = *it;
        const bool covered = hidden(*p);
        // Set on every call, so a clip is also told when it is no longer covered.
        p->set_covered(covered);
        if (covered) continue;
        const Frame* f = p->current_frame();
        if (!f) continue;
        out.push_back({p, f, p->target_camera.get(), p->target_camera_alpha});
        // Added after the clip's own check, so that it cannot hide itself.
        if (f->opaque && p->target_camera_alpha >= 1 && f->width > 0 && f->height > 0)
            covers.push_back({p->target_camera.get(), f->width, f->height});
    }
    std::reverse(out.begin(), out.end());
    return out;
}

void register_types() {
    Registry::get().add<VideoPlayer>("VideoPlayer");
}

} // namespace video
} // namespace by
