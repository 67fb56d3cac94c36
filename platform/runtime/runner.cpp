/*
 * Takes the program from its arguments to its exit code by way of the store command, the content
 * check or the game. A game run sets the content root, registers component types, checks the
 * content, opens the saved progress, builds the engine and its frontend, and then runs frames
 * until the engine quits, the window closes or a script ends. The headless and the windowed loop
 * share the same frame and after-frame steps and differ in where dt comes from. Failures reported
 * before the first frame give exit code 2. At the end the frontend goes before the engine, and the
 * engine before the store.
 */
#include "platform/runtime/runner.h"

#include "platform/runtime/platform_frontend.h"

#include "platform/runtime/ad_overlay.h"
#include "platform/runtime/allocator.h"
#include "platform/runtime/content_watch.h"
#include "platform/runtime/debug_view.h"
#include "platform/runtime/scenario.h"
#include "platform/runtime/trace_file.h"

#include "platform/anim/controller_file.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/scene_file.h"
#include "platform/core/trace.h"
#include "platform/store/store.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

namespace by::runtime {
namespace {

using Json = trace::Json;

Json vec(Vec3 v) {
    return Json::array({v.x, v.y, v.z});
}

// Each component gets its type and enabled flag first and then adds fields of its own to the same
// JSON object through describe_state, so those two names are taken.
Json dump_objects(const Engine& engine) {
    Json objects = Json::array();
    engine.visit_all([&](SceneObject& o) {
        Json comps = Json::array();
        for (auto& c : o.components()) {
            Json cj = Json::object();
            cj["type"] = c->type_name();
            cj["enabled"] = c->enabled();
            c->describe_state(cj);
            comps.push_back(std::move(cj));
        }
        objects.push_back({{"path", o.path()},
                           {"self", o.active_self()},
                           {"active", o.active_in_scene()},
                           {"pos", vec(o.position())},
                           {"local", vec(o.local_position)},
                           {"rot", o.rotation()},
                           {"scale", vec(o.local_scale)},
                           {"components", std::move(comps)}});
    });
    return objects;
}

// Keeps the type of each value: the integer 5 is written as a number, the string "5" as a string.
// A third type in the variant would need a branch here, as std::get throws when the value is no
// string.
Json dump_store() {
    Json store = Json::object();
    for (auto& e : by::store::current().entries()) {
        if (auto* i = std::get_if<std::int32_t>(&e.value))
            store[e.key] = *i;
        else
            store[e.key] = std::get<std::string>(e.value);
    }
    return store;
}

// Plays a scenario: commands run in order in the frame the script has reached; `wait` and `frames`
// let frames pass.
class ScenarioPlayer {
public:
    // Engine and frontend are held by reference, so the player must not be advanced once either is
    // gone.
    ScenarioPlayer(std::vector<Command> commands, Engine& engine, Frontend& frontend)
        : commands_(std::move(commands)), engine_(engine), frontend_(frontend) {}

    // Runs commands up to the next wait; false when the script is over.
    bool advance() {
        while (next_ < commands_.size()) {
            // The index moves on before the command is handled, so the next call of advance starts
            // after the wait that ended this one.
            const Command& c = commands_[next_++];
            if (c.kind == Command::Kind::wait) {
                seconds_left_ = c.number;
                return true;
            }
            if (c.kind == Command::Kind::frames) {
                frames_left_ = c.count;
                return true;
            }
            execute(c);
            // A quit leaves the rest of the script unplayed.
            if (engine_.has_quit()) return false;
        }
        return false;
    }

