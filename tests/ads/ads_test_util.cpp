/*
 * Sets up what the ad tests run in: a temporary content folder with its own ad settings, and a
 * World with the ad system attached. AdWorld resets the social and ad network state before it adds
 * its system to the engine. The other helpers bring the game to a given point or read back its log
 * lines.
 */
#include "ads_test_util.h"

#include "platform/sdk/ad_network.h"
#include "platform/sdk/social.h"
#include "platform/store/store.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace by::test {

namespace fs = std::filesystem;

ContentWithSettings::ContentWithSettings(const std::string& settings_json) {
    // With the process id, keeps folders apart between objects and between test processes running
    // together.
    static std::atomic<int> counter{0};
    root_ = fs::temp_directory_path() /
            ("by-ads-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Settings");
    // All but Settings is linked, not copied, so that folder holds only the ads.json written
    // below.
    for (auto& entry : fs::directory_iterator(BY_CONTENT))
        if (entry.path().filename() != "Settings")
            fs::create_symlink(entry.path(), root_ / entry.path().filename());
    std::ofstream(root_ / "Settings" / "ads.json")
        << (settings_json.empty() ? real_settings() : settings_json);
}

ContentWithSettings::~ContentWithSettings() {
    std::error_code ec;
    // Removes the links, not the content behind them; the error code keeps a failure from throwing
    // out of the destructor.
    fs::remove_all(root_, ec);
}

std::string real_settings() {
    std::ifstream in(fs::path(BY_CONTENT) / "Settings" / "ads.json");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

AdWorld::AdWorld(const fs::path& content) : World(content) {
    sdk::social::reset();
    sdk::ad_network::reset();
    ads_ = std::make_unique<sdk::ads::AdSystem>(engine());
    engine().add_system(ads_.get());
}

AdWorld::~AdWorld() {
    // The engine belongs to the base and outlives ads_, so it must let go of the system first.
    engine().remove_system(ads_.get());
}

void AdWorld::open_game() {
    start("GameScene");
    frames(3);
}

void AdWorld::start_video_chapter() {
    auto& store = by::store::current();
    store.set_int("activatedTropy", 1);
    store.set_int("GeneralLevel", 1);
    store.set_int("Level", 1);
    tap(*this, "/MainSceneCanvas/PlayButton");
}

std::vector<std::string> log_lines(const World& w) {
    std::vector<std::string> out;
    for (auto& e : w.events("log"))
        out.push_back(e["text"].get<std::string>());
    return out;
}

} // namespace by::test
