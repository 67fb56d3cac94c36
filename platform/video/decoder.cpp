#include "platform/video/decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace by::video {
namespace {

std::string av_message(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

double seconds(int64_t ts, AVRational tb) {
    return ts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(ts) * av_q2d(tb);
}

// Whether the container's header alone gives each stream's codec, its picture's size or its sound's
// format, and the start times.
bool header_complete(const AVFormatContext* format) {
    if (format->nb_streams == 0) return false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* st = format->streams[i];
        const AVCodecParameters* p = st->codecpar;
        if (p->codec_id == AV_CODEC_ID_NONE || st->start_time == AV_NOPTS_VALUE) return false;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && (p->width <= 0 || p->height <= 0)) return false;
        if (p->codec_type == AVMEDIA_TYPE_AUDIO && (p->sample_rate <= 0 || p->ch_layout.nb_channels <= 0))
            return false;
    }
    return true;
}

struct ShelvedPlane {
    std::shared_ptr<PlaneShelf> shelf;
    std::size_t size;
};

void give_back_plane(void* opaque, uint8_t* data) {
    auto* held = static_cast<ShelvedPlane*>(opaque);
    held->shelf->give_back(data, held->size);
    delete held;
}

// Picture buffers of their own, one allocation a plane, freed as soon as the last reference goes but
// for the few the reader's shelf keeps. The codec's default pool keeps every buffer it ever handed out
// until it closes: a player whose queue was once full would go on holding that many pictures (1.4 MB
// each at 720×1280) while covered or nearly done. Laid out as the default does: rows padded to the
// codec's alignment, planes aligned.
int plain_video_buffer(AVCodecContext* codec, AVFrame* frame, int flags) {
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (codec->codec_type != AVMEDIA_TYPE_VIDEO || !desc ||
        (desc->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)))
        return avcodec_default_get_buffer2(codec, frame, flags);
    int w = frame->width, h = frame->height;
    int align[AV_NUM_DATA_POINTERS];
    avcodec_align_dimensions2(codec, &w, &h, align);
    int linesize[4] = {};
    for (;;) { // widen until every plane's rows fit its alignment, as the default pool does
        if (av_image_fill_linesizes(linesize, format, w) < 0) return AVERROR(EINVAL);
        bool aligned = true;
        for (int i = 0; i < 4; ++i)
            aligned = aligned && linesize[i] % std::max(64, align[i]) == 0;
        if (aligned) break;
        w += w & ~(w - 1);
    }
    ptrdiff_t pitches[4];
    for (int i = 0; i < 4; ++i)
        pitches[i] = linesize[i];
    size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, format, h, pitches) < 0) return AVERROR(EINVAL);
    for (int i = 0; i < 4 && sizes[i] > 0; ++i) {
        // The spare bytes let vector code read past a plane's end, as with the default buffers.
        const std::size_t size = sizes[i] + 16 + 64 - 1;
        if (auto* shelf = static_cast<PlaneShelf*>(codec->opaque)) {
            uint8_t* data = shelf->take(size);
            auto* held = data ? new ShelvedPlane{shelf->shared_from_this(), size} : nullptr;
            frame->buf[i] = held ? av_buffer_create(data, size, give_back_plane, held, 0) : nullptr;
            if (!frame->buf[i] && held) {
                shelf->give_back(data, size);
                delete held;
            }
        } else {
            frame->buf[i] = av_buffer_alloc(size);
        }
        if (!frame->buf[i]) {
            av_frame_unref(frame);
            return AVERROR(ENOMEM);
        }
        frame->data[i] = frame->buf[i]->data;
        frame->linesize[i] = linesize[i];
    }
    frame->extended_data = frame->data;
    return 0;
}

} // namespace

// ---- PlaneShelf ---------------------------------------------------------------------------------------

PlaneShelf::~PlaneShelf() {
    for (const Plane& p : planes_)
        av_free(p.data);
}

