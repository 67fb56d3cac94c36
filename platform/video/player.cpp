#include "platform/video/decoder.h"
#include "platform/video/video.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cmath>

namespace by::video {
namespace {
constexpr double end_epsilon = 1e-9;
// Frames decoded ahead: enough for the playback of this long while the decoder thread waits for a core,
// and never fewer than four, so that two are still queued when the thread wakes to refill a pair (with
// three queued, one in a few thousand frames came too late on a busy machine). Each held frame is a
// whole picture (1.4 MB at 720×1280), so no more than that.
constexpr double queue_seconds = 0.1;
int queue_frames(const Clip& clip, double speed) {
    const double rate = clip.info().frame_rate > 0 ? clip.info().frame_rate : 30;
    return std::clamp(static_cast<int>(std::ceil(queue_seconds * rate * std::max(1.0, speed))), 4, 5);
}
constexpr int decoder_threads = 1;
constexpr int max_ends_per_advance = 1000;
} // namespace

Player::Player() = default;
Player::~Player() = default;

void Player::set_clip(ClipPtr clip) {
    if (clip == clip_) return;
    stop();
    decoder_.reset();
    last_ = {};
    reader_.reset();
    shot_ = {};
    shot_pass_ = -1;
    clip_ = std::move(clip);
}

void Player::restart_decoder() {
    ++generation_;
    last_ = {};
    pass_ = 0;
    time_ = 0;
    shot_pass_ = -1;
    if (backend() != Backend::decoding || !clip_ || state_ == State::stopped) return;
    if (!decoder_) {
        decoder_ = std::make_unique<Decoder>(clip_, queue_frames(*clip_, speed_), decoder_threads);
        for (std::size_t t = 0; t < audio_volume_.size(); ++t)
            decoder_->set_audio_volume(static_cast<int>(t), audio_volume_[t]);
    }
    decoder_->set_looping(looping_);
    decoder_->set_covered(covered_);
    decoder_->set_speed(speed_);
    decoder_->set_skip_late(skip_on_drop_);
    decoder_->restart(generation_);
}

void Player::update_decoder_clock() {
    if (!decoder_) return;
    if (decoder_->failed()) {
        log::error("video clip \"" + clip_->resource() + "\": " + clip_->file().string() +
                   " stopped decoding; the player shows no picture");
        decoder_.reset();
        return;
    }
    decoder_->set_skip_late(skip_on_drop_);
    decoder_->set_clock(absolute_time(), state_ == State::playing && speed_ > 0);
}

bool Player::play() {
    if (!clip_ || state_ == State::playing) return false;
    const bool from_start = state_ != State::paused;
    state_ = State::playing;
    if (from_start) restart_decoder();
    update_decoder_clock();
    return true;
}

bool Player::pause() {
    if (state_ != State::playing) return false;
    state_ = State::paused;
    update_decoder_clock();
    return true;
}

bool Player::stop() {
    if (state_ == State::stopped) return false;
    state_ = State::stopped;
    // A stopped player shows nothing, so it holds no thread and no frames; the next play opens them.
    if (decoder_) add_decoder_stats();
    decoder_.reset();
    restart_decoder();
    return true;
}

void Player::set_covered(bool on) {
    covered_ = on;
    if (decoder_) decoder_->set_covered(on);
}

void Player::set_looping(bool on) {
    looping_ = on;
    if (decoder_) decoder_->set_looping(on);
}

void Player::set_playback_speed(double speed) {
    speed_ = std::isfinite(speed) ? std::max(0.0, speed) : 0.0;
    if (decoder_) decoder_->set_speed(speed_);
}

void Player::set_direct_audio_volume(int track, float volume) {
    if (track < 0 || track > 63) return;
    if (audio_volume_.size() <= static_cast<std::size_t>(track)) audio_volume_.resize(track + 1, 1.0f);
    audio_volume_[static_cast<std::size_t>(track)] =
        std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    if (decoder_) decoder_->set_audio_volume(track, audio_volume_[static_cast<std::size_t>(track)]);
}

float Player::direct_audio_volume(int track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= audio_volume_.size()) return 1.0f;
    return audio_volume_[static_cast<std::size_t>(track)];
}