    // Whether the current wait is still running after a frame of `dt` seconds.
    bool waiting() const { return frames_left_ > 0 || seconds_left_ > 1e-9; }
    // At a dt of 1/60 a wait of 0.05 seconds lasts three frames, and the 1e-9 in waiting() keeps
    // rounding from adding a fourth. Time overshot is not carried over, since the next wait
    // assigns seconds_left_ afresh.
    void frame_done(double dt) {
        if (frames_left_ > 0)
            --frames_left_;
        else
            seconds_left_ -= dt;
        // The list is taken out before it is run, so a follow-up that queued another would add to
        // the next frame's list and not to the vector being walked.
        auto due = std::move(follow_ups_);
        // A moved-from vector has no promised contents; this makes it empty for certain.
        follow_ups_.clear();
        for (auto& fn : due)
            fn();
    }

private:
    // A command that cannot apply is traced and the script goes on; it does not change the exit
    // code.
    void skip(const std::string& target, const std::string& reason) {
        trace::emit("skip", {{"target", target}, {"reason", reason}});
    }
    void report(const Command& c, const std::optional<std::string>& refusal) {
        if (refusal) skip(c.text, *refusal);
    }
    // A word other than down or up counts as a move.
    static Phase phase_of(const std::string& w) {
        return w == "down" ? Phase::down : w == "up" ? Phase::up : Phase::move;
    }

    // A tap, a wheel step and a key queue their second half only when the first was accepted. The
    // queue runs after the frame, so one frame sees the press and the following one the release. A
    // refusal of the second half is not reported.
    void execute(const Command& c) {
        using K = Command::Kind;
        switch (c.kind) {
        case K::press:
            press(c.words[0]);
            break;
        case K::tap:
            if (auto no = frontend_.pointer(Phase::down, c.x, c.y)) return report(c, no);
            follow_ups_.push_back([this, c] { frontend_.pointer(Phase::up, c.x, c.y); });
            break;
        case K::pointer:
            report(c, frontend_.pointer(phase_of(c.words[0]), c.x, c.y));
            break;
        case K::touch:
            report(c, frontend_.touch(c.id, phase_of(c.words[1]), c.x, c.y));
            break;
        case K::wheel:
            if (auto no = frontend_.wheel(static_cast<float>(c.number))) return report(c, no);
            follow_ups_.push_back([this] { frontend_.wheel(0); });
            break;
        case K::key:
            if (auto no = frontend_.key(c.words[0], true)) return report(c, no);
            follow_ups_.push_back([this, name = c.words[0]] { frontend_.key(name, false); });
            break;
        case K::ads:
            report(c, frontend_.ads(c.words[0] == "fill"));
            break;
        case K::ad:
            report(c, frontend_.ad(c.words[0]));
            break;
        case K::store_set:
            if (c.words[1] == "int")
                by::store::current().set_int(c.words[0], std::stoi(c.words[2]));
            else
                by::store::current().set_string(c.words[0], c.words[2]);
            break;
        case K::store_delete:
            by::store::current().delete_key(c.words[0]);
            break;
        case K::shot:
            // Only a picture that was written is traced as a shot; a failed one becomes a skip.
            if (auto no = frontend_.shot(c.words[0]))
                report(c, no);
            else
                trace::emit("shot", {{"file", c.words[0]}});
            break;
        case K::dump:
            // Objects and store go into one event, so both show the same moment of the run.
            trace::emit("dump", {{"objects", dump_objects(engine_)}, {"store", dump_store()}});
            break;
        case K::background:
        case K::foreground:
            report(c, frontend_.background(c.kind == K::background));
            break;
        case K::quit:
            engine_.quit_now();
            break;
        // advance() handles these two itself and does not pass them on.
        case K::wait:
        case K::frames:
            break;
        }
    }

    void press(const std::string& target) {
        // A leading slash makes the target a path, anything else a name, and each has its own
        // reason when nothing is found.
        SceneObject* o = target.starts_with("/") ? engine_.find_path(target) : engine_.find(target);
        if (!o) {
            skip(target,
                 target.starts_with("/") ? "no object at this path" : "no active object of this name");
            return;
        }
        if (!o->active_in_scene()) {
            skip(target, "inactive");
            return;
        }
        float x = 0, y = 0;
        if (auto no = frontend_.press_point(*o, x, y)) {
            skip(target, *no);
            return;
        }
        // press_point has already refused if an advert covers the screen or the game is away, so
        // this answer is not looked at.
        frontend_.pointer(Phase::down, x, y);
        // The release goes to the point of the press, even if the object has moved or gone in the
        // frame between.
        follow_ups_.push_back([this, x, y] { frontend_.pointer(Phase::up, x, y); });
        trace::emit("press", {{"target", target}});
    }