uint8_t* PlaneShelf::take(std::size_t size) {
    {
        std::lock_guard lock(mutex_);
        for (auto it = planes_.rbegin(); it != planes_.rend(); ++it)
            if (it->size == size) {
                uint8_t* data = it->data;
                planes_.erase(std::next(it).base());
                return data;
            }
    }
    return static_cast<uint8_t*>(av_malloc(size));
}

void PlaneShelf::give_back(uint8_t* data, std::size_t size) {
    {
        std::lock_guard lock(mutex_);
        if (planes_.size() < keep_) {
            planes_.push_back({data, size});
            return;
        }
    }
    av_free(data);
}

void PlaneShelf::keep(std::size_t planes) {
    std::vector<Plane> gone;
    {
        std::lock_guard lock(mutex_);
        keep_ = planes;
        while (planes_.size() > keep_) {
            gone.push_back(planes_.front());
            planes_.erase(planes_.begin());
        }
    }
    for (const Plane& p : gone)
        av_free(p.data);
}

// ---- FrameReader --------------------------------------------------------------------------------------

FrameReader::~FrameReader() {
    close();
}

void FrameReader::close() {
    // Planes still held (the last picture on screen) come back after the reader is gone: none is kept.
    if (shelf_) shelf_->keep(0);
    for (auto& a : audio_)
        avcodec_free_context(&a.codec);
    audio_.clear();
    avcodec_free_context(&video_);
    if (format_) avformat_close_input(&format_);
    av_frame_free(&frame_);
    av_frame_free(&scratch_);
    av_packet_free(&packet_);
    sws_freeContext(sws_);
    sws_ = nullptr;
    shelf_.reset();
    video_stream_ = -1;
    draining_ = false;
}

bool FrameReader::open(const std::filesystem::path& file, const Options& options, std::string& error) {
    close();
    int rc = avformat_open_input(&format_, file.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = "it cannot be opened as a video (" + av_message(rc) + ")";
        format_ = nullptr;
        return false;
    }
    // Reading the streams' facts decodes the first frames; a player's decoder skips it when the header
    // already says what it needs (the clip was checked when it was loaded), so a clip's first picture
    // comes sooner.
    if (!options.header_only || !header_complete(format_)) {
        rc = avformat_find_stream_info(format_, nullptr);
        if (rc < 0) {
            error = "its streams cannot be read (" + av_message(rc) + ")";
            close();
            return false;
        }
    }
    const AVCodec* codec = nullptr;
    video_stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (video_stream_ < 0 || !codec) {
        error =
            video_stream_ == AVERROR_DECODER_NOT_FOUND ? "no decoder for its picture" : "it has no picture";
        close();
        return false;
    }
    AVStream* vs = format_->streams[video_stream_];
    video_ = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(video_, vs->codecpar);
    video_->thread_count = std::max(1, options.threads);
    video_->pkt_timebase = vs->time_base;
    video_->get_buffer2 = plain_video_buffer;
    if (options.keep_pictures > 0) {
        shelf_ = std::make_shared<PlaneShelf>();
        keep_pictures(options.keep_pictures);
        video_->opaque = shelf_.get();
    }
    rc = avcodec_open2(video_, codec, nullptr);
    if (rc < 0) {
        error = "its picture decoder cannot start (" + av_message(rc) + ")";
        close();
        return false;
    }
    start_time_ = vs->start_time == AV_NOPTS_VALUE ? 0.0 : seconds(vs->start_time, vs->time_base);
    const AVRational rate = av_guess_frame_rate(format_, vs, nullptr);
    if (rate.num > 0 && rate.den > 0) frame_duration_ = 1.0 / av_q2d(rate);
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        AVStream* st = format_->streams[i];
        if (static_cast<int>(i) == video_stream_) continue;
        st->discard = AVDISCARD_ALL;
        if (!options.audio || st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        const AVCodec* ac = avcodec_find_decoder(st->codecpar->codec_id);
        if (!ac) continue;
        AVCodecContext* ctx = avcodec_alloc_context3(ac);
        avcodec_parameters_to_context(ctx, st->codecpar);
        ctx->pkt_timebase = st->time_base;
        if (avcodec_open2(ctx, ac, nullptr) < 0) {
            avcodec_free_context(&ctx);
            continue;
        }
        st->discard = AVDISCARD_DEFAULT;
        audio_.push_back({static_cast<int>(i), ctx});
    }
    frame_ = av_frame_alloc();
    scratch_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    return true;
}