int Player::advance(double game_seconds) {
    if (state_ != State::playing || !clip_) {
        update_decoder_clock();
        return 0;
    }
    const double length = clip_->length();
    double step = std::max(0.0, game_seconds) * speed_;
    if (decoder_) {
        const double newest = decoder_->newest(generation_);
        if (wait_for_first_frame_ && newest < 0) step = 0;
        if (!skip_on_drop_) {
            // Every picture gets its turn: time goes no further than the next decoded one, and while
            // none is waiting, no further than a frame past the one on screen (before the first
            // picture of a pass, not past the pass's start).
            const double frame = 1.0 / std::max(1.0, clip_->info().frame_rate);
            const double next = decoder_->next_queued(generation_);
            const double shown = decoder_->shown(generation_);
            const double limit = next >= 0    ? next
                                 : shown >= 0 ? shown + frame
                                              : static_cast<double>(pass_) * length;
            step = std::clamp(limit - absolute_time(), 0.0, step);
        }
    }
    time_ += step;
    int ends = 0;
    while (time_ + end_epsilon >= length && ends < max_ends_per_advance) {
        ++ends;
        if (!looping_) {
            time_ = length;
            state_ = State::ended;
            break;
        }
        time_ = std::max(0.0, time_ - length);
        ++pass_;
    }
    if (decoder_) {
        // Present every frame, drawn or not, so the queue keeps moving; an ended clip shows its last.
        stats_.dropped += decoder_->present(generation_, absolute_time(), state_ == State::ended);
        const auto& cur = decoder_->current();
        if (cur.frame && cur.generation == generation_ && cur.frame->serial != shown_serial_) {
            shown_serial_ = cur.frame->serial;
            ++stats_.presented;
        }
        if (state_ == State::ended) close_decoder();
    }
    update_decoder_clock();
    for (int i = 0; i < ends; ++i)
        if (on_end) on_end();
    return ends;
}

const Frame* Player::current_frame() {
    if (!clip_ || state_ == State::stopped) return nullptr;
    if (decoder_) {
        const auto& cur = decoder_->current();
        if (!cur.frame || cur.generation != generation_) return nullptr;
        return cur.frame;
    }
    if (backend() == Backend::decoding) return state_ == State::ended && last_.width > 0 ? &last_ : nullptr;
    // Headless: decode up to the frame due now. The reader's frame is the next one not yet shown.
    std::string error;
    auto fail = [&] {
        log::error("video clip \"" + clip_->resource() + "\": " + clip_->file().string() +
                   " cannot be decoded: " + error);
        reader_.reset();
        shot_pass_ = -1;
        return nullptr;
    };
    const double due = time_ + 1e-6;
    if (!reader_ || shot_pass_ != pass_ || shot_.time > due) {
        if (!reader_) {
            reader_ = std::make_unique<FrameReader>();
            if (!reader_->open(clip_->file(), {}, error)) return fail();
        } else {
            reader_->rewind();
        }
        if (reader_->next(error) != FrameReader::Result::frame) return fail();
        shot_pass_ = -1;
        shot_ahead_ = true;
    }
    while (shot_ahead_ && (shot_pass_ != pass_ || reader_->frame_time() <= due)) {
        reader_->to_rgba(shot_);
        shot_.time = reader_->frame_time();
        shot_.serial += 1;
        shot_pass_ = pass_;
        shot_ahead_ = reader_->next(error) == FrameReader::Result::frame;
    }
    return &shot_;
}

void Player::close_decoder() {
    // The last picture stays on screen; the thread, the codec and the frame pool go.
    const auto& cur = decoder_->current();
    last_ = {};
    if (cur.frame && cur.generation == generation_) {
        last_ = *cur.frame;
        if (last_.format == PixelFormat::rgba) last_.planes[0] = last_.pixels.data();
    }
    add_decoder_stats();
    decoder_.reset();
}

void Player::add_decoder_stats() {
    stats_.dropped += decoder_->skipped_by_decoder();
    stats_.wakeups += decoder_->wakeups();
}

PlayerStats Player::stats() const {
    PlayerStats s = stats_;
    if (decoder_) {
        s.dropped += decoder_->skipped_by_decoder();
        s.wakeups += decoder_->wakeups();
    }
    return s;
}

} // namespace by::video
