// Playing a 720×1280 clip at speed 1.25 as a window run does (decoder thread, shared YUV frames, the sound
// to the device), against the ffmpeg program decoding the same file to nothing: CPU time per frame, the
// frames never shown and those shown late, and the memory one open player holds.
//
// Both figures are whole-process measures; run on an otherwise idle machine.
#include "platform/audio/audio.h"
#include "platform/core/resources.h"
#include "platform/runtime/allocator.h"
#include "platform/video/video.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The speed a chapter plays its clips at, and the pace the paced ffmpeg run reads at.
constexpr double play_speed = 1.25;
namespace fs = std::filesystem;

// Wake-ups and fresh pages of this process so far (ffmpeg runs as a child and is not counted).
struct Counts {
    long long switches = 0, faults = 0;
};
Counts process_counts() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {u.ru_nvcsw + u.ru_nivcsw, u.ru_minflt + u.ru_majflt};
}

double process_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// CPU seconds of this process's threads whose name starts with `prefix` (the sound device's mixer is
// SDL's "SDLAudio..." thread): it runs whether or not a video plays, so it is shown apart.
double threads_cpu_seconds(const std::string& prefix) {
    double total = 0;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
        std::ifstream stat(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        if (text.compare(open + 1, prefix.size(), prefix) != 0) continue;
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stod(field);
            if (i == 15) stime = std::stod(field);
        }
        total += (utime + stime) / tick;
    }
    return total;
}

double main_thread_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

double resident_mib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// utime + stime of `ffmpeg -benchmark` decoding the clip to nothing, in seconds; the least of three runs,
// since other work on the machine only ever adds to it.
// BY_BENCH_NO_FFMPEG=1 leaves the ffmpeg runs out (ratios 0), so that a whole-run tool such as
// `perf stat` counts this process alone.
bool ffmpeg_wanted() {
    const char* no = std::getenv("BY_BENCH_NO_FFMPEG");
    return !no || !*no || std::strcmp(no, "0") == 0;
}

double ffmpeg_cpu_seconds_once(const std::string& extra) {
    if (!ffmpeg_wanted()) return -1;
    // Input options go before the file, output options after it.
    std::string in = extra, out;
    if (auto vf = extra.find(" -sws_flags"); vf != std::string::npos) {
        in = extra.substr(0, vf);
        out = extra.substr(vf);
    }
    const std::string cmd = std::string("'") + BY_FFMPEG + "' -hide_banner -nostdin -benchmark " + in +
                            " -i '" + BY_BENCH_CLIP + "'" + out + " -f null - 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    char line[512];
    double utime = -1, stime = -1;
    while (std::fgets(line, sizeof line, pipe)) {
        if (const char* b = std::strstr(line, "bench: utime="))
            std::sscanf(b, "bench: utime=%lfs stime=%lfs", &utime, &stime);
    }
    pclose(pipe);
    return utime < 0 ? -1 : utime + stime;
}

double ffmpeg_cpu_seconds(const std::string& extra) {
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        const double t = ffmpeg_cpu_seconds_once(extra);
        if (t >= 0 && (best < 0 || t < best)) best = t;
    }
    return best;
}

void setup_once() {
    static bool done = false;
    if (done) return;
    done = true;
    by::runtime::keep_heap_small(); // the allocator as the game sets it
    // A real mixer thread without a sound card: the sound is decoded and mixed as in a window.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    by::audio::start(by::audio::Backend::device);
    by::video::start(by::video::Backend::decoding);
    by::resources::set_root(fs::path(BY_BENCH_CLIP).parent_path());
}

double heap_mib() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// What ffmpeg spends on the clip, measured once for every run of the benchmark.
// The CPU seconds of `ffmpeg -version`: the program's own start (loading its libraries), which every
// ffmpeg figure here includes; the least of three.
double ffmpeg_start_seconds() {
    if (!ffmpeg_wanted()) return 0;
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        const std::string cmd = std::string("'") + BY_FFMPEG + "' -hide_banner -version > /dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return 0;
        getrusage(RUSAGE_CHILDREN, &after);
        auto secs = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
        const double t =
            secs(after.ru_utime) - secs(before.ru_utime) + secs(after.ru_stime) - secs(before.ru_stime);
        if (best < 0 || t < best) best = t;
    }
    return best;
}

struct Theirs {
    double auto_threads = 0, rgba = 0; // seconds for the whole clip
    double start = 0;                  // of which the program's start
    double paced = 0;                  // one thread, reading the clip at the speed we play it, once
};
const Theirs& theirs() {
    static const Theirs t{
        ffmpeg_cpu_seconds(""),
        // What ffmpeg spends to produce RGBA pictures with the converter settings of our RGBA fallback.
        ffmpeg_cpu_seconds("-threads 1 -sws_flags fast_bilinear -filter_threads 1 -vf format=rgba"),
        ffmpeg_start_seconds(),
        ffmpeg_cpu_seconds_once("-readrate " + std::to_string(play_speed) + " -threads 1")};
    return t;
}