int FrameReader::width() const {
    return video_ ? video_->width : 0;
}
int FrameReader::height() const {
    return video_ ? video_->height : 0;
}

double FrameReader::audio_time_base(int track) const {
    return av_q2d(format_->streams[audio_[static_cast<std::size_t>(track)].stream]->time_base);
}

double FrameReader::frame_time() const {
    const AVStream* vs = format_->streams[video_stream_];
    return seconds(frame_->best_effort_timestamp, vs->time_base) - start_time_;
}

bool FrameReader::receive_video(Result& result) {
    const int rc = avcodec_receive_frame(video_, frame_);
    if (rc == 0) {
        result = Result::frame;
        return true;
    }
    if (rc == AVERROR_EOF) {
        result = Result::end;
        return true;
    }
    if (rc == AVERROR(EAGAIN)) return false;
    result = Result::error;
    return true;
}

FrameReader::Result FrameReader::next(std::string& error) {
    for (;;) {
        Result r;
        if (receive_video(r)) {
            if (r == Result::error) error = "its picture cannot be decoded";
            return r;
        }
        if (draining_) return Result::end;
        const int rc = av_read_frame(format_, packet_);
        if (rc < 0) {
            // End of file (or a file cut short): let the decoders give up what they hold.
            avcodec_send_packet(video_, nullptr);
            for (std::size_t t = 0; t < audio_.size(); ++t) {
                avcodec_send_packet(audio_[t].codec, nullptr);
                while (avcodec_receive_frame(audio_[t].codec, scratch_) == 0)
                    if (on_audio) on_audio(static_cast<int>(t), scratch_);
            }
            draining_ = true;
            continue;
        }
        if (packet_->stream_index == video_stream_) {
            // A damaged packet is skipped; the picture carries on from the next good one.
            avcodec_send_packet(video_, packet_);
        } else {
            for (std::size_t t = 0; t < audio_.size(); ++t) {
                if (audio_[t].stream != packet_->stream_index) continue;
                if (avcodec_send_packet(audio_[t].codec, packet_) == 0)
                    while (avcodec_receive_frame(audio_[t].codec, scratch_) == 0)
                        if (on_audio) on_audio(static_cast<int>(t), scratch_);
            }
        }
        av_packet_unref(packet_);
    }
}