    std::vector<Command> commands_;
    std::size_t next_ = 0;
    Engine& engine_;
    Frontend& frontend_;
    long long frames_left_ = 0;
    double seconds_left_ = 0;
    // Second halves still owed to the frontend; frame_done runs and drops them.
    std::vector<std::function<void()>> follow_ups_;
};

// Returns the exit code as well as printing, so a caller can end with `return fail(...)`.
int fail(const std::string& message) {
    std::cerr << "boranyelli: " << message << "\n";
    return 2;
}

// --content DIR: authored files from DIR, the generated media from the built content.
void set_content_root(const Options& options) {
    if (options.content_dir.empty()) {
        resources::set_root(resources::find_content_root());
        // Cleared, because here a single root holds both the authored files and the media.
        resources::set_fallback_root({});
        return;
    }
    std::error_code ec;
    // With an error_code a bad path does not throw here; both callers test right afterwards that
    // the root is a folder.
    resources::set_root(std::filesystem::weakly_canonical(options.content_dir, ec));
    resources::set_fallback_root(resources::find_content_root());
}

// A data folder that lives for one run (--chapter without --data-dir leaves the player's own alone).
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp replaces the six X's in the string itself, so it needs a writable buffer. On
        // failure path_ stays empty, which is how the caller learns of it.
        std::string pattern = (std::filesystem::temp_directory_path() / "boranyelli-chapter-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Opens no store, engine or window: the content root and the registered types are all that is
// prepared before the setup's check gives the exit code.
int run_check(const Options& options, const Setup& setup) {
    set_content_root(options);
    std::error_code ec;
    if (!std::filesystem::is_directory(resources::root(), ec))
        return fail("check: content folder not found at " + resources::root().string());
    register_platform_types();
    if (setup.register_types) setup.register_types();
    if (!setup.check) return fail("check: this build has no content check");
    return setup.check();
}

// Searches depth first, the object's own components before its children, and stops at the first
// match. Inactive objects and disabled components count too.
bool holds_component(const SceneObject& o, const std::string& type) {
    for (const auto& c : o.components())
        if (c->type_name() == type) return true;
    for (const auto& child : o.children())
        if (holds_component(*child, type)) return true;
    return false;
}

// The templates the code spawns by name, read as a spawn would read them, where their spawner is used.
void check_required_templates(const std::vector<std::string>& build_list) {
    const auto& required = resources::required_templates();
    // Leaving here spares reading every scene once more when no template is required.
    if (required.empty()) return;
    // The scenes' roots are pooled, since a spawner in any one of them makes its template
    // necessary.
    std::vector<std::unique_ptr<SceneObject>> roots;
    for (const auto& name : build_list)
        for (auto& root : content::read_scene(content::scene_file(name)))
            roots.push_back(std::move(root));
    for (const auto& r : required) {
        const bool used = std::any_of(roots.begin(), roots.end(),
                                      [&](const auto& root) { return holds_component(*root, r.user); });
        if (!used) continue;
        const auto file = resources::resolve(r.resource_path, {".json"});
        if (!file) {
            throw ContentFileError((resources::root() / (r.resource_path + ".json")).string() +
                                   ": missing (the template \"" + r.resource_path + "\" that " + r.user +
                                   " spawns)");
        }
        // Read only to find out whether it can be; the result is dropped.
        content::read_template(*file);
    }
}

// Clashing options, the trace file, the content, the scenario and the start scene are all tested
// before the saved progress is opened, so a run refused for one of them leaves the player's data
// untouched.
int run_game(const Options& options, const Setup& setup) {
    keep_heap_small();
    if (options.chapter && !options.scene.empty())
        return fail("--chapter starts in the game scene: leave out --scene");
    // Declared outside the engine's block, so it is still there while the engine and the store
    // shut down.
    TraceFile trace_file;
    if (!options.trace.empty()) {
        std::string error;
        if (!trace_file.open(options.trace, error)) return fail(error);
    }

    set_content_root(options);
    std::error_code ec;
    if (!std::filesystem::is_directory(resources::root(), ec))
        return fail("content folder not found at " + resources::root().string() +
                    " (build the game first, or set BORANYELLI_CONTENT)");

    register_platform_types();
    if (setup.register_types) setup.register_types();
    std::vector<std::string> build_list;
    std::vector<Command> script;
    try {
        // Reading scenes builds their components, so the types must be registered by now.
        build_list = content::read_build_list();
        content::check_all(build_list);
        check_required_templates(build_list);
        anim::check_all();
        if (!options.script.empty()) script = parse_scenario(options.script, {options.width, options.height});
    } catch (const ContentFileError& e) {
        return fail(e.what());
    } catch (const ScenarioError& e) {
        return fail(e.what());
    }
    std::string first_scene =
        options.scene.empty() ? (build_list.empty() ? "" : build_list[0]) : options.scene;
    // An empty build list gives an empty name, which is not found either and ends in the same
    // refusal.
    if (std::find(build_list.begin(), build_list.end(), first_scene) == build_list.end())
        return fail("--scene: no scene named \"" + first_scene + "\" in content/scenes/build.json");

    // Outlives the engine's block: at a normal end the folder is removed on return, after the
    // store inside it has been closed.
    std::optional<ScratchFolder> scratch;
    if (options.chapter) {
        if (!setup.prepare_chapter) return fail("--chapter: this build cannot start in a chapter");
        // The comma makes the folder first and then tests its path, and neither happens when
        // --data-dir was given.
        if (options.data_dir.empty() && (scratch.emplace(), scratch->path().empty()))
            return fail("--chapter: cannot make a fresh data folder in " +
                        std::filesystem::temp_directory_path().string());
    }
    const auto data_dir = scratch                    ? scratch->path()
                          : options.data_dir.empty() ? default_data_dir()
                                                     : options.data_dir;
    try {
        by::store::open(data_dir);
    } catch (const std::exception& e) {
        return fail(std::string("cannot open the saved progress in ") + data_dir.string() + ": " + e.what());
    }
    // Comes after the store is open, so that progress can be prepared in it. The scene returned
    // replaces the one chosen above.
    if (options.chapter) first_scene = setup.prepare_chapter(options.chapter);
    // True until the first frame is over, and again after each reload of a --chapter run.
    bool enter_chapter = options.chapter > 0;
    std::unique_ptr<ContentWatch> watch;

    // Headless runs never read the clock: without --seed they use a fixed seed.
    random().seed(
        options.seed_given || options.headless
            ? options.seed
            : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));

    int code = 0;
    {
        // This block ends the engine before the store is closed below, so code that runs as the
        // engine goes can still reach the store.
        Engine engine;
        engine.set_build_list(build_list);
        std::unique_ptr<Frontend> frontend;
        try {
            frontend = make_platform_frontend(engine, options);
        } catch (const std::exception& e) {
            return fail(std::string("the window cannot open: ") + e.what() + " (run with --headless)");
        }
        if (options.watch) watch = std::make_unique<ContentWatch>(resources::root());
        auto debug_view = std::make_unique<DebugView>(engine, options.debug_view);
        auto after_frame = [&](double dt) {
            // The Play button's work, once the game scene has run a frame and shows its main menu.
            if (enter_chapter && setup.enter_chapter) setup.enter_chapter();
            // Cleared before the watch is polled, because a reload below may set it again for the
            // next frame.
            enter_chapter = false;
            // A reload under an advert would leave its close to a scene that is gone: it waits.
            if (watch && !AdOverlay::covering() && watch->poll(dt)) {
                engine.reload_scene();
                // The reloaded scene starts afresh, so the chapter has to be entered again once it
                // has run a frame.
                enter_chapter = options.chapter > 0;
            }
        };
        ScenarioPlayer player(std::move(script), engine, *frontend);
        try {
            engine.start_in_scene(first_scene);
        } catch (const ContentFileError& e) {
            return fail(e.what());
        }

        std::ofstream frame_times;
        if (!options.frame_times.empty()) {
            frame_times.open(options.frame_times);
            if (!frame_times) return fail("--frame-times: cannot write " + options.frame_times.string());
        }
        // Only measured when asked for: a headless run otherwise never reads the clock.
        auto timed_frame = [&](double dt) {
            if (!frame_times.is_open()) return engine.frame(dt);
            const auto begin = std::chrono::steady_clock::now();
            engine.frame(dt);
            frame_times
                << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count()
                << '\n';
        };
        if (options.headless) {
            // The outer loop runs commands up to a wait, the inner one the frames of that wait.
            // Commands after the last wait get no frame: a final tap is seen whole only when two
            // frames follow it, one for the press and one for the release. Without a script no
            // frame runs at all.
            while (player.advance() && !engine.has_quit()) {
                while (player.waiting() && !engine.has_quit()) {
                    // Watching, a headless run keeps to the clock so that edits land in its frames.
                    const auto due =
                        std::chrono::steady_clock::now() + std::chrono::duration<double>(options.dt);
                    timed_frame(options.dt);
                    after_frame(options.dt);
                    player.frame_done(options.dt);
                    if (watch) std::this_thread::sleep_until(due);
                }
            }
        } else {
            using clock = std::chrono::steady_clock;
            auto last = clock::now();
            auto pages_returned = last;
            // Commands ahead of the first wait run here, before the first frame. With no script
            // this is false and the player is left alone from then on.
            bool scripted = player.advance();
            while (!engine.has_quit()) {
                if (frontend->pump_window()) break;
                const auto now = clock::now();
                // The cap keeps a stall from becoming one huge step: after 2 seconds of standstill
                // the game moves on by 0.1. Scripted waits count the same capped time.
                const double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
                last = now;
                timed_frame(dt);
                after_frame(dt);
                if (scripted) {
                    player.frame_done(dt);
                    if (!player.waiting()) scripted = player.advance();
                    // When the script runs out after a wait, the windowed run ends with it; a run
                    // without a script goes on until the window closes or the game quits.
                    if (!scripted && !options.script.empty()) break;
                }
                // About one frame at 60 a second, counted from the start of this one, so its own
                // work comes off the wait and a frame that took longer does not wait.
                const auto due = now + std::chrono::microseconds(16667);
                // In the wait after a quick frame, every few seconds.
                if (const auto done = clock::now(); done - pages_returned > std::chrono::seconds(2) &&
                                                    due - done > std::chrono::milliseconds(10)) {
                    // A frame that took 5 ms leaves about 11.7 ms and qualifies; one of 8 ms
                    // leaves about 8.7 ms and does not.
                    return_free_pages();
                    pages_returned = done;
                }
                std::this_thread::sleep_until(due);
            }
        }
        // A closed window or a finished script leaves the loop without a quit, so it is done here,
        // while the frontend and the store are still in place.
        if (!engine.has_quit()) engine.quit_now();
        // The debug view and the frontend's systems refer to the engine, so they are released by
        // hand while it is alive, the view before the frontend it was made after.
        watch.reset();
        debug_view.reset();
        frontend.reset();
    }
    by::store::close();
    return code;
}

} // namespace

int run(int argc, char** argv, const Setup& setup) {
    ParseResult parsed = parse_options(argc, argv);
    // parse_options has already printed the help or the error, so only the code is left to pass
    // on.
    if (!parsed.options) return parsed.exit_code;
    const Options& options = *parsed.options;
    // The store command needs no content, so it is served before any content folder is looked for.
    if (options.store_command) {
        const auto dir = options.data_dir.empty() ? default_data_dir() : options.data_dir;
        return by::store::run_command(options.store_args, dir, std::cout, std::cerr);
    }
    if (options.check_command) return run_check(options, setup);
    return run_game(options, setup);
}

} // namespace by::runtime