struct Run {
    double cpu = 0, mixer = 0, main_thread = 0;
    long long switches = 0, faults = 0, wakeups = 0; // context switches and fresh pages: whole process
    long long presented = 0, dropped = 0, late = 0;
    double latest_ms = 0; // the furthest behind its time a picture went on screen, in clip time
    double player_mib = 0, heap_mib = 0;
    double ffmpeg = 0; // one-thread ffmpeg on the same clip right after this run, seconds for one pass
};

// One play of the clip from a fresh player, `passes` times through (looping when more than one).
Run play_once(const by::video::ClipPtr& clip, bool copy_out, bool paced, int passes) {
    Run run;
    std::vector<std::uint8_t> texture; // stands in for the upload to the screen
    const double rss_before = resident_mib();
    const double heap_before = heap_mib();
    const Counts counts_before = process_counts();
    const double cpu_before = process_cpu_seconds();
    const double mixer_before = threads_cpu_seconds("SDLAudio");
    const double main_before = main_thread_cpu_seconds();
    const double frame_time = 1.0 / clip->info().frame_rate;
    {
        by::video::Player player;
        player.set_clip(clip);
        player.set_playback_speed(play_speed);
        player.set_direct_audio_volume(0, 0.6f);
        player.set_skip_on_drop(paced);
        player.set_looping(passes > 1);
        player.play();
        const double frame = 1.0 / 60;
        auto next = std::chrono::steady_clock::now();
        std::uint64_t uploaded = 0;
        bool measured_memory = false;
        int ends = 0;
        // The first advance comes straight after play, as a clip started by a game component gets it.
        while (ends < passes) {
            ends += player.advance(frame);
            if (ends == passes - 1) player.set_looping(false); // this pass is the last, as a game ends a loop
            if (const by::video::Frame* f = player.current_frame(); f && f->serial != uploaded) {
                if (copy_out) {
                    // Every row of every plane, as an upload does.
                    texture.clear();
                    const bool yuv = f->format == by::video::PixelFormat::yuv420;
                    for (int p = 0; p < (yuv ? 3 : 1); ++p) {
                        const int rows = p == 0 ? f->height : (f->height + 1) / 2;
                        const int bytes = !yuv ? f->width * 4 : p == 0 ? f->width : (f->width + 1) / 2;
                        for (int r = 0; r < rows; ++r) {
                            const std::uint8_t* row =
                                f->planes[p] + static_cast<std::ptrdiff_t>(r) * f->pitches[p];
                            texture.insert(texture.end(), row, row + bytes);
                        }
                    }
                } else {
                    texture.assign(f->planes[0], f->planes[0] + 4);
                }
                uploaded = f->serial;
                benchmark::DoNotOptimize(texture.data());
                // Behind when the clock has left the picture's own frame time (not across a wrap).
                const double behind = player.time() - (f->time + frame_time);
                if (behind > 1e-6 && player.time() >= f->time) {
                    ++run.late;
                    run.latest_ms = std::max(run.latest_ms, behind * 1000);
                }
            }
            if (!measured_memory && player.time() > 2.0) {
                run.player_mib = resident_mib() - rss_before;
                run.heap_mib = heap_mib() - heap_before;
                measured_memory = true;
            }
            if (paced) {
                next += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(next);
            }
        }
        run.presented = player.stats().presented;
        run.wakeups = player.stats().wakeups;
        // Every frame of every pass not shown is dropped, whatever the player counted.
        run.dropped = clip->info().frame_count * passes - run.presented;
    }
    run.cpu = process_cpu_seconds() - cpu_before;
    run.switches = process_counts().switches - counts_before.switches;
    run.faults = process_counts().faults - counts_before.faults;
    run.mixer = threads_cpu_seconds("SDLAudio") - mixer_before;
    run.main_thread = main_thread_cpu_seconds() - main_before;
    return run;
}

