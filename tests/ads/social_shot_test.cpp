// The social SDK's start-up, the review hook and the screenshot key.
#include "ads_test_util.h"

#include "game/ads/screenshot.h"
#include "game/flow/Orv_GameHandler.h"
#include "game/settings/UI_Manager.h"

#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/sdk/ad_network.h"
#include "platform/sdk/social.h"

#include <gtest/gtest.h>

#include <fstream>

namespace by::test {
namespace {

namespace fs = std::filesystem;

TEST(Social, OneActivationAReportAcrossReloadsAndTheDataOptionsEmpty) {
    AdWorld w;
    w.open_game();
    for (int i = 0; i < 2; ++i) {
        game::Orv_GameHandler::get()->RestartGame();
        w.frames(3);
    }
    // Three starts of the game scene, the first and two reloads, must share one activation.
    EXPECT_EQ(sdk::social::activations(), 1);
    EXPECT_EQ(w.events("social").size(), 2u); // init, activate
    EXPECT_TRUE(sdk::ad_network::data_processing_options_set());
    EXPECT_TRUE(sdk::ad_network::data_processing_options().empty());
    EXPECT_TRUE(sdk::ad_network::initialized());
}

TEST(Social, AFailedInitialisationIsOneDebugLineAndTheGameGoesOn) {
    AdWorld w;
    // Has to come after the world is made, which resets the social SDK, and before open_game,
    // where the start-up runs.
    sdk::social::set_init_fails(true);
    w.open_game();
    EXPECT_EQ(sdk::social::activations(), 0);
    ASSERT_EQ(log_lines(w).size(), 1u);
    EXPECT_EQ(w.events("log")[0]["level"], "debug");
    EXPECT_TRUE(w.at("/MenuScene").active_self());
}

TEST(Social, HidingTheGameFreezesItAndShowingItResumes) {
    AdWorld w;
    w.open_game();
    sdk::social::hide_game(false);
    EXPECT_EQ(w.engine().time.scale, 0);
    // A second hide before the show: freezes must not stack, so a single show brings the scale
    // back to 1.
    sdk::social::hide_game(false);
    sdk::social::hide_game(true);
    EXPECT_EQ(w.engine().time.scale, 1);
}

TEST(Screenshot, TheNameCarriesTheGameTimeInPlainDecimalsAndNeverOverwrites) {
    const fs::path dir = fs::temp_directory_path() / ("by-shot-names-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Digits after the sixth decimal are cut, not rounded (12.016666666 gives 12.016666, not
    // 12.016667), trailing zeros go, and 1e-6 is written out without an exponent.
    const std::pair<double, const char*> names[] = {
        {0, "shot_0.png"},
        {1.5, "shot_1.5.png"},
        {12.016666666, "shot_12.016666.png"},
        {1e-6, "shot_0.000001.png"},
        {123456.75, "shot_123456.75.png"},
    };
    for (auto [t, name] : names)
        EXPECT_EQ(game::screenshot::file_for(dir, t).filename(), name) << t;
    std::ofstream(dir / "shot_1.5.png") << "x";
    EXPECT_EQ(game::screenshot::file_for(dir, 1.5).filename(), "shot_1.5_2.png");
    std::ofstream(dir / "shot_1.5_2.png") << "x";
    EXPECT_EQ(game::screenshot::file_for(dir, 1.5).filename(), "shot_1.5_3.png");
    fs::remove_all(dir);
}

// PNG width and height from the file's header.
std::pair<int, int> png_size(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Zeroed, so a file that cannot be opened reads as 0 by 0 and fails the size check. In a PNG 8
    // bytes of signature and 8 of chunk length and type come first, then the width at 16 and the
    // height at 20, high byte first.
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    auto be = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
    return {be(16), be(20)};
}

// The release gets a frame of its own, so that the next call is a new press and not the same one
// held.
void press_space(World& w) {
    input::key_down("space");
    w.frames(1);
    input::key_up("space");
    w.frames(1);
}

// Twice a second apart, then twice under a freeze: four pictures at twice the screen's size, into the
// folder of the saved progress, none overwritten.
TEST(Screenshot, TheKeyCapturesTwiceTheScreenIntoTheDataFolder) {
    AdWorld w;
    render::set_output_size({60, 100});
    w.open_game();
    press_space(w);
    w.seconds(1.0);
    press_space(w);
    w.at("/MainSceneCanvas/SettingsPanel").set_active(true);
    w.frames(1);
    // From here the game time stands still, so the next two pictures get the same time in their
    // names and only the suffix can tell them apart: the second one ends in _2.
    w.at("/MainSceneCanvas/SettingsPanel/Frame/SoundSwitch").get<game::UI_Manager>()->Time_Freeze();
    press_space(w);
    press_space(w);
    const auto shots = w.events("shot");
    ASSERT_EQ(shots.size(), 4u);
    std::set<std::string> files;
    for (auto& e : shots) {
        const fs::path f = e["file"].get<std::string>();
        files.insert(f.filename().string());
        EXPECT_EQ(f.parent_path(), w.data_dir());
        EXPECT_EQ(png_size(f), (std::pair<int, int>{120, 200}));
    }
    EXPECT_EQ(files.size(), 4u);
    const std::string frozen = fs::path(shots[2]["file"].get<std::string>()).stem().string();
    EXPECT_EQ(fs::path(shots[3]["file"].get<std::string>()).stem().string(), frozen + "_2");
    // The output size is not part of the world and would stay at 60 by 100 for the tests that
    // follow.
    render::set_output_size({1080, 1920});
}

} // namespace
} // namespace by::test
