/*
 * Plays clips as voices on mixer channels and mixes streamed samples into the same output. A clip
 * is loaded once per path and its samples are decoded on a background thread, while its voices are
 * timed on the main thread by advance_all(), with or without a device, so a silent run ends and
 * loops sounds by the same rules. Until start() opens a device the backend is headless. Streams
 * take another path: write() queues frames under a lock and the device callback consumes them
 * against the clock given by set_clock().
 */
#include "platform/audio/audio.h"

#include "platform/audio/clip_file.h"
#include "platform/audio/pcm_decode.h"

#include "platform/core/failed_loads.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/trace.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace by::audio {

// A clip's samples for the device, decoded off the main thread so that neither loading nor playing
// waits for them.
struct Decoding {
    std::filesystem::path file;
    // Decoded by us into `pcm`, which the chunk then points into, not by the mixer's loader: that holds
    // the device while it decodes (a 15 s loop stalled the mix and every sound started for ~45 ms).
    // 0: the mixer's loader, for a device format ours does not write.
    int rate = 0;
    int channels = 0;
    double seconds = 0;
    std::atomic<bool> done{false};
    Mix_Chunk* chunk = nullptr; // written before done
    std::string error;
    std::vector<std::int16_t> pcm;
    ~Decoding() {
        if (chunk) Mix_FreeChunk(chunk); // before `pcm` goes
    }
};

// The decode thread holds its own reference to a decoding in hand, so dropping this one does not
// free the samples under it.
struct Clip::DeviceData {
    std::shared_ptr<Decoding> decoding;
    int users = 0;           // voices of a long clip that hold its samples
    double kept_seconds = 0; // a long clip prepared and not played yet stays this much longer
    // Set once a failed decode has been logged, and cleared when a new decode is submitted.
    bool reported = false;
};

namespace {

// One thread decodes every clip in turn: sounds are short to decode, and one at a time keeps the
// device's memory and the machine's cores for the game.
class DecodeThread {
public:
    // Destroying a joinable std::thread ends the program, so the thread is joined here if
    // shut_down() has not done it.
    ~DecodeThread() { stop(); }
    void submit(std::shared_ptr<Decoding> d) {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            // Still true after an earlier stop(); without the reset the new thread would return at
            // once.
            quit_ = false;
            thread_ = std::thread([this] { run(); });
        }
        queue_.push_back(std::move(d));
        wake_.notify_one();
    }
    // Finishes the clip in hand; those still waiting are given up.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            for (auto& d : queue_) {
                // The error is written before done, because readers look at it only after seeing
                // done.
                d->error = "the sound device closed";
                d->done = true;
            }
            queue_.clear();
        }
        wake_.notify_one();
        // Joined after the lock is released: run() needs the mutex to see quit_, so joining under
        // it would deadlock.
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        for (;;) {
            std::shared_ptr<Decoding> d;
            {
                std::unique_lock lock(mutex_);
                // The condition also covers a spurious wake-up and a notify sent before the wait
                // began.
                wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
                if (quit_) return;
                d = std::move(queue_.front());
                queue_.pop_front();
            }
            if (d->rate > 0 && decode_pcm(d->file, d->rate, d->channels, d->seconds, d->pcm, d->error)) {
                // The chunk does not copy the samples, so pcm must stay unchanged while it exists.
                // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, or
                // 176400 bytes.
                d->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(d->pcm.data()),
                                             static_cast<Uint32>(d->pcm.size() * sizeof(std::int16_t)));
                if (!d->chunk) d->error = Mix_GetError();
            } else {
                // What it cannot read the mixer may still: the loader's answer stands.
                d->pcm = {};
                d->chunk = Mix_LoadWAV(d->file.string().c_str());
                if (!d->chunk) d->error = Mix_GetError();
            }
            // Pairs with the acquire in decoded(): whoever sees done also sees the finished chunk,
            // error and pcm.
            d->done.store(true, std::memory_order_release);
        }
    }
    // Guards the queue and quit_. It is not held during a decode, so submit() does not wait for
    // one.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Decoding>> queue_;
    bool quit_ = false;
    std::thread thread_;
};

DecodeThread& decode_thread() {
    static DecodeThread t;
    return t;
}