// Argument 0: the main thread takes each due frame as the renderer does (a pointer to its pixels);
// 1: it also copies the pixels out, as an upload to a texture would; 2: as 0, but unpaced: the main
// thread does not sleep between frames and time waits for every picture (skip-on-drop off), so the
// decoder runs flat out as the ffmpeg program does; 3: as 0, looping, two passes a run (the wrap).
// A paced run wakes a few hundred times a second, and on a virtual machine each wake-up pays for cold
// caches and clock changes, so compare both. Each benchmark plays the clip `runs` times from a fresh
// player: the CPU figures are the median run's (by its ratio to ffmpeg), the dropped and late frames are
// the sums of all runs.
void BM_PlayClipAtSpeed1_25(benchmark::State& state) {
    const bool copy_out = state.range(0) == 1;
    const bool paced = state.range(0) != 2;
    const int passes = state.range(0) == 3 ? 2 : 1;
    const int runs = static_cast<int>(state.range(1));
    setup_once();
    auto clip = by::video::load_clip("bench_720x1280");
    if (!clip) {
        state.SkipWithError("the benchmark clip is missing; build the by_bench_media target");
        return;
    }
    const double frames = static_cast<double>(clip->info().frame_count) * passes;
    std::vector<Run> all;
    // Each run is paired with a one-thread ffmpeg run straight after it, so that both meet the same load
    // on a shared machine; the ratio is the median pair's.
    for (auto _ : state)
        for (int i = 0; i < runs; ++i) {
            all.push_back(play_once(clip, copy_out, paced, passes));
            all.back().ffmpeg = ffmpeg_cpu_seconds_once("-threads 1");
        }
    // Unpaced, the main thread only spins; what counts there is the decoder thread alone.
    auto ours_of = [&](const Run& r) { return (r.cpu - r.mixer - (paced ? 0.0 : r.main_thread)) / frames; };
    const double per_pass = static_cast<double>(clip->info().frame_count);
    auto ratio_of = [&](const Run& r) { return r.ffmpeg > 0 ? ours_of(r) / (r.ffmpeg / per_pass) : 0; };
    std::sort(all.begin(), all.end(), [&](const Run& a, const Run& b) { return ratio_of(a) < ratio_of(b); });
    const Run& mid = all[all.size() / 2];
    const double ours = ours_of(mid);
    long long dropped = 0, late = 0, worst_dropped = 0;
    double latest = 0, most_mib = 0, most_heap = 0;
    for (const Run& r : all) {
        dropped += r.dropped;
        late += r.late;
        worst_dropped = std::max(worst_dropped, r.dropped);
        latest = std::max(latest, r.latest_ms);
        most_mib = std::max(most_mib, r.player_mib);
        most_heap = std::max(most_heap, r.heap_mib);
    }
    const Theirs& t = theirs();
    const double one = std::max(0.0, mid.ffmpeg) / per_pass;
    const double any = t.auto_threads / static_cast<double>(clip->info().frame_count);
    const double rgba = t.rgba / static_cast<double>(clip->info().frame_count);
    state.counters["runs"] = static_cast<double>(all.size());
    state.counters["frames"] = frames;
    state.counters["presented"] = static_cast<double>(mid.presented);
    state.counters["dropped"] = static_cast<double>(dropped);
    state.counters["dropped_worst_run"] = static_cast<double>(worst_dropped);
    state.counters["late"] = static_cast<double>(late);
    state.counters["latest_ms"] = latest;
    state.counters["cpu_ms_per_frame"] = ours * 1000;
    state.counters["mixer_cpu_ms_per_frame"] = mid.mixer / frames * 1000;
    state.counters["main_thread_cpu_ms_per_frame"] = mid.main_thread / frames * 1000;
    state.counters["ffmpeg_cpu_ms_per_frame"] = one * 1000;
    state.counters["ratio"] = ratio_of(mid);
    state.counters["ffmpeg_auto_threads_cpu_ms_per_frame"] = any * 1000;
    state.counters["ratio_vs_auto_threads"] = any > 0 ? ours / any : 0;
    state.counters["ffmpeg_rgba_cpu_ms_per_frame"] = rgba * 1000;
    // The one-thread figure includes ffmpeg's start; this is the ratio to its decoding alone.
    const double decoding = (std::max(0.0, mid.ffmpeg) - t.start) / per_pass;
    state.counters["ffmpeg_start_cpu_ms"] = t.start * 1000;
    state.counters["ratio_vs_decoding_alone"] = decoding > 0 && mid.ffmpeg > 0 ? ours / decoding : 0;
    state.counters["ratio_vs_rgba"] = rgba > 0 ? ours / rgba : 0;
    // ffmpeg itself decoding at the pace we play: what sleeping between frames costs any decoder here.
    const double paced_theirs = t.paced / per_pass;
    state.counters["ffmpeg_paced_cpu_ms_per_frame"] = std::max(0.0, paced_theirs) * 1000;
    state.counters["ratio_vs_ffmpeg_paced"] = paced_theirs > 0 ? ours / paced_theirs : 0;
    state.counters["switches_per_frame"] = static_cast<double>(mid.switches) / frames;
    state.counters["decoder_wakeups_per_frame"] = static_cast<double>(mid.wakeups) / frames;
    state.counters["page_faults_per_frame"] = static_cast<double>(mid.faults) / frames;
    state.counters["player_MiB"] = most_mib;
    state.counters["player_heap_MiB"] = most_heap;
}
BENCHMARK(BM_PlayClipAtSpeed1_25)
    ->Args({0, 5})
    ->Args({1, 3})
    ->Args({2, 3})
    ->Args({3, 3})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
