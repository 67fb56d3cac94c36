/*
 * Builds a complete game run for one test and takes it down again. The constructor puts
 * process-wide state (content root, store, random seed, input, adverts, settings, stage index) to
 * known values, then creates the engine and its frame systems. Tests step it by fixed frames of
 * 1/60 s, while the trace writer collects each line as a JSON event for the query methods. Since
 * that state and the writer are shared by the process, one World should live at a time.
 */
#include "world.h"

#include "game/ads/AdsManager.h"
#include "game/audio/GameAssets.h"
#include "game/flow/register.h"
#include "game/screens/app_settings.h"
#include "game/video/GameManagerSingleton.h"

#include "platform/core/random.h"
#include "platform/core/resources.h"
#include "platform/core/scene_file.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "platform/runtime/frame_systems.h"
#include "platform/runtime/platform_frontend.h"
#include "platform/sdk/ads.h"
#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <unistd.h>

namespace by::test {

// The game's own frame, without adverts and drawing.
struct World::Systems {
    explicit Systems(Engine& e) : frame(e, {}) {}
    runtime::FrameSystems frame;
};

void register_all() {
    // Registration is per process, while a test binary makes many worlds.
    static bool done = false;
    if (done) return;
    done = true;
    runtime::register_platform_types();
    game::register_types();
}

World::World(const std::filesystem::path& content) {
    // Together with the process id, the counter gives each world its own store folder.
    static std::atomic<int> counter{0};
    register_all();
    resources::set_root(content.empty() ? std::filesystem::path(BY_CONTENT) : content);
    data_dir_ = std::filesystem::temp_directory_path() /
                ("by-flow-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(data_dir_);
    by::store::open(data_dir_);
    random().seed(1);
    input::reset();
    sdk::ads::reset();
    app::reset_settings();
    game::GameManagerSingleton::StageIndex = 2;
    // Set before the engine exists, so events from its creation are caught too.
    trace::set_writer([this](const std::string& line) { events_.push_back(nlohmann::json::parse(line)); });
    engine_ = std::make_unique<Engine>();
    systems_ = std::make_unique<Systems>(*engine_);
    engine_->set_build_list(content::read_build_list());
}

World::~World() {
    // The systems hold a reference to the engine and go first. The writer captures this world and
    // stays until the engine is gone, so teardown events still have somewhere to go.
    systems_.reset();
    engine_.reset();
    trace::set_writer({});
    by::store::close();
    std::error_code ec;
    // The error code form does not throw, which a destructor must not do.
    std::filesystem::remove_all(data_dir_, ec);
}

void World::start(const std::string& scene) {
    engine_->start_in_scene(scene);
}

void World::frames(int n) {
    for (int i = 0; i < n && !engine_->has_quit(); ++i)
        engine_->frame(dt);
}

void World::seconds(double s) {
    // Adding 0.5 rounds to the nearest frame, so a quotient of 89.999 still gives 90 frames and
    // not 89.
    frames(static_cast<int>(s / dt + 0.5));
}

bool World::run_until(const std::function<bool()>& done, double limit) {
    // The condition is tested before each frame, so one that already holds costs no frame. The
    // last return looks once more after the final frame.
    for (double t = 0; t <= limit; t += dt) {
        if (done()) return true;
        engine_->frame(dt);
    }
    return done();
}

void World::quit() {
    engine_->quit_now();
}

SceneObject& World::at(const std::string& path) {
    SceneObject* o = engine_->find_path(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
}

std::vector<Event> World::events(const std::string& ev) const {
    std::vector<Event> out;
    for (auto& e : events_)
        if (ev.empty() || e["ev"] == ev) out.push_back(e);
    return out;
}

double World::time_of(const std::string& ev, const Event& fields) const {
    for (auto& e : events_) {
        if (e["ev"] != ev) continue;
        bool match = true;
        // Only the given fields are compared, and extra ones in the event are ignored. The key is
        // looked for first, because reading a missing key of a const JSON object is not allowed.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (!e.contains(it.key()) || e[it.key()] != it.value()) match = false;
        if (match) return e["t"].get<double>();
    }
    return -1;
}

void tap(World& w, const std::string& path) {
    const input::PressCheck check = input::check_press(w.at(path));
    // A failed assertion leaves only this function; the calling test goes on without the tap.
    ASSERT_TRUE(check.reachable) << path << ": " << check.reason;
    input::pointer_down(check.point.x, check.point.y);
    w.frames(1);
    input::pointer_up(check.point.x, check.point.y);
    w.frames(1);
}

} // namespace by::test
