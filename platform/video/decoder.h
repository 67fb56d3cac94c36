#pragma once
// FFmpeg underneath the players: a reader that decodes a clip frame by frame on the calling thread,
// and a decoder thread that keeps a small queue of frames ahead of a player.
#include "platform/video/video.h"

#include "platform/audio/audio.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace by::video {

// Picture planes freed by their last reference (on any thread) and kept for the next pictures, up to a
// number: a plane freed and taken again a moment later would otherwise go back to the system and come
// again as fresh pages, faulted in one by one.
class PlaneShelf : public std::enable_shared_from_this<PlaneShelf> {
public:
    ~PlaneShelf();
    std::uint8_t* take(std::size_t size); // nullptr when out of memory
    void give_back(std::uint8_t* data, std::size_t size);
    // How many planes it may keep; those beyond are freed now.
    void keep(std::size_t planes);

private:
    struct Plane {
        std::uint8_t* data;
        std::size_t size;
    };
    std::mutex mutex_;
    std::vector<Plane> planes_;
    std::size_t keep_ = 0;
};

// Decodes one clip in order. Not thread-safe; one thread uses it at a time.
class FrameReader {
public:
    struct Options {
        bool audio = false;       // decode the audio tracks too (through on_audio)
        int threads = 1;          // the video decoder's own threads
        bool header_only = false; // trust the container's header when it is complete (a checked clip)
        int keep_pictures = 0;    // freed pictures kept for the next ones (see PlaneShelf)
    };
    FrameReader() = default;
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    bool open(const std::filesystem::path& file, const Options& options, std::string& error);
    bool is_open() const { return format_ != nullptr; }

    enum class Result { frame, end, error };
    // Decodes up to the next video frame, passing audio frames met on the way to on_audio.
    Result next(std::string& error);
    // The last decoded video frame.
    const AVFrame* frame() const { return frame_; }
    double frame_time() const; // seconds from the clip's start
    double frame_duration() const { return frame_duration_; }
    double start_time() const { return start_time_; }
    // Converts the last frame into `out` as RGBA (resized as needed).
    void to_rgba(Frame& out);
    // The last frame into `out` as the window draws it best: its YUV 4:2:0 planes when it has them,
    // else RGBA.
    void to_picture(Frame& out);
    // Lets go of the last frame (after to_picture has taken what it needs), so its buffer is not held
    // until the next one comes.
    void drop_frame();
    bool rewind();
    // How many freed pictures to keep from now on (when opened with keep_pictures).
    void keep_pictures(int pictures);

    int width() const;
    int height() const;
    int audio_tracks() const { return static_cast<int>(audio_.size()); }
    double audio_time_base(int track) const;
    // Called with each decoded audio frame of `track`.
    std::function<void(int track, const AVFrame* frame)> on_audio;

private:
    struct AudioTrack {
        int stream = -1;
        AVCodecContext* codec = nullptr;
    };
    bool receive_video(Result& result);
    void close();

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    int video_stream_ = -1;
    std::vector<AudioTrack> audio_;
    AVFrame* frame_ = nullptr;
    AVFrame* scratch_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* sws_ = nullptr;
    std::shared_ptr<PlaneShelf> shelf_;
    double start_time_ = 0;
    double frame_duration_ = 1.0 / 30;
    bool draining_ = false;
};

// A thread decoding ahead of one player. The player talks to it through a clock (where it is now,
// in absolute seconds: passes × length + time) and a generation that changes on every restart.
class Decoder {
public:
    struct Entry {
        Frame* frame = nullptr;
        std::uint64_t generation = 0;
        double at = 0; // absolute seconds
    };

    Decoder(ClipPtr clip, int queue_size, int threads);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Starts generation `generation` from the clip's start (frames of older ones are dropped).
    void restart(std::uint64_t generation);
    void set_looping(bool on);
    void set_speed(double speed);
    void set_skip_late(bool on) { skip_late_ = on; }
    // Covered (see Player::set_covered): the queue keeps one frame besides the one on screen.
    void set_covered(bool on);
    // Where the player is; running: its time moves (its sound plays).
    void set_clock(double absolute, bool running);
    void set_audio_volume(int track, float volume);

    // Takes the next frame due at `absolute` into the current slot (the newest due one with `newest`);
    // never waits for decoding. Returns how many frames were passed over unseen.
    int present(std::uint64_t generation, double absolute, bool newest = false);
    const Entry& current() const { return current_; }
    // The newest frame decoded for `generation` (queued or current), or a negative time when none.
    double newest(std::uint64_t generation) const;
    // The oldest frame waiting for `generation`, and the one on screen; negative times when none.
    double next_queued(std::uint64_t generation) const;
    double shown(std::uint64_t generation) const;
    long long skipped_by_decoder() const { return skipped_; }
    // How often the thread has woken from waiting for room or for a restart.
    long long wakeups() const { return wakeups_; }
    // Pictures held: queued and on screen.
    std::size_t frames_held() const;
    bool failed() const { return failed_; }

private:
    void run();
    // Takes a free slot for `generation`'s next picture; `covered` says whether the player is covered.
    bool wait_free(Frame*& out, std::uint64_t generation, bool& covered);
    void audio_frame(int track, const AVFrame* frame);
    // How far past a frame's time (clip seconds) it may still go on screen.
    double behind_allowed() const;

    ClipPtr clip_;
    FrameReader reader_;
    std::vector<std::unique_ptr<Frame>> pool_;
    std::vector<Frame*> free_;
    std::size_t refill_batch_ = 1;
    double frame_duration_ = 1.0 / 30; // of the clip
    std::deque<Entry> queue_;
    Entry current_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t wanted_generation_ = 0;
    bool restart_pending_ = false;
    bool quit_ = false;
    std::atomic<bool> looping_{false};
    std::atomic<double> speed_{1.0};
    std::atomic<bool> skip_late_{true};
    std::atomic<double> clock_{0.0};
    std::atomic<long long> skipped_{0};
    std::atomic<long long> wakeups_{0};
    std::atomic<bool> failed_{false};
    std::atomic<bool> catching_up_{true}; // since the last restart, no picture has been on time yet
    bool covered_ = false;                // under mutex_
    std::uint64_t serial_ = 0;

    // Decoder thread only.
    std::uint64_t generation_ = 0;
    long long pass_ = 0;
    struct AudioOut {
        std::unique_ptr<audio::Stream> stream;
        SwrContext* swr = nullptr;
        double speed = 0;
        int in_rate = 0;
    };
    std::vector<AudioOut> audio_out_;
    std::vector<std::int16_t> pcm_;

    std::thread thread_;
};

} // namespace by::video
