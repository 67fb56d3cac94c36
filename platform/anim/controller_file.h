#pragma once
// Animation controller files: JSON under the content folder (content/Animations/Cloud.json is the
// resource "Animations/Cloud"), read once and shared by every controller component that names them.
//
//   { "default": "Idle",
//     "states": [
//       { "name": "Idle", "length": 1.0, "loop": true,
//         "tracks": [ { "property": "scale", "keys": [[0, 1], [0.5, 1.2], [1, 1]] } ],
//         "events": [ { "time": 0.5, "operation": "Shoot", "arg": 2 } ] } ],
//     "transitions": [ { "from": "Idle", "trigger": "Activate", "to": "Cloud" },
//                      { "from": "Cloud", "to": "Idle", "exit_time": 1 },
//                      { "from": "*", "trigger": "Reset", "to": "Idle" } ] }
#include "platform/core/registry.h"
#include "platform/core/value_types.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace by::anim {

// sprite_rotation turns the sprite's picture alone, about its object's position: the object, its body
// and its colliders keep their angle.
enum class Property { position, scale, rotation, color, alpha, picture, sprite_rotation };

struct Key {
    float time = 0;
    std::array<float, 4> value{}; // numbers: position [x, y, z], scale [x, y, z], rotation, colour, alpha
    std::string picture;
};

struct Track {
    Property property = Property::position;
    bool step = false; // hold each key until the next instead of blending
    // Rotation keys added to the object's own angle, scale keys multiplying its own scale: the pose
    // the object has without the animation (as authored, or as physics and game code leave it) is kept.
    bool relative = false;
    std::vector<Key> keys;
};

struct Event {
    float time = 0;
    std::string operation;
    Arg arg;
};

struct StateDef {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<Event> events; // in time order
};

struct TransitionDef {
    static constexpr int any_state = -1;
    int from = any_state;
    std::string trigger; // empty: the transition waits for exit_time alone
    int to = 0;
    float exit_time = -1; // normalised time of `from` to wait for; negative: none
};

struct ControllerDef {
    std::string resource;   // "Animations/Cloud"
    std::string shown_name; // "content/Animations/Cloud.json", for messages
    std::vector<StateDef> states;
    std::vector<TransitionDef> transitions;
    int default_state = 0;
    int find(const std::string& state) const;
    bool uses_trigger(const std::string& trigger) const;
};

// The controller at a resource path, read and checked on first use and shared afterwards. A missing or
// broken file throws ContentFileError naming the file, the line and column, the place and the expectation.
std::shared_ptr<const ControllerDef> load(const std::string& resource_path);
// The next load of `file` reads it again (a live reload of content that was checked first).
void forget_cached(const std::filesystem::path& file);
// Reads one file (no cache).
std::shared_ptr<const ControllerDef> read_file(const std::filesystem::path& file);
// The same from text already read; `file` names it in messages.
std::shared_ptr<const ControllerDef> read_text(const std::string& text, const std::filesystem::path& file);
// Reads every controller file under the content folder (JSON files with a "states" key); throws on the
// first broken one, so a run can refuse to start.
void check_all();

// Samples one track at `time` seconds.
std::array<float, 4> sample(const Track& track, float time);
const std::string& sample_picture(const Track& track, float time);

} // namespace by::anim
