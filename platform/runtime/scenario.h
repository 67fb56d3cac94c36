#pragma once
// Scenario files: one command a line, read whole before the first frame so a bad line stops the run
// before anything happens.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace by::runtime {

struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Command {
    enum class Kind {
        wait,
        frames,
        press,
        tap,
        pointer,
        touch,
        wheel,
        key,
        ads,
        ad,
        store_set,
        store_delete,
        shot,
        dump,
        background,
        foreground,
        quit
    };
    Kind kind;
    int line = 0;
    std::string text;               // the line as written, for trace events
    std::vector<std::string> words; // arguments after the command word
    double number = 0;              // wait seconds, wheel value
    long long count = 0;            // frames
    float x = 0, y = 0;             // tap, pointer, touch
    int id = 0;                     // touch
};

// The screen a scenario's pixel positions are for. A position more than a screen off it is a mistake
// in the scenario, and would reach the game as an absurd world position.
struct ScreenSize {
    int width = 1080, height = 1920;
};

// Throws ScenarioError "FILE:LINE: what was expected" for the first bad line.
std::vector<Command> parse_scenario(const std::filesystem::path& file, ScreenSize screen = {});
std::vector<Command> parse_scenario_text(const std::string& text, const std::string& file_name,
                                         ScreenSize screen = {});

} // namespace by::runtime