bool FrameReader::rewind() {
    if (!format_) return false;
    const AVStream* vs = format_->streams[video_stream_];
    const int64_t start = vs->start_time == AV_NOPTS_VALUE ? 0 : vs->start_time;
    const int rc = av_seek_frame(format_, video_stream_, start, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(video_);
    for (auto& a : audio_)
        avcodec_flush_buffers(a.codec);
    draining_ = false;
    return rc >= 0;
}

void FrameReader::to_rgba(Frame& out) {
    const int w = frame_->width, h = frame_->height;
    sws_ = sws_getCachedContext(sws_, w, h, static_cast<AVPixelFormat>(frame_->format), w, h, AV_PIX_FMT_RGBA,
                                SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    out.width = w;
    out.height = h;
    out.format = PixelFormat::rgba;
    // The scaler's vector code writes whole blocks of pixels and can run past the end of the last row;
    // one spare row keeps that inside the buffer.
    out.pixels.resize(static_cast<std::size_t>(w) * (h + 1) * 4);
    uint8_t* dst[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    int stride[4] = {w * 4, 0, 0, 0};
    if (sws_) sws_scale(sws_, frame_->data, frame_->linesize, 0, h, dst, stride);
    out.holder.reset();
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame_->format));
    out.opaque = !desc || !(desc->flags & AV_PIX_FMT_FLAG_ALPHA);
    out.planes[0] = out.pixels.data();
    out.planes[1] = out.planes[2] = nullptr;
    out.pitches[0] = w * 4;
    out.pitches[1] = out.pitches[2] = 0;
}

void FrameReader::to_picture(Frame& out) {
    const auto format = static_cast<AVPixelFormat>(frame_->format);
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) {
        to_rgba(out);
        return;
    }
    // The decoder's planes themselves, by a new reference to them: decoded pictures never change, and
    // the decoder takes fresh buffers while these are held. No copy and no conversion on this thread.
    AVFrame* ref = av_frame_clone(frame_);
    if (!ref) {
        to_rgba(out);
        return;
    }
    out.holder = std::shared_ptr<const void>(ref, [](const void* p) {
        AVFrame* f = static_cast<AVFrame*>(const_cast<void*>(p));
        av_frame_free(&f);
    });
    out.width = ref->width;
    out.height = ref->height;
    out.format = PixelFormat::yuv420;
    out.opaque = true;
    for (int i = 0; i < 3; ++i) {
        out.planes[i] = ref->data[i];
        out.pitches[i] = ref->linesize[i];
    }
}

void FrameReader::keep_pictures(int pictures) {
    constexpr std::size_t planes_per_picture = 3; // Y, U and V
    if (shelf_) shelf_->keep(static_cast<std::size_t>(std::max(0, pictures)) * planes_per_picture);
}

void FrameReader::drop_frame() {
    if (frame_) av_frame_unref(frame_);
}

// ---- Decoder ------------------------------------------------------------------------------------------

Decoder::Decoder(ClipPtr clip, int queue_size, int threads) : clip_(std::move(clip)) {
    const double rate = clip_->info().frame_rate;
    frame_duration_ = rate > 0 ? 1.0 / rate : 1.0 / 30;
    const int pool = std::max(2, queue_size) + 1;
    refill_batch_ = static_cast<std::size_t>(std::max(1, pool / 2));
    for (int i = 0; i < pool; ++i) {
        pool_.push_back(std::make_unique<Frame>());
        free_.push_back(pool_.back().get());
    }
    const bool with_audio = audio::Stream::available() && clip_->info().audio_tracks > 0;
    if (with_audio)
        for (int t = 0; t < clip_->info().audio_tracks; ++t) {
            audio_out_.emplace_back();
            audio_out_.back().stream = std::make_unique<audio::Stream>();
        }
    thread_ = std::thread([this, with_audio, threads] {
        std::string error;
        const int keep = static_cast<int>(refill_batch_); // a batch's worth comes and goes at a time
        if (!reader_.open(clip_->file(), {with_audio, threads, true, keep}, error)) {
            failed_ = true;
            return;
        }
        if (with_audio) reader_.on_audio = [this](int track, const AVFrame* f) { audio_frame(track, f); };
        run();
    });
}

Decoder::~Decoder() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (auto& o : audio_out_)
        swr_free(&o.swr);
}

double Decoder::behind_allowed() const {
    // A start waits for the file to open and the first pictures to come out of the decoder (tens of ms
    // on a busy phone): its pictures may run up to start_lag behind the clock until they have caught up.
    constexpr double start_lag = 0.1; // clip seconds
    return frame_duration_ + (catching_up_ ? std::max(frame_duration_, start_lag) : frame_duration_);
}

void Decoder::restart(std::uint64_t generation) {
    {
        std::lock_guard lock(mutex_);
        wanted_generation_ = generation;
        restart_pending_ = true;
        catching_up_ = true;
    }
    clock_ = 0;
    wake_.notify_all();
}

