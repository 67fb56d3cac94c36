// Sources, one-shots and the global volume and pause, on the headless backend with the game's own
// generated sounds, and once on a real (file-backed) device.
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/trace.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace by::audio {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::json;

class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        start(Backend::headless);
        resources::set_root(BY_GAME_CONTENT);
        set_volume(1);
        set_paused(false);
        trace::set_writer([this](const std::string& line) { events_.push_back(Json::parse(line)); });
    }
    void TearDown() override {
        trace::set_writer(nullptr);
        set_volume(1);
        set_paused(false);
    }
    std::vector<Json> events(const std::string& ev) const {
        std::vector<Json> out;
        for (auto& e : events_)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }
    std::vector<Json> events_;
};

// Every sound of the list is there, as long as the list says.
TEST_F(Headless, EveryListedSoundHasItsLength) {
    std::ifstream list(BY_SOUND_LIST);
    ASSERT_TRUE(list);
    std::string line;
    int count = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cols(line);
        std::string path, recipe, seconds;
        std::getline(cols, path, '\t');
        std::getline(cols, recipe, '\t');
        std::getline(cols, seconds, '\t');
        SCOPED_TRACE(path);
        auto clip = load_clip(path);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->length(), std::stod(seconds), 0.001);
        ++count;
    }
    // the 27 named sounds, the five puzzle sounds, the shared click and the answer marks' two
    EXPECT_EQ(count, 35);
}

TEST_F(Headless, AClipPlaysToItsEndAndALoopGoesOn) {
    auto puff = load_clip("Sounds/PufSound"); // 0.6 s
    ASSERT_TRUE(puff);
    Source once, looped;
    once.set_clip(puff);
    looped.set_clip(puff);
    looped.set_loop(true);
    once.play();
    looped.play();
    for (int i = 0; i < 30; ++i)
        Source::advance_all(0.01);
    EXPECT_TRUE(once.is_playing());
    EXPECT_NEAR(once.time(), 0.30, 1e-9);
    for (int i = 0; i < 40; ++i)
        Source::advance_all(0.01);
    EXPECT_FALSE(once.is_playing());
    EXPECT_EQ(once.time(), 0.0);
    EXPECT_TRUE(looped.is_playing());
    EXPECT_NEAR(looped.time(), 0.10, 1e-9);
    auto plays = events("audio");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0]["op"], "play");
    EXPECT_EQ(plays[0]["clip"], "Sounds/PufSound");
}

TEST_F(Headless, GlobalVolumeAndPauseReachEverySource) {
    auto music = load_clip("Sounds/Main_Menu_Scene_Background_Sound");
    auto click = load_clip("Sounds/click");
    ASSERT_TRUE(music && click);
    Source a, b, c;
    a.set_clip(music);
    a.set_volume(0.8f);
    b.set_clip(music);
    b.set_volume(0.5f);
    a.play();
    b.play();
    c.play_one_shot(load_clip("Sounds/Chapter_1_Sound"), 0.5f);

    set_volume(0.25f);
    EXPECT_FLOAT_EQ(a.effective_volume(), 0.2f);
    EXPECT_FLOAT_EQ(b.effective_volume(), 0.125f);
    EXPECT_FLOAT_EQ(c.effective_one_shot_volume(0), 0.125f);

    set_paused(true);
    c.play_one_shot(click, 1.0f); // started while paused: it waits with the rest
    for (int i = 0; i < 10; ++i)
        Source::advance_all(0.1);
    EXPECT_EQ(a.time(), 0.0);
    EXPECT_EQ(b.time(), 0.0);
    EXPECT_EQ(c.one_shots_playing(), 2);
    set_paused(false);
    Source::advance_all(0.1);
    EXPECT_NEAR(a.time(), 0.1, 1e-9);
    EXPECT_NEAR(b.time(), 0.1, 1e-9);
    EXPECT_EQ(c.one_shots_playing(), 1); // the 0.08 s click is over

    const auto vol = events("volume");
    ASSERT_EQ(vol.size(), 1u);
    EXPECT_EQ(vol[0]["value"], 0.25);
    const auto pause = events("pause");
    ASSERT_EQ(pause.size(), 2u);
    EXPECT_EQ(pause[0]["value"], true);
    EXPECT_EQ(pause[1]["value"], false);
    set_volume(0.25f); // no change, no event
    EXPECT_EQ(events("volume").size(), 1u);
}

TEST_F(Headless, AOneShotPlaysAtItsVolumeScaleBesideTheClip) {
    Source s;
    s.set_clip(load_clip("Sounds/Puzzle_Background_Sound"));
    s.set_loop(true);
    s.set_volume(0.8f);
    s.play();
    auto pin = load_clip("Sounds/pin_pull");
    s.play_one_shot(pin, 0.5f);
    EXPECT_FLOAT_EQ(s.effective_one_shot_volume(0), 0.4f);
    EXPECT_FLOAT_EQ(s.effective_volume(), 0.8f);
    s.set_volume(0.4f); // the one-shot follows its source
    EXPECT_FLOAT_EQ(s.effective_one_shot_volume(0), 0.2f);
    for (int i = 0; i < 61; ++i)
        Source::advance_all(0.01);
    EXPECT_EQ(s.one_shots_playing(), 0);
    EXPECT_TRUE(s.is_playing());
    auto shots = events("audio");
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[1]["op"], "one_shot");
    EXPECT_EQ(shots[1]["clip"], "Sounds/pin_pull");
    EXPECT_FLOAT_EQ(shots[1]["volume"].get<float>(), 0.4f);
    s.stop();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(events("audio").back()["op"], "stop");
}

