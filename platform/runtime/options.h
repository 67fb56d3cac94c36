#pragma once
// The game's command line.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace by::runtime {

struct Options {
    bool headless = false;
    std::filesystem::path data_dir; // empty: the user's data folder
    std::uint64_t seed = 1;
    bool seed_given = false;
    double dt = 1.0 / 60.0;
    int width = 1080;
    int height = 1920;
    bool size_given = false;
    // --safe-area T,R,B,L: screen pixels along the edges the interface keeps clear (a notch, rounded corners)
    std::array<int, 4> safe_area{};
    std::filesystem::path script;
    std::string trace; // a file, "-" for standard output, empty for none
    bool ads_fill = true;
    double ad_seconds = 3.0;
    std::string scene;
    bool dev_keys = false; // the digit keys that hand out progress
    // Author tools: content read from this folder first, the rest from the built content.
    std::filesystem::path content_dir;
    int chapter = 0; // 1 to 22: start in that chapter; 0: as a player starts
    bool watch = false;
    bool debug_view = false;
    // `boranyelli check [--content DIR]`
    bool check_command = false;
    std::filesystem::path frame_times; // benchmarks: each frame's wall milliseconds, one a line
    // `boranyelli store ...`
    bool store_command = false;
    std::vector<std::string> store_args;
};

struct ParseResult {
    std::optional<Options> options; // empty: exit with `exit_code`
    int exit_code = 0;
};

// Parses argv; prints help or the error (naming the option) itself. Errors give exit code 2.
ParseResult parse_options(int argc, char** argv);

} // namespace by::runtime
