// Clips: their true length from the file, missing and damaged files, and the picture at a given time.
#include "platform/video/clip_facts.h"
#include "platform/video/video.h"
#include "platform/video/video_player.h"

#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace by::video {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::json;

class Clips : public ::testing::Test {
protected:
    void SetUp() override {
        start(Backend::headless);
        clear_clip_cache();
        resources::set_root(BY_GAME_CONTENT);
        trace::set_writer([this](const std::string& line) { events_.push_back(Json::parse(line)); });
    }
    void TearDown() override {
        trace::set_writer(nullptr);
        clear_clip_cache();
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& e : events_)
            if (e["ev"] == "log" && e["level"] == "error") out.push_back(e["text"]);
        return out;
    }
    std::vector<Json> events_;
};

TEST_F(Clips, EveryListedClipHasItsLengthFromTheFile) {
    std::ifstream in(BY_CLIP_LIST);
    const Json list = Json::parse(in);
    const double fps = list["fps"];
    ASSERT_GE(list["clips"].size(), 9u); // the intro and the four result panels with their loops
    for (const auto& entry : list["clips"]) {
        const std::string path = entry["path"];
        SCOPED_TRACE(path);
        auto clip = load_clip(path);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->length(), entry["seconds"].get<double>(), 1e-6);
        EXPECT_EQ(clip->info().frame_count, std::llround(entry["seconds"].get<double>() * fps));
        EXPECT_EQ(clip->info().width, list["size"][0]);
        EXPECT_EQ(clip->info().height, list["size"][1]);
        EXPECT_EQ(clip->info().audio_tracks, 1);
    }
    resources::set_root(BY_TEST_CONTENT);
    auto five = load_clip("Videos/test_five_seconds");
    ASSERT_TRUE(five);
    EXPECT_DOUBLE_EQ(five->length(), 5.0);
    EXPECT_TRUE(errors().empty());
}

// The content build writes what probing finds beside each clip, to the bit; loading reads it instead of
// probing while it still describes the file, and probes again once the clip has changed.
TEST_F(Clips, FactsWrittenBesideAClipAreReadWhileTheyStillDescribeIt) {
    std::ifstream in(BY_CLIP_LIST);
    const Json list = Json::parse(in);
    for (const auto& entry : list["clips"]) {
        const std::string path = entry["path"];
        SCOPED_TRACE(path);
        const fs::path file = fs::path(BY_GAME_CONTENT) / (path + ".mp4");
        const auto facts = read_facts(file);
        ASSERT_TRUE(facts);
        ClipInfo probed;
        std::string why;
        ASSERT_TRUE(probe(file, probed, why)) << why;
        EXPECT_EQ(facts->length, probed.length);
        EXPECT_EQ(facts->frame_rate, probed.frame_rate);
        EXPECT_EQ(facts->frame_count, probed.frame_count);
        EXPECT_EQ(facts->width, probed.width);
        EXPECT_EQ(facts->height, probed.height);
        EXPECT_EQ(facts->audio_tracks, probed.audio_tracks);
    }

    const fs::path dir = fs::temp_directory_path() / ("by_video_facts_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Videos");
    const fs::path clip = dir / "Videos/five.mp4";
    fs::copy_file(fs::path(BY_TEST_CONTENT) / "Videos/test_five_seconds.mp4", clip);
    std::string why;
    ASSERT_TRUE(write_facts(clip, why)) << why;
    // Facts that say 7 s where the file says 5 s show which of the two was read.
    auto doctor = [&](double length, std::uintmax_t bytes) {
        std::ifstream facts_in(facts_file(clip));
        Json j = Json::parse(facts_in);
        j["length"] = length;
        j["bytes"] = bytes;
        std::ofstream(facts_file(clip)) << j.dump();
        clear_clip_cache();
    };
    resources::set_root(dir);
    const auto size = fs::file_size(clip);
    doctor(7.0, size);
    ASSERT_TRUE(load_clip("Videos/five"));
    EXPECT_EQ(load_clip("Videos/five")->length(), 7.0);
    doctor(7.0, size + 1); // another file of another size
    EXPECT_EQ(load_clip("Videos/five")->length(), 5.0);
    doctor(7.0, size);
    fs::last_write_time(clip, fs::last_write_time(facts_file(clip)) + std::chrono::seconds(5)); // rewritten
    EXPECT_EQ(load_clip("Videos/five")->length(), 5.0);
    fs::last_write_time(clip, fs::last_write_time(facts_file(clip)) - std::chrono::seconds(5));
    std::ofstream(facts_file(clip)) << "{ not json";
    clear_clip_cache();
    EXPECT_EQ(load_clip("Videos/five")->length(), 5.0);
    EXPECT_TRUE(errors().empty());
    fs::remove_all(dir);
}