// The component: real time drives it (an advert's time scale of 0 does not), disabling stops it, and a
// scene file names its clip by resource path.
TEST_F(Headless, AudioSourceComponentRunsOnRealTime) {
    Registry::get().add<AudioSource>("AudioSource");
    Engine eng;
    auto* obj = eng.create_object("Sound");
    auto* src = obj->add<AudioSource>();
    src->set_clip("Sounds/BearRoarSound");
    src->set_loop(true);
    src->play();
    eng.set_time_scale(0);
    for (int i = 0; i < 30; ++i)
        eng.frame(1.0 / 60);
    EXPECT_NEAR(src->time(), 30.0 / 60, 1e-9);
    auto plays = events("audio");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0]["object"], "/Sound");
    obj->set_active(false);
    EXPECT_FALSE(src->is_playing());
    src->play(); // an inactive source stays silent
    EXPECT_FALSE(src->is_playing());

    const TypeInfo* info = Registry::get().find("AudioSource");
    ASSERT_TRUE(info);
    auto made = info->create();
    LoadContext ctx([](const std::string&) { return nullptr; });
    info->field("clip")->load(*made, Json("Sounds/hohoho"), ctx, "/components/0/clip");
    auto* loaded = static_cast<AudioSource*>(made.get());
    ASSERT_TRUE(loaded->clip);
    EXPECT_NEAR(loaded->clip->length(), 1.9, 0.001);
    events_.clear();
    info->field("clip")->load(*made, Json("Sounds/no_such_sound"), ctx, "/components/0/clip");
    EXPECT_EQ(loaded->clip, nullptr);
    EXPECT_EQ(events("log").size(), 1u);
}

// The device backend on SDL's file-writing driver: what is played reaches the device, scaled by the
// global volume, and the global pause silences it.
TEST(Device, TheMixReachesTheDeviceUnderTheGlobalVolumeAndPause) {
    const fs::path out =
        fs::temp_directory_path() / ("by_audio_device_" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    resources::set_root(BY_GAME_CONTENT);
    ASSERT_EQ(start(Backend::device), Backend::device);
    set_volume(1);
    set_paused(false);

    // Frames of the game go on meanwhile: a voice joins the device on the frame after its samples are
    // decoded.
    auto run_frames_for = [](int ms) {
        for (int t = 0; t < ms; t += 10) {
            Source::advance_all(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    // Mean energy of what the device wrote in the 300 ms after settling on `setup`.
    auto energy_while = [&](auto&& setup) {
        setup();
        run_frames_for(150); // what was mixed before goes out
        std::error_code ec;
        const auto before = fs::file_size(out, ec);
        run_frames_for(300);
        std::ifstream in(out, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(ec ? 0 : before));
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        double sum = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
            sum += double(v) * v;
        }
        return bytes.size() > 1000 ? sum / (bytes.size() / 2.0) : -1.0;
    };
    Source music;
    music.set_clip(load_clip("Sounds/Main_Menu_Scene_Background_Sound"));
    music.set_loop(true);
    const double loud = energy_while([&] { music.play(); });
    const double quiet = energy_while([&] { set_volume(0.25f); });
    const double held = energy_while([&] { set_paused(true); });
    EXPECT_GT(loud, 1000.0);
    EXPECT_GT(quiet, 0.0);
    EXPECT_LT(quiet, loud * 0.25); // a quarter of the amplitude is a sixteenth of the energy
    EXPECT_EQ(held, 0.0);
    set_paused(false);
    set_volume(1);

    // Music is held only while it plays; an effect stays decoded for its next play.
    const ClipPtr effect = load_clip("Sounds/PufSound");
    Source puff;
    puff.play_one_shot(effect);
    EXPECT_TRUE(music.clip()->has_device_samples());
    music.stop();
    run_frames_for(1000); // the effect ends; an unfinished decoding of the music is waited for
    EXPECT_FALSE(music.clip()->has_device_samples());
    EXPECT_EQ(puff.one_shots_playing(), 0);
    EXPECT_TRUE(effect->has_device_samples());
    const double again = energy_while([&] { music.play(); });
    EXPECT_GT(again, 1000.0);

    // A music prepared for a screen the player never reaches is freed after a while; one that plays
    // is held while it plays.
    const ClipPtr unplayed = load_clip("Sounds/Building_Map_Background_Music");
    const ClipPtr played = load_clip("Sounds/Chapter_1_Sound");
    ASSERT_TRUE(unplayed && played);
    prepare(unplayed);
    prepare(played);
    run_frames_for(1000);
    EXPECT_TRUE(unplayed->has_device_samples());
    Source map_music;
    map_music.set_clip(played);
    map_music.play();
    Source::advance_all(prepared_keep_seconds);
    EXPECT_FALSE(unplayed->has_device_samples());
    EXPECT_TRUE(played->has_device_samples());
    map_music.stop();
    Source::advance_all(0.01);
    EXPECT_FALSE(played->has_device_samples());
    shut_down();
    fs::remove(out);
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
} // namespace by::audio