void Decoder::set_looping(bool on) {
    {
        std::lock_guard lock(mutex_);
        // Players repeat their settings every frame; only a change may let the thread go on.
        if (looping_ == on) return;
        looping_ = on;
    }
    wake_.notify_all();
}
void Decoder::set_covered(bool on) {
    {
        std::lock_guard lock(mutex_);
        if (covered_ == on) return;
        covered_ = on;
    }
    wake_.notify_all();
}

void Decoder::set_speed(double speed) {
    speed_ = speed;
}

void Decoder::set_clock(double absolute, bool running) {
    clock_ = absolute;
    for (auto& o : audio_out_)
        o.stream->set_clock(absolute, running);
}

void Decoder::set_audio_volume(int track, float volume) {
    if (track >= 0 && track < static_cast<int>(audio_out_.size()))
        audio_out_[static_cast<std::size_t>(track)].stream->set_volume(volume);
}

int Decoder::present(std::uint64_t generation, double absolute, bool newest) {
    int passed = 0;
    bool freed = false;
    {
        std::lock_guard lock(mutex_);
        while (!queue_.empty() && queue_.front().generation != generation) {
            free_.push_back(queue_.front().frame);
            queue_.pop_front();
            freed = true;
        }
        if (current_.frame && current_.generation != generation) {
            free_.push_back(current_.frame);
            current_ = {};
            freed = true;
        }
        // Frames are shown in order, one a call. One that came late is still shown while it is at most a
        // frame behind its time (a start: see behind_allowed): the pictures catch up over the next few
        // calls, as calls come more often than frames. Only a frame further behind is passed over.
        auto stale = [&](const Entry& e) { return newest || e.at + behind_allowed() <= absolute + 1e-6; };
        bool taken = false;
        while (!queue_.empty() && queue_.front().at <= absolute + 1e-6) {
            if (taken) {
                if (!stale(current_)) break;
                ++passed; // taken and passed over before it was ever on screen
            }
            if (current_.frame) free_.push_back(current_.frame);
            current_ = queue_.front();
            queue_.pop_front();
            taken = freed = true;
        }
        if (taken && current_.at + frame_duration_ > absolute) catching_up_ = false; // on time again
        // The decoder sleeps until a batch of slots is free; waking it for less only costs a wake-up.
        freed = freed && (covered_ || free_.size() >= refill_batch_);
    }
    if (freed) wake_.notify_all();
    return passed;
}

double Decoder::next_queued(std::uint64_t generation) const {
    std::lock_guard lock(mutex_);
    for (const Entry& e : queue_)
        if (e.generation == generation) return e.at;
    return -1;
}

std::size_t Decoder::frames_held() const {
    std::lock_guard lock(mutex_);
    return pool_.size() - free_.size();
}

double Decoder::shown(std::uint64_t generation) const {
    std::lock_guard lock(mutex_);
    return current_.frame && current_.generation == generation ? current_.at : -1;
}

double Decoder::newest(std::uint64_t generation) const {
    std::lock_guard lock(mutex_);
    if (!queue_.empty() && queue_.back().generation == generation) return queue_.back().at;
    if (current_.frame && current_.generation == generation) return current_.at;
    return -1;
}

bool Decoder::wait_free(Frame*& out, std::uint64_t generation, bool& covered) {
    std::unique_lock lock(mutex_);
    // Once the queue is full, wait until several slots are free and then decode them in one go: a thread
    // that wakes for every frame pays for cold caches each time. Covered, one frame ahead is enough.
    auto in_use = [&] { return pool_.size() - free_.size(); };
    auto limit = [&] { return covered_ ? std::size_t{2} : pool_.size(); };
    if (in_use() >= limit())
        while (!(quit_ || restart_pending_ || in_use() + (covered_ ? 1 : refill_batch_) <= limit())) {
            wake_.wait(lock);
            ++wakeups_;
        }
    if (quit_ || restart_pending_ || generation != generation_) return false;
    covered = covered_;
    out = free_.back();
    free_.pop_back();
    return true;
}