// Music and other long loops would take megabytes each as samples: they are decoded when played and
// freed when nothing plays them. Effects are decoded once, when loaded, and shared.
constexpr double long_clip_seconds = 5.0;

} // namespace

Clip::~Clip() {
    delete device_;
}

// Starts a decode whenever the clip holds none: on the first call with a device, and again after
// free_unheld() has released a long clip's samples.
Clip::DeviceData* Clip::device_data() const {
    if (backend() != Backend::device) return nullptr;
    if (!device_) device_ = new DeviceData;
    if (!device_->decoding) {
        device_->decoding = std::make_shared<Decoding>();
        device_->decoding->file = file_;
        int rate = 0, channels = 0;
        Uint16 format = 0;
        // Any other device format leaves rate at 0, which sends the decode thread to the mixer's
        // own loader.
        if (Mix_QuerySpec(&rate, &format, &channels) && format == AUDIO_S16SYS &&
            (channels == 1 || channels == 2)) {
            device_->decoding->rate = rate;
            device_->decoding->channels = channels;
            device_->decoding->seconds = length_;
        }
        device_->reported = false;
        // Submitted last, because the decode thread reads the fields filled in above without a
        // lock.
        decode_thread().submit(device_->decoding);
    }
    return device_;
}

bool Clip::has_device_samples() const {
    return device_ && device_->decoding;
}

// Clearing the pointer lets a later device_data() start afresh on the next device.
void Clip::drop_device_data() const {
    delete device_;
    device_ = nullptr;
}

namespace {

// A clip of exactly 5 seconds still counts as an effect and is decoded at load.
bool is_long(const Clip& clip) {
    return clip.length() > long_clip_seconds;
}

// True after a failed decode too; the chunk is then null.
bool decoded(const Clip::DeviceData& d) {
    return d.decoding && d.decoding->done.load(std::memory_order_acquire);
}

// The clip's samples once decoded; nullptr while decoding or when they cannot be (said once).
Mix_Chunk* ready_chunk(const Clip& clip) {
    // This call restarts decoding if the samples were freed, so asking for a chunk is enough to
    // get one later.
    Clip::DeviceData* d = clip.device_data();
    if (!d || !decoded(*d)) return nullptr;
    if (!d->decoding->chunk && !d->reported) {
        d->reported = true;
        log::error("sound clip \"" + clip.resource() + "\": " + clip.file().string() +
                   " cannot be decoded: " + d->decoding->error);
    }
    return d->decoding->chunk;
}

} // namespace

