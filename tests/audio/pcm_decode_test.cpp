// Long clips are decoded to the device's samples by our own decoder: as long as the clip, not silent, in
// the format asked for, and a damaged or missing file is refused with a reason rather than crashing.
#include "platform/audio/audio.h"
#include "platform/audio/pcm_decode.h"

#include "platform/core/resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace by::audio {
namespace {
namespace fs = std::filesystem;

// The length that load_clip reports is the yardstick: decode_pcm must produce samples that last as
// long, at whatever rate and channel count it is asked for.
TEST(PcmDecode, ALongClipDecodesToItsLengthInTheFormatAsked) {
    resources::set_root(BY_GAME_CONTENT);
    start(Backend::headless);
    const ClipPtr music = load_clip("Sounds/Main_Menu_Scene_Background_Sound");
    ASSERT_TRUE(music);
    ASSERT_GT(music->length(), 5.0);
    for (const auto& [rate, channels] : {std::pair{44100, 2}, std::pair{48000, 1}}) {
        std::vector<std::int16_t> pcm;
        std::string error;
        ASSERT_TRUE(decode_pcm(music->file(), rate, channels, music->length(), pcm, error)) << error;
        // pcm.size() counts the values of every channel, so one second is 88200 values at 44100 Hz
        // stereo and 48000 at 48000 Hz mono. Converting to double first keeps the fraction that
        // integer division would drop.
        const double seconds = double(pcm.size()) / channels / rate;
        EXPECT_NEAR(seconds, music->length(), 0.05) << rate << " Hz, " << channels << " channel(s)";
        // Summed in double because a full-scale sample squared is already 2^30; two of them would
        // overflow a 32-bit int.
        double energy = 0;
        for (std::int16_t v : pcm)
            energy += double(v) * v;
        // A mean square of 1000 is an RMS of about 32 on a scale of 32768, so faint noise does not
        // pass for music.
        EXPECT_GT(energy / double(pcm.size()), 1000.0) << "the music is not silent";
    }
}

TEST(PcmDecode, DamagedOrMissingFilesAreRefusedWithAReason) {
    resources::set_root(BY_GAME_CONTENT);
    start(Backend::headless);
    const ClipPtr music = load_clip("Sounds/Main_Menu_Scene_Background_Sound");
    ASSERT_TRUE(music);
    std::ifstream in(music->file(), std::ios::binary);
    // The extra parentheses round the first iterator are needed: without them the line would
    // declare a function instead of a string.
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("by_pcm_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* name;
        std::string bytes;
        bool may_decode; // a cut file may give its first part
    };
    std::string scrambled = whole;
    // The first 200 bytes stay intact, so the damage lies further into the file. XOR with a
    // non-zero value changes each byte it touches.
    for (std::size_t i = 200; i < scrambled.size(); i += 7)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5a);
    const Case cases[] = {
        {"empty.ogg", "", false},
        {"text.ogg", "this is not a sound file at all", false},
        {"cut.ogg", whole.substr(0, whole.size() / 3), true},
        {"scrambled.ogg", scrambled, true},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / c.name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before decode_pcm opens the file.
        std::ofstream(file, std::ios::binary) << c.bytes;
        std::vector<std::int16_t> pcm;
        std::string error;
        const bool ok = decode_pcm(file, 44100, 2, music->length(), pcm, error);
        // For a cut or scrambled file both outcomes are accepted, but each has its rule: a success
        // may not run past the clip's length, and a refusal must give a reason.
        if (ok) {
            EXPECT_TRUE(c.may_decode) << c.name;
            EXPECT_LT(double(pcm.size()) / 2 / 44100, music->length() + 0.05) << c.name;
        } else {
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
    std::vector<std::int16_t> pcm;
    std::string error;
    EXPECT_FALSE(decode_pcm(dir / "missing.ogg", 44100, 2, 0, pcm, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(decode_pcm(music->file(), 44100, 6, 0, pcm, error)) << "only mono or stereo is written";
    fs::remove_all(dir);
}

} // namespace
} // namespace by::audio