void Decoder::run() {
    bool at_end = false;
    bool started = false; // nothing is decoded before the first restart
    bool shelf_covered = false;
    std::string error;
    const double length = clip_->length();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (!started || (at_end && !looping_))
                while (!(quit_ || restart_pending_ || (started && looping_))) {
                    wake_.wait(lock);
                    ++wakeups_;
                }
            if (quit_) return;
            if (restart_pending_) {
                restart_pending_ = false;
                started = true;
                generation_ = wanted_generation_;
                pass_ = 0;
                for (auto& e : queue_)
                    free_.push_back(e.frame);
                queue_.clear();
                lock.unlock();
                reader_.rewind();
                for (auto& o : audio_out_)
                    o.stream->clear();
                at_end = false;
                continue;
            }
        }
        if (at_end) {
            reader_.rewind();
            ++pass_;
            at_end = false;
            continue;
        }
        const auto r = reader_.next(error);
        if (r != FrameReader::Result::frame) {
            at_end = true;
            continue;
        }
        const double t = reader_.frame_time();
        const double at = static_cast<double>(pass_) * length + t;
        // Skip-on-drop: a frame the player would pass over is not worth converting.
        if (skip_late_ && at + behind_allowed() <= clock_) {
            ++skipped_;
            reader_.drop_frame();
            continue;
        }
        Frame* buffer = nullptr;
        const std::uint64_t gen = generation_;
        bool covered = false;
        if (!wait_free(buffer, gen, covered)) continue;
        if (covered != shelf_covered) { // covered, it holds as little as it can
            reader_.keep_pictures(covered ? 0 : static_cast<int>(refill_batch_));
            shelf_covered = covered;
        }
        reader_.to_picture(*buffer);
        reader_.drop_frame();
        buffer->time = t;
        buffer->serial = ++serial_;
        std::lock_guard lock(mutex_);
        if (restart_pending_ || quit_) {
            free_.push_back(buffer);
            continue;
        }
        queue_.push_back({buffer, gen, at});
    }
}

void Decoder::audio_frame(int track, const AVFrame* f) {
    if (track < 0 || track >= static_cast<int>(audio_out_.size())) return;
    auto& o = audio_out_[static_cast<std::size_t>(track)];
    // Faster playback plays the sound faster too: the resampler is told the input runs at speed × rate.
    const double speed = std::max(0.05, speed_.load());
    if (!o.swr || o.speed != speed || o.in_rate != f->sample_rate) {
        swr_free(&o.swr);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&o.swr, &stereo, AV_SAMPLE_FMT_S16, audio::Stream::rate(),
                                const_cast<AVChannelLayout*>(&f->ch_layout),
                                static_cast<AVSampleFormat>(f->format),
                                static_cast<int>(std::lround(f->sample_rate * speed)), 0, nullptr) < 0 ||
            swr_init(o.swr) < 0) {
            swr_free(&o.swr);
            return;
        }
        o.speed = speed;
        o.in_rate = f->sample_rate;
    }
    const int room = swr_get_out_samples(o.swr, f->nb_samples);
    if (room <= 0) return;
    pcm_.resize(static_cast<std::size_t>(room) * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(pcm_.data());
    const int n =
        swr_convert(o.swr, &out, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (n <= 0) return;
    // One time line for picture and sound: the picture's start is zero.
    const double t =
        static_cast<double>(f->best_effort_timestamp) * reader_.audio_time_base(track) - reader_.start_time();
    const double at = static_cast<double>(pass_) * clip_->length() + t;
    o.stream->write(pcm_.data(), static_cast<std::size_t>(n), at, speed / audio::Stream::rate());
}

} // namespace by::video