namespace {

constexpr int device_rate_wanted = 44100;
// Absorbs rounding in summed steps: ten steps of 0.1 add up to just under 1.0, and without this a
// one second clip would run a step too long.
constexpr double end_epsilon = 1e-9;

struct Global {
    Backend backend = Backend::headless;
    bool sdl_audio_started = false;
    int device_rate = device_rate_wanted;
    int channel_count = 0;
    // Voice ids start at 1 and are not reused, so comparing ids shows whether a channel still
    // belongs to the voice that remembers it.
    std::vector<std::uint64_t> channel_owner; // which voice a mixer channel plays, 0: none
    std::map<std::string, ClipPtr> clips;
    resources::FailedLoads failed; // said once each
    std::vector<ClipPtr> unheld;   // long clips no voice plays, freed once their decoding is done
    // Plain pointers: the constructors add them and the destructor removes them.
    std::vector<Source*> sources;
    float volume = 1;
    bool paused = false;
    std::uint64_t next_voice = 1;
};
Global& g() {
    static Global state;
    return state;
}

// What the device callback reads; written on the main thread.
std::atomic<float> device_volume{1.0f};
std::atomic<bool> device_paused{false};

// Guards the list. The callback takes this lock first and a stream's own mutex second; code that
// needs both must keep that order or risk a deadlock.
std::mutex streams_mutex;
std::vector<std::shared_ptr<Stream::State>>& streams() {
    static std::vector<std::shared_ptr<Stream::State>> list;
    return list;
}

void mix_streams(void*, Uint8* bytes, int len);

std::string trace_clip(const ClipPtr& clip) {
    return clip ? clip->resource() : std::string();
}

int to_mixer_volume(float v) {
    return std::clamp(static_cast<int>(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

} // namespace

// ---- Backend ------------------------------------------------------------------------------------------

Backend backend() {
    return g().backend;
}

// Sources stop first, while their channels and clips still exist. It also works when no device is
// open, which is how start() uses it.
void shut_down() {
    auto& s = g();
    for (Source* src : s.sources)
        src->stop();
    if (s.backend == Backend::device) {
        Mix_HookMusic(nullptr, nullptr);
        Mix_HaltChannel(-1);
        // The thread may be inside the mixer's loader, so it is joined before chunks are freed and
        // the mixer is closed.
        decode_thread().stop();
        // Chunks belong to the device that decoded them.
        for (auto& [path, clip] : s.clips)
            clip->drop_device_data();
        s.clips.clear();
        s.unheld.clear();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (s.sdl_audio_started) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.sdl_audio_started = false;
    }
    s.backend = Backend::headless;
    s.channel_owner.clear();
    s.channel_count = 0;
    s.device_rate = device_rate_wanted;
}

// Returns the backend actually in force. Any failure is logged and leaves the headless one, on
// which voices keep time without sound. A device already open is closed first, which stops every
// source.
Backend start(Backend wanted) {
    shut_down();
    auto& s = g();
    // shut_down() empties the cache only after a device was open. Clips loaded headless have no
    // decode under way, so they are dropped here and loaded anew.
    s.clips.clear();
    if (wanted == Backend::headless) return s.backend;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::error(std::string("audio: no sound device (") + SDL_GetError() + "); playing silently");
        return s.backend;
    }
    s.sdl_audio_started = true;
    Mix_Init(MIX_INIT_OGG);
    // Only the frequency may differ from the request, so it is queried below. Format and channel
    // count stay fixed, which lets mix_streams() count four bytes to a frame. 1024 frames are
    // about 23 ms at 44100 Hz.
    if (Mix_OpenAudioDevice(device_rate_wanted, AUDIO_S16SYS, 2, 1024, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
        log::error(std::string("audio: cannot open the sound device (") + Mix_GetError() +
                   "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.sdl_audio_started = false;
        return s.backend;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    s.device_rate = freq > 0 ? freq : device_rate_wanted;
    s.channel_count = Mix_AllocateChannels(32);
    s.channel_owner.assign(static_cast<std::size_t>(s.channel_count), 0);
    s.backend = Backend::device;
    // Set before the hook goes in, so that the first callback already finds the current volume and
    // pause.
    device_volume = s.volume;
    device_paused = s.paused;
    if (s.paused) Mix_Pause(-1);
    Mix_HookMusic(mix_streams, nullptr);
    return s.backend;
}

// ---- Clips --------------------------------------------------------------------------------------------

ClipPtr load_clip(const std::string& resource_path) {
    auto& s = g();
    if (auto it = s.clips.find(resource_path); it != s.clips.end()) return it->second;
    auto file = resources::resolve(resource_path, {".ogg", ".wav"});
    if (s.failed.known(resource_path, file)) return nullptr;
    if (!file) {
        log::error("sound clip \"" + resource_path + "\": no such file under " + resources::root().string());
        s.failed.remember(resource_path, file);
        return nullptr;
    }
    ClipFileInfo info;
    std::string why;
    if (!read_clip_file(*file, info, why)) {
        log::error("sound clip \"" + resource_path + "\": " + file->string() + " is damaged: " + why);
        s.failed.remember(resource_path, file);
        return nullptr;
    }
    std::shared_ptr<Clip> clip(new Clip());
    clip->resource_ = resource_path;
    clip->file_ = *file;
    clip->length_ = info.length();
    clip->sample_rate_ = info.sample_rate;
    clip->channels_ = info.channels;
    // Effects are decoded now, in the background, so that their first play finds them ready.
    if (!is_long(*clip)) clip->device_data();
    s.clips[resource_path] = clip;
    return clip;
}

// Clips still held by sources or voices live on, but the next load of their path makes a new Clip.
// Paths that failed are tried again.
void clear_clip_cache() {
    g().clips.clear();
    g().failed.clear();
}

// ---- Global volume and pause ----------------------------------------------------------------------------

void set_volume(float v) {
    auto& s = g();
    // NaN and infinity become 0, so a bad value silences rather than spreads.
    v = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
    if (v == s.volume) return;
    s.volume = v;
    // Streams read this in the callback, while each channel has the global volume folded into its
    // own and has to be set again below.
    device_volume = v;
    for (Source* src : s.sources)
        src->reapply_volume();
    trace::emit("volume", {{"value", v}});
}
float volume() {
    return g().volume;
}

// Pausing acts in three places: the channels here, the streams through device_paused, and the
// voices' time in advance_all().
void set_paused(bool p) {
    auto& s = g();
    if (p == s.paused) return;
    s.paused = p;
    device_paused = p;
    if (s.backend == Backend::device) {
        if (p)
            Mix_Pause(-1);
        else
            Mix_Resume(-1);
    }
    trace::emit("pause", {{"value", p}});
}
bool paused() {
    return g().paused;
}

// ---- Sources ------------------------------------------------------------------------------------------

Source::Source() {
    g().sources.push_back(this);
}
// Copies the settings only: the voices and the label stay with the original, so a copy starts
// silent.
Source::Source(const Source& other) : clip_(other.clip_), loop_(other.loop_), volume_(other.volume_) {
    g().sources.push_back(this);
}
// Ends the voices without the trace event that stop() emits, then leaves the list so that
// advance_all() does not reach a dead source.
Source::~Source() {
    end_voice(main_);
    for (auto& v : shots_)
        end_voice(v);
    auto& list = g().sources;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// A voice already playing keeps its own clip; the new one is heard from the next play().
void Source::set_clip(ClipPtr clip) {
    clip_ = std::move(clip);
}

// The channel keeps the mode it was started with. When looping is switched off, advance() ends the
// voice at the end of its pass and halts the channel; when it is switched on, advance() starts a
// new pass.
void Source::set_loop(bool loop) {
    loop_ = loop;
    if (main_.active) main_.loop = loop;
}

void Source::set_volume(float v) {
    volume_ = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
    reapply_volume();
}

void Source::reapply_volume() {
    if (main_.active) apply_volume(main_);
    for (auto& shot : shots_)
        apply_volume(shot);
}

// The three factors multiply: source 0.5, scale 0.8 and global 0.5 give 0.2.
float Source::voice_volume(const Voice& v) const {
    return volume_ * v.scale * g().volume;
}
float Source::effective_volume() const {
    return volume_ * g().volume;
}
float Source::effective_one_shot_volume(int index) const {
    if (index < 0 || index >= static_cast<int>(shots_.size())) return 0;
    return voice_volume(shots_[static_cast<std::size_t>(index)]);
}

void Source::apply_volume(Voice& v) const {
    auto& s = g();
    if (s.backend != Backend::device || v.channel < 0) return;
    // The channel may have finished and gone to a newer voice, whose volume must not be changed
    // from here.
    if (s.channel_owner[static_cast<std::size_t>(v.channel)] != v.id) return;
    Mix_Volume(v.channel, to_mixer_volume(voice_volume(v)));
}

void Source::start_voice(Voice& v) {
    auto& s = g();
    // Active even without a device or a channel: the voice is then timed silently.
    v.active = true;
    v.time = 0;
    v.id = s.next_voice++;
    v.channel = -1;
    v.waiting = false;
    if (s.backend != Backend::device || !v.clip) return;
    if (Clip::DeviceData* d = v.clip->device_data(); d && is_long(*v.clip)) {
        // Counts this voice as a user, which keeps free_unheld() from releasing the samples until
        // end_voice() gives the hold back.
        ++d->users;
        d->kept_seconds = 0; // prepared for this play
        v.holds = true;
    }
    start_channel(v);
}

// Called when a voice starts, and again on each advance() while the voice is waiting for its
// samples.
void Source::start_channel(Voice& v) {
    auto& s = g();
    Mix_Chunk* chunk = ready_chunk(*v.clip);
    // Still decoding: the voice's time runs meanwhile, and the device joins it when the samples come.
    v.waiting = !chunk && v.clip->device_state() && !decoded(*v.clip->device_state());
    if (!chunk) return;
    // The first -1 asks for any free channel; a loop count of -1 repeats without end and 0 plays
    // once.
    int ch = Mix_PlayChannel(-1, chunk, v.loop ? -1 : 0);
    if (ch < 0) {
        // Every channel is busy: make room rather than drop the sound.
        s.channel_count = Mix_AllocateChannels(s.channel_count * 2);
        // Must grow with the channels, since it is indexed by channel number.
        s.channel_owner.resize(static_cast<std::size_t>(s.channel_count), 0);
        ch = Mix_PlayChannel(-1, chunk, v.loop ? -1 : 0);
    }
    // The voice keeps channel -1 and is no longer waiting, so it runs its time silently and is not
    // tried again.
    if (ch < 0) {
        log::error("audio: cannot play \"" + v.clip->resource() + "\": " + Mix_GetError());
        return;
    }
    v.channel = ch;
    // Remembers what the device was told, because v.loop can change while the channel plays.
    v.channel_loops = v.loop;
    s.channel_owner[static_cast<std::size_t>(ch)] = v.id;
    // A channel keeps the volume of its last sound, so it is set for each new voice.
    Mix_Volume(ch, to_mixer_volume(voice_volume(v)));
    // Mix_Pause(-1) reached only the channels in use at that moment, so one started during a pause
    // is paused by itself.
    if (s.paused) Mix_Pause(ch);
}

// Harmless on a voice that has already ended: its channel is -1 and it holds nothing. The channel
// is halted before the samples can be released below.
void Source::end_voice(Voice& v) {
    auto& s = g();
    if (s.backend == Backend::device && v.channel >= 0 &&
        static_cast<std::size_t>(v.channel) < s.channel_owner.size() &&
        s.channel_owner[static_cast<std::size_t>(v.channel)] == v.id) {
        // A channel already handed to a newer voice is left alone.
        Mix_HaltChannel(v.channel);
        s.channel_owner[static_cast<std::size_t>(v.channel)] = 0;
    }
    if (v.holds) {
        v.holds = false;
        Clip::DeviceData* d = v.clip->device_state();
        if (d && --d->users == 0) {
            // Goes through the list rather than being freed directly, because the clip may still
            // be decoding or have keep time left.
            s.unheld.push_back(v.clip);
            free_unheld();
        }
    }
    v.active = false;
    v.waiting = false;
    v.channel = -1;
    v.time = 0;
}

void Source::free_unheld(double seconds) {
    auto& list = g().unheld;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [seconds](const ClipPtr& clip) {
                                  Clip::DeviceData* d = clip->device_state();
                                  // In use again or already released: it leaves the list.
                                  // end_voice() lists it again when its last user ends.
                                  if (!d || d->users > 0 || !d->decoding) return true;
                                  d->kept_seconds -= seconds;
                                  // With 2 seconds kept, a step of 0.5 leaves 1.5 and the clip
                                  // stays. One still decoding also stays listed and is looked at
                                  // again on a later call.
                                  if (!decoded(*d) || d->kept_seconds > 0) return false;
                                  d->decoding.reset();
                                  return true;
                              }),
               list.end());
}

// Starts decoding ahead of a play. Calling it again renews the keep time; calling it while the
// clip plays makes the samples outlast the last voice by that time.
void prepare(const ClipPtr& clip) {
    if (!clip) return;
    Clip::DeviceData* d = clip->device_data();
    if (!d || !is_long(*clip)) return; // effects are kept from their load on
    d->kept_seconds = prepared_keep_seconds;
    auto& list = g().unheld;
    // Listed only once, as a second entry would count the keep time down twice per step. A clip in
    // use is listed by end_voice() instead.
    if (d->users == 0 && std::find(list.begin(), list.end(), clip) == list.end()) list.push_back(clip);
}

// Restarts the main voice from the beginning and leaves the one-shots running. Without a clip it
// only ends the old voice.
void Source::play() {
    end_voice(main_);
    if (!clip_) return;
    main_.clip = clip_;
    main_.loop = loop_;
    main_.scale = 1;
    start_voice(main_);
    trace::Json ev{{"op", "play"}, {"clip", clip_->resource()}, {"volume", effective_volume()}};
    if (!label_.empty()) ev["object"] = label_;
    trace::emit("audio", ev);
}

void Source::stop() {
    // Both values are taken before end_voice() clears the active flag. If nothing was playing, no
    // event is emitted.
    const bool was = main_.active || !shots_.empty();
    const std::string clip = trace_clip(main_.active ? main_.clip : clip_);
    end_voice(main_);
    for (auto& v : shots_)
        end_voice(v);
    shots_.clear();
    if (was) {
        trace::Json ev{{"op", "stop"}, {"clip", clip}, {"volume", effective_volume()}};
        if (!label_.empty()) ev["object"] = label_;
        trace::emit("audio", ev);
    }
}

// Each call adds a voice of its own, so one-shots overlap each other and the main voice.
void Source::play_one_shot(ClipPtr clip, float volume_scale) {
    if (!clip) return;
    Voice v;
    v.clip = std::move(clip);
    v.loop = false;
    // No upper limit here: a scale of 1.5 on a source at 0.5 gives 0.75. The mixer volume is
    // clamped later.
    v.scale = std::max(0.0f, std::isfinite(volume_scale) ? volume_scale : 0.0f);
    start_voice(v);
    trace::Json ev{{"op", "one_shot"}, {"clip", v.clip->resource()}, {"volume", voice_volume(v)}};
    if (!label_.empty()) ev["object"] = label_;
    // Moved only after the event was built, which still needed the voice's clip.
    shots_.push_back(std::move(v));
    trace::emit("audio", ev);
}

// A voice ends by its own clock measured against the clip's length, not by asking the mixer, so
// the result does not depend on the backend.
void Source::advance(double seconds) {
    auto step = [&](Voice& v) {
        if (!v.active) return;
        if (v.waiting) start_channel(v);
        const double length = v.clip ? v.clip->length() : 0.0;
        v.time += seconds;
        if (v.time + end_epsilon < length) return;
        if (v.loop && length > 0) {
            // Keeps the overshoot: in a 2 second clip, 1.9 plus a step of 0.25 gives 2.15 and
            // wraps to 0.15. A step spanning several passes also lands inside the clip.
            v.time = std::fmod(v.time, length);
            if (g().backend == Backend::device && !v.channel_loops) {
                // looping was switched on during a single pass: start the next pass on the device
                end_voice(v);
                v.loop = true;
                start_voice(v);
            }
            return;
        }
        end_voice(v);
    };
    step(main_);
    for (auto& v : shots_)
        step(v);
    // Removed after the walk, since erasing inside it would invalidate the loop's iterators.
    shots_.erase(std::remove_if(shots_.begin(), shots_.end(), [](const Voice& v) { return !v.active; }),
                 shots_.end());
}

void Source::advance_all(double seconds) {
    auto& s = g();
    // Comes before the pause check, so keep times run down and samples are freed during a pause
    // too.
    if (!s.unheld.empty()) free_unheld(std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0);
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (s.paused || !(seconds > 0)) return;
    // A source may be destroyed by nothing here, so the plain list walk is safe.
    for (Source* src : s.sources)
        src->advance(seconds);
}

// ---- Streams ------------------------------------------------------------------------------------------

struct Stream::State {
    struct Chunk {
        std::vector<std::int16_t> pcm; // stereo
        std::size_t pos = 0;           // frames already played
        double clip_time = 0;
        // At normal speed this is 1 / rate. Frame pos lies at clip_time + pos * step.
        double step = 0; // clip seconds per frame
    };
    // Guards chunks and queued; the atomics below are read and written without it.
    std::mutex mutex;
    std::deque<Chunk> chunks;
    // The sum of the unplayed frames of all chunks; whatever moves pos or drops a chunk must
    // adjust it.
    std::size_t queued = 0; // frames
    std::atomic<float> volume{1.0f};
    std::atomic<bool> running{false};
    std::atomic<double> clock{0.0};
};

Stream::Stream() : state_(std::make_shared<State>()) {
    std::lock_guard lock(streams_mutex);
    streams().push_back(state_);
}
// The callback holds this lock for its whole pass over the streams, so removal waits until that
// pass is over.
Stream::~Stream() {
    std::lock_guard lock(streams_mutex);
    auto& list = streams();
    list.erase(std::remove(list.begin(), list.end(), state_), list.end());
}

// Frames given to write() must have this rate, as the callback mixes them without resampling.
int Stream::rate() {
    return g().device_rate;
}
bool Stream::available() {
    return g().backend == Backend::device;
}

// Copies frames * 2 interleaved samples, so the caller may reuse its buffer at once.
void Stream::write(const std::int16_t* samples, std::size_t frames, double clip_time, double step) {
    if (!frames) return;
    std::lock_guard lock(state_->mutex);
    State::Chunk c;
    c.pcm.assign(samples, samples + frames * 2);
    c.clip_time = clip_time;
    c.step = step;
    state_->chunks.push_back(std::move(c));
    state_->queued += frames;
    // One and a half seconds, 66150 frames at 44100 Hz. Beyond that the oldest chunks go, but the
    // newest stays even if it alone is over the limit.
    const std::size_t limit = static_cast<std::size_t>(rate()) * 3 / 2;
    while (state_->queued > limit && state_->chunks.size() > 1) {
        auto& old = state_->chunks.front();
        // Only the unplayed part is still counted: a chunk of 1000 frames with 400 played takes
        // off 600.
        state_->queued -= old.pcm.size() / 2 - old.pos;
        state_->chunks.pop_front();
    }
}

void Stream::clear() {
    std::lock_guard lock(state_->mutex);
    state_->chunks.clear();
    state_->queued = 0;
}

void Stream::set_clock(double clip_time, bool running) {
    // The clock is written before running, so a callback that sees the stream start also sees its
    // new time.
    state_->clock = clip_time;
    state_->running = running;
}
void Stream::set_volume(float v) {
    state_->volume = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
}
float Stream::volume() const {
    return state_->volume;
}

namespace {

// Runs on the device's thread, before the channels are mixed in.
void mix_streams(void*, Uint8* bytes, int len) {
    auto* out = reinterpret_cast<std::int16_t*>(bytes);
    // A frame is two 16-bit samples, 4 bytes: a buffer of 4096 bytes holds 1024 frames.
    const std::size_t frames = static_cast<std::size_t>(len) / 4;
    // Cleared first, so that a pause, an empty queue or a held stream comes out as silence.
    std::fill(out, out + frames * 2, std::int16_t{0});
    // Returns before touching the queues, so paused streams lose no frames.
    if (device_paused) return;
    const float master = device_volume;
    std::lock_guard list_lock(streams_mutex);
    for (auto& st : streams()) {
        if (!st->running) continue;
        const float gain = st->volume * master;
        const double clock = st->clock;
        std::lock_guard lock(st->mutex);
        std::size_t written = 0;
        while (written < frames && !st->chunks.empty()) {
            auto& c = st->chunks.front();
            const std::size_t left = c.pcm.size() / 2 - c.pos;
            const double at = c.clip_time + static_cast<double>(c.pos) * c.step;
            // Up to 0.1 seconds either way is tolerated. At clock 2.0 with a frame at 1.5 and a
            // step of 1/44100, about 22050 frames are skipped, or the rest of this chunk if that
            // is less. The added 1 makes every skip advance, and the lower bound on step avoids
            // dividing by zero.
            if (at < clock - 0.1) {
                // behind the picture: skip ahead to it
                const auto skip = std::min<std::size_t>(
                    left, static_cast<std::size_t>((clock - at) / std::max(c.step, 1e-9)) + 1);
                c.pos += skip;
                st->queued -= skip;
                if (c.pos * 2 >= c.pcm.size()) st->chunks.pop_front();
                continue;
            }
            if (at > clock + 0.1) break; // ahead of the picture: hold until it catches up
            const std::size_t n = std::min(left, frames - written);
            const std::int16_t* src = c.pcm.data() + c.pos * 2;
            for (std::size_t i = 0; i < n * 2; ++i) {
                // Summed as int because streams add up past 16 bits: 30000 + 10000 is 40000, which
                // is clamped to 32767 instead of wrapping to a negative sample.
                const int mixed = out[written * 2 + i] + static_cast<int>(std::lround(src[i] * gain));
                out[written * 2 + i] = static_cast<std::int16_t>(std::clamp(mixed, -32768, 32767));
            }
            written += n;
            c.pos += n;
            st->queued -= n;
            if (c.pos * 2 >= c.pcm.size()) st->chunks.pop_front();
        }
    }
}

} // namespace

} // namespace by::audio
