#pragma once
// Sound: clips by resource path, sources that play them, the global volume and the global pause.
//
// Two backends keep exactly the same state: the device backend plays through SDL2_mixer, the headless
// one plays nothing but still knows every clip's length and every source's time, so a run without a
// sound card behaves like one with it. The backend is chosen once, at start-up.
//
// Source times run on real (unscaled) time, as sound does: an advert that sets the time scale to 0
// stops sound through the global pause, not through time.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace by::audio {

enum class Backend { headless, device };

// Opens the backend; a device that cannot be opened leaves the headless backend in place and writes an
// error line. Returns the backend in use. Starting again closes the previous backend first.
Backend start(Backend wanted);
// Stops every source and closes the device. Clips loaded so far stay valid but silent.
void shut_down();
Backend backend();

class Clip {
public:
    const std::string& resource() const { return resource_; }
    const std::filesystem::path& file() const { return file_; }
    double length() const { return length_; }
    int sample_rate() const { return sample_rate_; }
    int channels() const { return channels_; }

    struct DeviceData; // the device backend's samples: effects kept, long clips only while played
    ~Clip();

private:
    friend std::shared_ptr<const Clip> load_clip(const std::string&);
    Clip() = default;
    std::string resource_;
    std::filesystem::path file_;
    double length_ = 0;
    int sample_rate_ = 0;
    int channels_ = 0;
    // Decoded in the background by the device backend, so a clip loaded before the device opened still
    // plays.
    mutable DeviceData* device_ = nullptr;

public:
    // Device backend: the samples, their decoding started when it was not.
    DeviceData* device_data() const;
    // The same, starting nothing.
    DeviceData* device_state() const { return device_; }
    void drop_device_data() const;
    // The device holds (or is decoding) this clip's samples.
    bool has_device_samples() const;
};
using ClipPtr = std::shared_ptr<const Clip>;

// The clip at `resource_path` (a .ogg or .wav under the content folder). A missing or damaged file
// gives nullptr and one error line naming the path and the file, once: it is not read again until the
// file changes. Loaded clips are kept for the run.
ClipPtr load_clip(const std::string& resource_path);
// Device backend: starts decoding a long clip about to play, so that it starts on time. If nothing
// plays it within `prepared_keep_seconds` its samples are freed again (a player who left first).
constexpr double prepared_keep_seconds = 10.0;
void prepare(const ClipPtr& clip);
// Forgets every loaded clip (sources keep theirs).
void clear_clip_cache();

// The global volume, 0 to 1, multiplies every source and every video's sound. Trace: `volume`.
void set_volume(float volume);
float volume();
// The global pause holds every source where it is; sources started while paused wait too.
// Trace: `pause`.
void set_paused(bool paused);
bool paused();

class Source {
public:
    Source();
    // A copy takes the settings (clip, loop, volume), never the playback.
    Source(const Source& other);
    Source& operator=(const Source&) = delete;
    ~Source();

    void set_clip(ClipPtr clip);
    const ClipPtr& clip() const { return clip_; }
    void set_loop(bool loop);
    bool loop() const { return loop_; }
    // 0 to 1; takes effect at once on what is playing, one-shots included.
    void set_volume(float volume);
    float volume() const { return volume_; }

    // Plays the clip from its start (restarting it if it plays). Without a clip nothing happens.
    // Trace: `audio` {op: play}.
    void play();
    // Stops the clip and every one-shot. Trace: `audio` {op: stop} when something was playing.
    void stop();
    // Plays `clip` once over whatever plays, at volume × volume_scale. Trace: `audio` {op: one_shot}.
    void play_one_shot(ClipPtr clip, float volume_scale = 1.0f);

    // The clip (not the one-shots) is playing; a clip that ran out without looping is not.
    bool is_playing() const { return main_.active; }
    // Seconds into the clip; 0 when it does not play.
    double time() const { return main_.active ? main_.time : 0.0; }
    int one_shots_playing() const { return static_cast<int>(shots_.size()); }
    // What the device hears of the clip: volume × global volume (0 when paused globally does not
    // change this; the pause holds playback instead).
    float effective_volume() const;
    // The same for one-shot `index` (0 = oldest still playing).
    float effective_one_shot_volume(int index) const;

    // Moves this source's time on by `seconds` of real time, unless paused globally; clips that ran out
    // stop, looping ones wrap.
    void advance(double seconds);
    // The same for every source.
    static void advance_all(double seconds);
    // A label for the trace (the owner's object path); empty: no `object` field.
    void set_trace_label(std::string label) { label_ = std::move(label); }

private:
    friend void set_volume(float);
    void reapply_volume();
    struct Voice {
        bool active = false;
        ClipPtr clip;
        double time = 0;
        bool loop = false;
        float scale = 1;
        int channel = -1;
        bool channel_loops = false;
        bool waiting = false; // for its samples to be decoded
        bool holds = false;   // counts as a user of a long clip's samples
        std::uint64_t id = 0;
    };
    void start_voice(Voice& v);
    void start_channel(Voice& v);
    void end_voice(Voice& v);
    // Frees the samples of long clips nothing plays; `seconds` passed runs down a prepared clip's wait.
    static void free_unheld(double seconds = 0);
    void apply_volume(Voice& v) const;
    float voice_volume(const Voice& v) const;

    ClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1;
    Voice main_;
    std::vector<Voice> shots_;
    std::string label_;
};

// PCM that a video decoder feeds to the device, mixed with the sources under the global volume and
// pause. Created on the main thread; write() may be called from a decoder thread.
class Stream {
public:
    Stream();
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // The device's rate and channel count; write() takes interleaved 16-bit stereo at this rate.
    static int rate();
    // False in the headless backend: nothing would hear the samples, so decoders skip the work.
    static bool available();

    // Decoder thread: appends `frames` stereo frames whose first one sits at `clip_time` seconds of the
    // clip, each frame being `clip_seconds_per_frame` of clip time (playback speed folded in). When more
    // than about a second and a half is queued the oldest samples go.
    void write(const std::int16_t* samples, std::size_t frames, double clip_time,
               double clip_seconds_per_frame);
    // Drops everything queued (a seek).
    void clear();

    // Main thread: the player's time and whether it runs. The device keeps the stream within a tenth of
    // a second of `clip_time`, dropping or holding samples.
    void set_clock(double clip_time, bool running);
    void set_volume(float volume);
    float volume() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace by::audio
