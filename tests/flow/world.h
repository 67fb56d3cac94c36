#pragma once
// A game world for tests: the engine with the modules the game's scenes use, the real content (or a
// fixture folder), a fresh store in a folder of its own, and the trace caught as JSON events.
#include "platform/core/engine.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace by::test {

using Event = nlohmann::json;

class World {
public:
    // `content`: the content folder; the real game's by default.
    explicit World(const std::filesystem::path& content = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Engine& engine() { return *engine_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }

    void start(const std::string& scene);
    void frames(int n);
    // Frames of 1/60 s until `seconds` have passed.
    void seconds(double s);
    // Runs frames until `done` holds, at most `limit` seconds; false when it never did.
    bool run_until(const std::function<bool()>& done, double limit);
    // Ends the run as the application does (quit hooks, then teardown), with the store still open.
    void quit();

    SceneObject& at(const std::string& path);
    // Events of kind `ev` (all when empty) caught so far; clear() forgets them.
    std::vector<Event> events(const std::string& ev = {}) const;
    const std::vector<Event>& all_events() const { return events_; }
    void clear() { events_.clear(); }
    // Seconds of game time at the first event of kind `ev` matching `fields`; -1 when none.
    double time_of(const std::string& ev, const Event& fields) const;
    bool has(const std::string& ev, const Event& fields) const { return time_of(ev, fields) >= 0; }

    static constexpr double dt = 1.0 / 60.0;

private:
    struct Systems;
    std::filesystem::path data_dir_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Systems> systems_;
    std::vector<Event> events_;
};

// A tap as a player makes it: pointer down over the object at `path` in one frame, up in the next. A
// tap that cannot reach the object is a test failure.
void tap(World& w, const std::string& path);

// Every component type of the engine's modules and of the game, registered once.
void register_all();

} // namespace by::test
