#pragma once
// Video clips and players.
//
// A player's time follows game time: advance() takes the frame's game time (so a time scale of 0
// freezes it) and moves on by that × playback speed. Both backends keep that clock identically; they
// differ only in the pictures:
//  - decoding: every player that plays has a decoder thread filling a small queue of frames;
//    the main thread takes the newest frame due at the player's time and never waits for the decoder
//    (late frames are dropped when skip-on-drop is on). The clip's sound goes to the audio device.
//  - headless: nothing is decoded while playing; current_frame() decodes the frame at the player's
//    time on demand, which is what a screenshot needs.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace by::video {

enum class Backend { headless, decoding };
void start(Backend backend);
Backend backend();

struct ClipInfo {
    double length = 0; // seconds, of the picture
    int width = 0;
    int height = 0;
    double frame_rate = 0;
    long long frame_count = 0;
    int audio_tracks = 0;
};

// Reads a clip's true length and format from its file and decodes its first frame to make sure it can
// be played. False with `error` saying what is wrong.
bool probe(const std::filesystem::path& file, ClipInfo& info, std::string& error);

class Clip {
public:
    Clip(std::string resource, std::filesystem::path file, ClipInfo info)
        : resource_(std::move(resource)), file_(std::move(file)), info_(info) {}
    const std::string& resource() const { return resource_; }
    const std::filesystem::path& file() const { return file_; }
    const ClipInfo& info() const { return info_; }
    double length() const { return info_.length; }

private:
    std::string resource_;
    std::filesystem::path file_;
    ClipInfo info_;
};
using ClipPtr = std::shared_ptr<const Clip>;

// The clip at `resource_path` (.mp4, .webm, .mkv, .mov under the content folder). A missing or damaged
// file gives nullptr and one error line naming the path and the file. Probed clips are kept.
ClipPtr load_clip(const std::string& resource_path);
void clear_clip_cache();

// One picture, rows top first, in one of two layouts:
//  - rgba: 4 bytes a pixel in `pixels`, rows without padding (headless pictures, and clips whose
//    pixels are not YUV 4:2:0); `pixels` may hold a little spare room after the picture;
//  - yuv420: the decoder's own Y, U and V planes ((width+1)/2 × (height+1)/2 for U and V), shared
//    with it rather than copied; the window converts them to colour as it draws (decoding backend).
// `planes` and `pitches` say where the rows are in either layout (rgba: planes[0] only).
enum class PixelFormat { rgba, yuv420 };
struct Frame {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::rgba;
    std::vector<std::uint8_t> pixels;
    const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int pitches[3] = {0, 0, 0};
    std::shared_ptr<const void> holder; // keeps shared planes alive
    double time = 0;                    // seconds into the clip
    std::uint64_t serial = 0;           // changes whenever the pixels do
    bool opaque = true;                 // no pixel lets what is under it show through
};

class Decoder;
class FrameReader;

struct PlayerStats {
    long long presented = 0; // frames shown
    long long dropped = 0;   // frames decoded (or skipped by the decoder) but never shown, being late
    long long wakeups = 0;   // times a decoder thread woke from waiting
};

class Player {
public:
    Player();
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Setting a clip stops the player. nullptr: no clip (length 0, never an end).
    void set_clip(ClipPtr clip);
    const ClipPtr& clip() const { return clip_; }
    double length() const { return clip_ ? clip_->length() : 0.0; }
    double time() const { return time_; }

    // From a stop or an end: from the start. From a pause: where it was. Playing: nothing changes.
    // Without a clip nothing happens. Each returns whether it changed anything.
    bool play();
    bool pause();
    // Back to the start, showing nothing.
    bool stop();
    bool is_playing() const { return state_ == State::playing; }
    bool is_paused() const { return state_ == State::paused; }

    void set_looping(bool on);
    bool is_looping() const { return looping_; }
    // Negative speeds are taken as 0.
    void set_playback_speed(double speed);
    double playback_speed() const { return speed_; }
    void set_direct_audio_volume(int track, float volume);
    float direct_audio_volume(int track) const;
    int audio_track_count() const { return clip_ ? clip_->info().audio_tracks : 0; }
    // While waiting for the first frame (decoding backend), time does not run.
    void set_wait_for_first_frame(bool on) { wait_for_first_frame_ = on; }
    bool wait_for_first_frame() const { return wait_for_first_frame_; }
    // Off: time never runs ahead of the decoded frames, so every frame is shown (decoding backend).
    void set_skip_on_drop(bool on) { skip_on_drop_ = on; }
    bool skip_on_drop() const { return skip_on_drop_; }

    // Covered: nothing of it shows (a later clip hides it), so its decoder keeps one picture ahead
    // instead of a queue; its time and its sound run on as ever.
    void set_covered(bool on);
    bool covered() const { return covered_; }

    // Moves time on by `game_seconds` × speed while playing; returns how many times the clip reached
    // its end (looping clips wrap and go on, others stop at their end).
    int advance(double game_seconds);

    // The picture due now, or nullptr (no clip, stopped, nothing decoded yet). An ended clip keeps its
    // last picture. Headless: decodes on demand, so call it only when a picture is wanted.
    const Frame* current_frame();
    PlayerStats stats() const;

    // Set when a clip reaches its end; mostly for tests and tools that drive a player directly.
    std::function<void()> on_end;

private:
    enum class State { stopped, playing, paused, ended };
    void restart_decoder();
    void close_decoder();
    void add_decoder_stats();
    void update_decoder_clock();
    double absolute_time() const { return pass_ * length() + time_; }

    ClipPtr clip_;
    State state_ = State::stopped;
    double time_ = 0;
    long long pass_ = 0; // whole passes done since play from the start
    bool looping_ = false;
    double speed_ = 1;
    bool wait_for_first_frame_ = false;
    bool skip_on_drop_ = true;
    bool covered_ = false;
    std::vector<float> audio_volume_;
    std::uint64_t generation_ = 0;
    std::unique_ptr<Decoder> decoder_;    // only while the clip can still move: closed at its end
    Frame last_;                          // what an ended clip shows once its decoder is closed
    std::unique_ptr<FrameReader> reader_; // headless pictures
    Frame shot_;
    long long shot_pass_ = -1;
    bool shot_ahead_ = false;
    PlayerStats stats_;
    std::uint64_t shown_serial_ = 0;
};

} // namespace by::video
