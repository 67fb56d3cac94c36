/*
 * Turns the audio stream of a sound file into interleaved 16-bit samples at the device's rate,
 * using FFmpeg. Packets are read from the file and decoded to frames, and each frame is resampled
 * onto the end of the output. At the end of the file the decoder is flushed first and the
 * converter second, since the decoder's last frames still pass through the converter. On failure,
 * samples already appended stay in the output.
 */
#include "platform/audio/pcm_decode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <memory>

namespace by::audio {
namespace {

std::string av_text(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// FFmpeg's free calls take the address of the pointer in order to null it; here they null the
// deleter's own copy.
struct Closer {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
    void operator()(SwrContext* s) const { swr_free(&s); }
    void operator()(AVPacket* p) const { av_packet_free(&p); }
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
template <class T> using Owned = std::unique_ptr<T, Closer>;

} // namespace

bool decode_pcm(const std::filesystem::path& file, int rate, int channels, double expected_seconds,
                std::vector<std::int16_t>& out, std::string& error) {
    if (rate <= 0 || (channels != 1 && channels != 2)) {
        error = "the device's format is not one this decoder writes";
        return false;
    }
    // A damaged file is reported once, by the caller, naming the clip; the decoder's own lines would
    // only repeat it.
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    AVFormatContext* raw_format = nullptr;
    if (int rc = avformat_open_input(&raw_format, file.string().c_str(), nullptr, nullptr); rc < 0) {
        error = av_text(rc);
        return false;
    }
    // Owned only from here on: when opening fails, avformat_open_input leaves no context to free.
    Owned<AVFormatContext> format(raw_format);
    if (int rc = avformat_find_stream_info(format.get(), nullptr); rc < 0) {
        error = av_text(rc);
        return false;
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        error = "no sound in the file";
        return false;
    }
    Owned<AVCodecContext> ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), format->streams[stream]->codecpar) < 0) {
        error = "the sound's decoder cannot be set up";
        return false;
    }
    // Keeps the decoder from spreading its work over several threads.
    ctx->thread_count = 1;
    if (int rc = avcodec_open2(ctx.get(), codec, nullptr); rc < 0) {
        error = av_text(rc);
        return false;
    }
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    SwrContext* raw_swr = nullptr;
    if (swr_alloc_set_opts2(&raw_swr, &layout, AV_SAMPLE_FMT_S16, rate, &ctx->ch_layout, ctx->sample_fmt,
                            ctx->sample_rate, 0, nullptr) < 0 ||
        swr_init(raw_swr) < 0) {
        swr_free(&raw_swr);
        error = "the sound cannot be converted to the device's format";
        return false;
    }
    Owned<SwrContext> swr(raw_swr);
    // Leaves spare room of 1 % and a tenth of a second: 10 s of stereo at 44100 Hz reserves
    // (445410 + 4410) * 2 = 899640 samples. The figure is capacity only, so a wrong length costs a
    // reallocation or some memory, not sound.
    if (expected_seconds > 0 && std::isfinite(expected_seconds))
        out.reserve(out.size() + static_cast<std::size_t>(expected_seconds * rate * 1.01 + rate / 10) *
                                     static_cast<std::size_t>(channels));

    Owned<AVPacket> packet(av_packet_alloc());
    Owned<AVFrame> frame(av_frame_alloc());
    if (!packet || !frame) {
        error = "out of memory";
        return false;
    }
    // Converts `in` (null: what the converter still holds) onto the end of `out`.
    auto convert = [&](const AVFrame* in) {
        const int in_samples = in ? in->nb_samples : 0;
        // An upper bound that includes samples the converter still holds, so the output is grown
        // to it and then cut back to what was made.
        const int room = swr_get_out_samples(swr.get(), in_samples);
        if (room <= 0) return true;
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(room) * static_cast<std::size_t>(channels));
        // Interleaved output is a single plane, so one pointer serves both channels.
        auto* dst = reinterpret_cast<std::uint8_t*>(out.data() + at);
        const int made =
            swr_convert(swr.get(), &dst, room,
                        in ? const_cast<const std::uint8_t**>(in->extended_data) : nullptr, in_samples);
        if (made < 0) {
            out.resize(at);
            error = av_text(made);
            return false;
        }
        out.resize(at + static_cast<std::size_t>(made) * static_cast<std::size_t>(channels));
        return true;
    };
    // Takes out the frames the decoder has ready. EAGAIN means it wants another packet, EOF that
    // the flush is over; both end the loop without an error.
    auto drain = [&]() {
        for (;;) {
            const int rc = avcodec_receive_frame(ctx.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) {
                error = av_text(rc);
                return false;
            }
            const bool ok = convert(frame.get());
            av_frame_unref(frame.get());
            if (!ok) return false;
        }
    };
    for (;;) {
        const int rc = av_read_frame(format.get(), packet.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) {
            error = av_text(rc);
            return false;
        }
        if (packet->stream_index == stream) {
            const int sent = avcodec_send_packet(ctx.get(), packet.get());
            // The decoder keeps its own reference to the data it needs, so the packet can be
            // released before the result is looked at.
            av_packet_unref(packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                error = av_text(sent);
                return false;
            }
            if (!drain()) return false;
        } else {
            av_packet_unref(packet.get());
        }
    }
    // A null packet tells the decoder that no more input comes, so it hands over the frames it
    // held back.
    avcodec_send_packet(ctx.get(), nullptr);
    if (!drain() || !convert(nullptr)) return false;
    if (out.empty()) {
        error = "no samples in the file";
        return false;
    }
    return true;
}

} // namespace by::audio
