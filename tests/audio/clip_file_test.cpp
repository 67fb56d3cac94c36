// Clip lengths come from the files themselves, and a damaged file is caught before anything plays it.
#include "platform/audio/audio.h"
#include "platform/audio/clip_file.h"

#include "platform/core/resources.h"
#include "platform/core/trace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace by::audio {
namespace {
namespace fs = std::filesystem;

// Writes sound files into a temporary content folder, intact or deliberately damaged, and checks
// what loading makes of them. The helpers here read a real sound as bytes, build a silent WAV in
// memory and write bytes back to disk; the fixture points the resource root at the folder and
// collects trace lines. Most checks go through load_clip, which remembers results between calls,
// so the clip cache is cleared around each test. The long-file test calls read_clip_file directly
// to see the reason for a refusal.
std::vector<char> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void write_bytes(const fs::path& p, const std::vector<char>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A PCM WAV of `frames` frames.
std::vector<char> wav(int rate, int channels, int frames) {
    // Samples are 16 bits, hence two bytes for each channel of each frame.
    const std::uint32_t data = static_cast<std::uint32_t>(frames * channels * 2);
    std::vector<char> out;
    auto u32 = [&](std::uint32_t v) {
        // WAV numbers are little-endian, so the lowest byte goes first whatever the host's own
        // order.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus the
    // samples.
    u32(36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(data);
    out.resize(out.size() + data, 0);
    return out;
}

class ClipFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("by_audio_clips_" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Sounds");
        resources::set_root(dir_);
        clear_clip_cache();
        trace::set_writer([this](const std::string& line) { lines_.push_back(line); });
    }
    // The writer captures this fixture, so it is dropped before the fixture goes away. The root is
    // put back before the folder is deleted.
    void TearDown() override {
        trace::set_writer(nullptr);
        resources::set_root(BY_GAME_CONTENT);
        clear_clip_cache();
        fs::remove_all(dir_);
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& l : lines_) {
            auto j = nlohmann::json::parse(l);
            if (j["ev"] == "log" && j["level"] == "error") out.push_back(j["text"]);
        }
        return out;
    }
    fs::path dir_;
    std::vector<std::string> lines_;
};

TEST_F(ClipFiles, WavLengthIsFramesOverRate) {
    // 33075 frames at 22050 a second are 1.5 s. Counting samples of both channels instead would
    // give 3 s.
    write_bytes(dir_ / "Sounds/beep.wav", wav(22050, 2, 33075));
    auto clip = load_clip("Sounds/beep");
    ASSERT_TRUE(clip);
    EXPECT_DOUBLE_EQ(clip->length(), 1.5);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ClipFiles, MissingOrDamagedClipsGiveNothingAndOneErrorNamingThePath) {
    const auto good_ogg = read_bytes(fs::path(BY_GAME_CONTENT) / "Sounds/PufSound.ogg");
    ASSERT_GT(good_ogg.size(), 1000u);
    auto flipped = good_ogg;
    // Ogg pages carry a checksum, so one changed byte in the middle is enough to give the damage
    // away.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
    auto cut_ogg = good_ogg;
    cut_ogg.resize(good_ogg.size() - 300);
    auto cut_wav = wav(44100, 1, 4410);
    // The header still promises 8820 bytes of samples, but only 8720 follow.
    cut_wav.resize(cut_wav.size() - 100);
    auto no_data = wav(44100, 1, 10);
    // 36 bytes hold the RIFF header and the format chunk and stop right before the data chunk.
    no_data.resize(36);
    struct Case {
        const char* name;
        std::vector<char> bytes; // empty name: no file at all
        bool make = true;
    };
    const std::vector<Case> cases = {
        {"missing", {}, false},
        {"empty", {}},
        {"garbage", std::vector<char>(500, 'x')},
        {"ogg_bit_flipped", flipped},
        {"ogg_cut_short", cut_ogg},
        {"wav_cut_short", cut_wav},
        {"wav_without_data", no_data},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines_.clear();
        // rfind with position 0 only matches at the start, so this asks whether the name begins
        // with "wav".
        const std::string ext = std::string(c.name).rfind("wav", 0) == 0 ? ".wav" : ".ogg";
        if (c.make) write_bytes(dir_ / "Sounds" / (std::string(c.name) + ext), c.bytes);
        // Every screen that plays it asks again: it is said once, and not read again.
        for (int ask = 0; ask < 3; ++ask)
            EXPECT_EQ(load_clip(std::string("Sounds/") + c.name), nullptr);
        const auto e = errors();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_NE(e[0].find(std::string("\"Sounds/") + c.name + "\""), std::string::npos) << e[0];
        // Mended (or put in place) while the game runs, it loads at the next ask.
        const fs::path file = dir_ / "Sounds" / (std::string(c.name) + ext);
        write_bytes(file, ext == ".wav" ? wav(44100, 1, 4410) : good_ogg);
        // The new file could carry the same time as the damaged one written a moment ago. Two
        // seconds more make the change visible even where file times are coarse.
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
        EXPECT_NE(load_clip(std::string("Sounds/") + c.name), nullptr);
        // Still the one error from before: the successful load adds none.
        EXPECT_EQ(errors().size(), 1u);
    }
}

// A long file is read at its two ends only; damage there is still caught, and its length is exact.
TEST_F(ClipFiles, LongOggLengthFromItsEndsAndDamageThereCaught) {
    const auto music = read_bytes(fs::path(BY_GAME_CONTENT) / "Sounds/Main_Menu_Scene_Background_Sound.ogg");
    ASSERT_GT(music.size(), 64u * 1024); // beyond what is read whole
    ClipFileInfo info;
    std::string why;
    write_bytes(dir_ / "Sounds/music.ogg", music);
    ASSERT_TRUE(read_clip_file(dir_ / "Sounds/music.ogg", info, why)) << why;
    EXPECT_NEAR(info.length(), 16.0, 1e-3); // sounds.tsv: 16 s
    EXPECT_EQ(info.format, ClipFileInfo::Format::ogg_vorbis);
    auto last_page_flipped = music;
    // 20 bytes before the end lies in the last page, the one whose position gives the length.
    last_page_flipped[music.size() - 20] = static_cast<char>(last_page_flipped[music.size() - 20] ^ 0x5A);
    auto first_page_flipped = music;
    first_page_flipped[40] = static_cast<char>(first_page_flipped[40] ^ 0x5A);
    auto cut = music;
    cut.resize(music.size() - 300);
    for (const auto& [name, bytes] :
         {std::pair{"last page flipped", last_page_flipped},
          std::pair{"first page flipped", first_page_flipped}, std::pair{"cut", cut}}) {
        SCOPED_TRACE(name);
        write_bytes(dir_ / "Sounds/broken.ogg", bytes);
        EXPECT_FALSE(read_clip_file(dir_ / "Sounds/broken.ogg", info, why));
        EXPECT_FALSE(why.empty());
    }
}

} // namespace
} // namespace by::audio
