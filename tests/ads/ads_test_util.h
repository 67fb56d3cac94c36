#pragma once
// Helpers of the advert tests: a copy of the game's content with settings of the test's own, and a world
// that also runs the simulated ad SDK.
#include "world.h"

#include "platform/sdk/ads.h"

#include <filesystem>
#include <memory>
#include <string>

namespace by::test {

// The game's content folder seen through links, with Settings/ads.json holding `settings_json` (the
// real settings when empty). Removed with the object.
class ContentWithSettings {
public:
    explicit ContentWithSettings(const std::string& settings_json);
    ~ContentWithSettings();
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// The real settings file's text.
std::string real_settings();

// A world of the game with the ad SDK's frame step, the social SDK and the ad network reset.
class AdWorld : public World {
public:
    explicit AdWorld(const std::filesystem::path& content = {});
    ~AdWorld();
    // Starts the game scene and lets the first loads answer.
    void open_game();
    // From the main menu, starts video chapter 1 at its first stage, as the Play control does.
    void start_video_chapter();

private:
    std::unique_ptr<sdk::ads::AdSystem> ads_;
};

// Lines of the log, error and debug, caught so far.
std::vector<std::string> log_lines(const World& w);

} // namespace by::test