TEST_F(Clips, MissingAndDamagedClipsLeaveThePlayerWithoutAClip) {
    const fs::path dir = fs::temp_directory_path() / ("by_video_clips_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Videos");
    std::ifstream good_in(fs::path(BY_TEST_CONTENT) / "Videos/test_five_seconds.mp4", std::ios::binary);
    const std::vector<char> good((std::istreambuf_iterator<char>(good_in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 10000u);
    auto write = [&](const std::string& name, std::vector<char> bytes) {
        std::ofstream(dir / "Videos" / (name + ".mp4"), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    write("empty", {});
    write("garbage", std::vector<char>(4096, '\x42'));
    write("header_only", std::vector<char>(good.begin(), good.begin() + 600));
    auto scrambled = good;
    for (std::size_t i = 0; i < scrambled.size(); i += 7)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0xA5);
    write("scrambled", scrambled);
    resources::set_root(dir);

    for (const char* name : {"missing", "empty", "garbage", "header_only", "scrambled"}) {
        SCOPED_TRACE(name);
        events_.clear();
        const std::string path = std::string("Videos/") + name;
        ClipPtr clip = load_clip(path);
        EXPECT_EQ(clip, nullptr);
        EXPECT_EQ(load_clip(path), nullptr); // asked again: neither probed nor said again
        const auto e = errors();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_NE(e[0].find("\"" + path + "\""), std::string::npos) << e[0];

        Player p;
        p.set_clip(clip);
        EXPECT_FALSE(p.play());
        EXPECT_EQ(p.length(), 0.0);
        int ends = 0;
        for (int i = 0; i < 600; ++i)
            ends += p.advance(1.0 / 60);
        EXPECT_EQ(ends, 0);
        EXPECT_EQ(p.current_frame(), nullptr);
    }
    // Mended while the game runs, a clip loads at the next ask.
    write("scrambled", good);
    fs::last_write_time(dir / "Videos/scrambled.mp4",
                        fs::last_write_time(dir / "Videos/scrambled.mp4") + std::chrono::seconds(2));
    EXPECT_NE(load_clip("Videos/scrambled"), nullptr);
    // A scene file naming a missing clip loads, with the field empty and the one error line.
    Registry::get().add<VideoPlayer>("VideoPlayer");
    const TypeInfo* info = Registry::get().find("VideoPlayer");
    auto made = info->create();
    LoadContext ctx([](const std::string&) { return nullptr; });
    events_.clear();
    info->field("clip")->load(*made, Json("Videos/not_there"), ctx, "/objects/0/components/0/clip");
    EXPECT_EQ(static_cast<VideoPlayer*>(made.get())->clip, nullptr);
    EXPECT_EQ(errors().size(), 1u);
    fs::remove_all(dir);
}

// The reference picture at `t` seconds, decoded by the ffmpeg program.
std::vector<std::uint8_t> reference_frame(const fs::path& file, double t, int w, int h) {
    char cmd[2048];
    std::snprintf(
        cmd, sizeof cmd,
        "'%s' -v error -i '%s' -vf \"select='gte(t,%.4f)'\" -frames:v 1 -f rawvideo -pix_fmt rgba -",
        BY_FFMPEG, file.c_str(), t);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    FILE* pipe = popen(cmd, "r");
    if (!pipe) return {};
    const std::size_t n = std::fread(out.data(), 1, out.size(), pipe);
    pclose(pipe);
    if (n != out.size()) return {};
    return out;
}

// Over the picture `b` covers (a frame's buffer may have spare room after its picture).
double mean_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    EXPECT_GE(a.size(), b.size());
    const std::size_t n = std::min(a.size(), b.size());
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / static_cast<double>(n);
}

// Headless, a picture asked for during playback is the clip's picture at the player's time.
TEST_F(Clips, HeadlessPictureIsTheFrameAtThePlayersTime) {
    resources::set_root(BY_TEST_CONTENT);
    auto clip = load_clip("Videos/test_five_seconds");
    ASSERT_TRUE(clip);
    const int w = clip->info().width, h = clip->info().height;
    Player p;
    p.set_clip(clip);
    p.set_playback_speed(1.25);
    p.play();
    struct Step {
        double advance; // game seconds
        double expect;  // clip seconds
    };
    // forwards, then back to the start through a stop
    for (const Step s : {Step{0.4, 0.5}, Step{2.24, 3.3}}) {
        SCOPED_TRACE(s.expect);
        p.advance(s.advance);
        EXPECT_NEAR(p.time(), s.expect, 1e-9);
        const Frame* f = p.current_frame();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->width, w);
        EXPECT_EQ(f->height, h);
        EXPECT_LE(f->time, p.time() + 1e-6);
        EXPECT_GT(f->time, p.time() - 1.0 / 24);
        auto ref = reference_frame(clip->file(), f->time, w, h);
        ASSERT_FALSE(ref.empty());
        EXPECT_LT(mean_difference(f->pixels, ref), 3.0);
    }
    const Frame* late = p.current_frame();
    const auto late_pixels = late->pixels;
    p.stop();
    EXPECT_EQ(p.current_frame(), nullptr); // a stopped player shows nothing
    p.play();
    const Frame* first = p.current_frame();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->time, 0.0);
    auto ref0 = reference_frame(clip->file(), 0.0, w, h);
    EXPECT_LT(mean_difference(first->pixels, ref0), 3.0);
    EXPECT_GT(mean_difference(first->pixels, late_pixels), 3.0); // the walk-in has moved on by 3.3 s
}

} // namespace
} // namespace by::video
