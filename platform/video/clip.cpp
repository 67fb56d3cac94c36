#include "platform/video/clip_facts.h"
#include "platform/video/decoder.h"
#include "platform/video/video.h"

#include "platform/core/failed_loads.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <map>

namespace by::video {
namespace {

struct Global {
    // Failures are reported once, by us, naming the clip; FFmpeg's own lines would only repeat them.
    Global() {
        av_log_set_level(AV_LOG_QUIET);
        // No block of a clip we play comes near this; a damaged header that claims gigabytes makes the
        // demuxer fail instead of taking them (a 3.5 kB file once took 1.1 GB).
        av_max_alloc(64 << 20);
    }
    Backend backend = Backend::headless;
    std::map<std::string, ClipPtr> clips;
    resources::FailedLoads failed; // said once each
};
Global& g() {
    static Global state;
    return state;
}

// The last packet's end, for containers that do not state a duration.
double scan_length(AVFormatContext* fmt, int stream) {
    AVPacket* pkt = av_packet_alloc();
    const AVStream* st = fmt->streams[stream];
    int64_t end = AV_NOPTS_VALUE;
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == stream && pkt->pts != AV_NOPTS_VALUE) {
            const int64_t e = pkt->pts + std::max<int64_t>(0, pkt->duration);
            if (end == AV_NOPTS_VALUE || e > end) end = e;
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    if (end == AV_NOPTS_VALUE) return 0;
    const int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    return static_cast<double>(end - start) * av_q2d(st->time_base);
}

} // namespace

void start(Backend backend) {
    g().backend = backend;
}
Backend backend() {
    return g().backend;
}

bool probe(const std::filesystem::path& file, ClipInfo& info, std::string& error) {
    info = {};
    g();
    AVFormatContext* fmt = nullptr;
    int rc = avformat_open_input(&fmt, file.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = "it cannot be opened as a video";
        return false;
    }
    if (avformat_find_stream_info(fmt, nullptr) < 0) {
        avformat_close_input(&fmt);
        error = "its streams cannot be read";
        return false;
    }
    const int vs = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (vs < 0) {
        avformat_close_input(&fmt);
        error = "it has no picture";
        return false;
    }
    const AVStream* st = fmt->streams[vs];
    info.width = st->codecpar->width;
    info.height = st->codecpar->height;
    const AVRational rate = av_guess_frame_rate(fmt, const_cast<AVStream*>(st), nullptr);
    info.frame_rate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++info.audio_tracks;
    // The picture's own duration first: the sound track may run a little longer or shorter.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        info.length = st->duration * av_q2d(st->time_base);
    else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        info.length = fmt->duration / double(AV_TIME_BASE);
    else
        info.length = scan_length(fmt, vs);
    info.frame_count = st->nb_frames > 0 ? st->nb_frames : std::llround(info.length * info.frame_rate);
    avformat_close_input(&fmt);
    if (!(info.length > 0) || !std::isfinite(info.length)) {
        error = "its length cannot be found";
        return false;
    }
    if (info.width <= 0 || info.height <= 0) {
        error = "its picture has no size";
        return false;
    }
    // A clip that cannot give its first picture is damaged, however good its header looks.
    FrameReader reader;
    if (!reader.open(file, {}, error)) return false;
    if (reader.next(error) != FrameReader::Result::frame) {
        if (error.empty()) error = "it holds no picture that decodes";
        return false;
    }
    return true;
}

ClipPtr load_clip(const std::string& resource_path) {
    auto& s = g();
    if (auto it = s.clips.find(resource_path); it != s.clips.end()) return it->second;
    auto file = resources::resolve(resource_path, {".mp4", ".webm", ".mkv", ".mov"});
    // A damaged clip is probed once: the probe decodes a picture on the main thread.
    if (s.failed.known(resource_path, file)) return nullptr;
    if (!file) {
        log::error("video clip \"" + resource_path + "\": no such file under " + resources::root().string());
        s.failed.remember(resource_path, file);
        return nullptr;
    }
    ClipInfo info;
    std::string why;
    if (auto facts = read_facts(*file)) {
        // The content build probed it; a clip rewritten since then is probed again.
        info = *facts;
    } else if (!probe(*file, info, why)) {
        log::error("video clip \"" + resource_path + "\": " + file->string() + " is damaged: " + why);
        s.failed.remember(resource_path, file);
        return nullptr;
    }
    auto clip = std::make_shared<const Clip>(resource_path, *file, info);
    s.clips[resource_path] = clip;
    return clip;
}

void clear_clip_cache() {
    g().clips.clear();
    g().failed.clear();
}

} // namespace by::video
