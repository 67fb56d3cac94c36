/*
 * Loads scene and template files and holds their objects to a set of authoring rules, each breach
 * becoming one line of text. check_content gathers the files, check_file reads one into object
 * trees, and check_tree walks those trees twice: the first pass collects the puzzle roots, the
 * second runs the checks that need the finished set. The checks of one file share a Checker, which
 * holds the file name and the growing list. Most breaches do not stop the work; a check returns
 * early where its later steps would have nothing to stand on.
 */
#include "game/author/content_check.h"

#include "game/puzzle/Arrow_Mover.h"
#include "game/puzzle/Boran_Pin.h"
#include "game/puzzle/Bucket.h"
#include "game/puzzle/Cannon_Controller.h"
#include "game/puzzle/Enemy.h"
#include "game/puzzle/Finish_Trigger.h"
#include "game/puzzle/Knife.h"
#include "game/puzzle/Missile.h"
#include "game/puzzle/Object_Mover.h"
#include "game/puzzle/PEDestoryTimed.h"
#include "game/puzzle/Pin_Controller.h"
#include "game/puzzle/Pin_Level_Manager.h"
#include "game/puzzle/PipeHandler.h"
#include "game/puzzle/PipeManager.h"
#include "game/puzzle/Pull_Controller.h"
#include "game/puzzle/Rise_Above.h"
#include "game/puzzle/RockHandler.h"
#include "game/puzzle/Swapper.h"
#include "game/puzzle/Yelli_Pin.h"

#include "platform/core/resources.h"
#include "platform/core/scene_file.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

namespace by::author {
namespace {

namespace fs = std::filesystem;

// Lives for one file. The checks append to findings in the order they run, and check_file hands
// the list back.
struct Checker {
    std::string file;
    std::vector<std::string> findings;

    void refuse(const SceneObject& o, const std::string& rule) {
        findings.push_back(file + ": " + o.path() + ": " + rule);
    }
};

// Visits an object before its children. There is no way to stop early, so a callback that has its
// answer keeps a flag and does nothing on the remaining objects.
void walk(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
    fn(o);
    for (const auto& child : o.children())
        walk(*child, fn);
}

// Asks nothing about active state, so a character under an inactive object counts too.
bool holds_character(SceneObject& root) {
    bool found = false;
    walk(root,
         [&](SceneObject& o) { found = found || o.get<game::Boran_Pin>() || o.get<game::Yelli_Pin>(); });
    return found;
}

// The climb starts at the object itself, so a root counts as inside itself. With no roots the
// answer is false.
bool inside(const SceneObject& o, const std::set<const SceneObject*>& roots) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (roots.count(p)) return true;
    return false;
}

// Gives null for an empty or unresolved resource name. The caller owns the tree and must keep it
// for as long as it uses pointers into it.
std::unique_ptr<SceneObject> read_effect(const Template& t) {
    if (t.resource.empty()) return nullptr;
    auto file = resources::resolve(t.resource, {".json"});
    if (!file) return nullptr;
    return content::read_template(*file);
}

void check_effect(Checker& c, const SceneObject& owner, const std::string& field, const Template& t) {
    // An effect is optional: an empty field passes, while a name that leads nowhere is refused
    // below.
    if (t.empty()) return;
    const SceneObject* root = t.object.get();
    // Declared outside the branch because root points into this tree until the end of the
    // function.
    std::unique_ptr<SceneObject> read;
    if (!root) {
        read = read_effect(t);
        root = read.get();
    }
    if (!root) {
        c.refuse(owner, field + " names no template (\"" + t.resource + "\")");
        return;
    }
    // The timer is asked of the root, as one on a child would not end the whole effect. A
    // Life_Time of 0 is refused like a missing timer; 0.5 passes.
    const auto* end = root->get<game::PEDestoryTimed>();
    if (!end || end->Life_Time <= 0)
        c.refuse(owner,
                 field + " \"" + (t.resource.empty() ? root->path() : t.resource) +
                     "\" does not end itself: give its root a PEDestoryTimed with a Life_Time above 0");
}

// A missile flies along +x from the spawn point; some wall of the puzzle must stop it.
void check_cannon(Checker& c, SceneObject& root, SceneObject& cannon, const game::Cannon_Controller& cc) {
    if (!cc.Spawn_Point) {
        c.refuse(cannon, "Cannon_Controller has no Spawn_Point");
        return;
    }
    std::unique_ptr<SceneObject> missile = read_effect(cc.Missile);
    // A template object already at hand wins over the one read from the resource name. The
    // unique_ptr above keeps the latter alive while m is in use.
    const SceneObject* m = cc.Missile.object ? cc.Missile.object.get() : missile.get();
    if (!m || !m->get<game::Missile>()) {
        c.refuse(cannon, "Cannon_Controller's Missile is no template with a Missile");
        return;
    }
    // The missile may come from another file, so breaches in its effects are reported on the
    // cannon, which has a path in this one.
    if (auto* mc = m->get<game::Missile>()) {
        check_effect(c, cannon, "Missile's Hit_Particle", mc->Hit_Particle);
        check_effect(c, cannon, "Missile's Bam_Particle", mc->Bam_Particle);
    }
    const Vec3 from = cc.Spawn_Point->position();
    bool stopped = false;
    // Searches the cannon's own puzzle root, so a wall that belongs to another puzzle does not
    // count.
    walk(root, [&](SceneObject& o) {
        if (stopped || o.name != "Wall") return;
        for (auto* collider : o.get_all<physics::Collider>()) {
            // Triggers and disabled colliders do not stop a missile, so a wall made of these alone
            // is refused.
            if (collider->is_trigger || !collider->enabled()) continue;
            // Samples the flight line at the spawn point's height, in steps of 0.02 up to 100
            // units. From x = 2 it looks as far as about x = 102, and a wall 0.5 thick gets about
            // 25 samples.
            for (float d = 0; d <= 100 && !stopped; d += 0.02f)
                stopped = collider->contains({from.x + d, from.y});
        }
    });
    if (!stopped)
        c.refuse(cannon,
                 "a missile fired from " + cc.Spawn_Point->path() +
                     " along +x meets no solid collider of an object named \"Wall\": it would fly for ever");
}

void check_pipe(Checker& c, SceneObject& o, const game::PipeHandler& pipe) {
    const auto& angles = pipe.correctRotation;
    std::ostringstream list;
    for (std::size_t i = 0; i < angles.size(); ++i)
        list << (i ? ", " : "") << angles[i];
    // Built before the tests so that each message can show the whole list as written.
    const std::string shown = "correctRotation [" + list.str() + "]";
    if (angles.empty()) {
        c.refuse(o, shown + " is empty: a piece needs one or two correct angles");
        return;
    }
    // The match is exact: 270 is refused although it points the same way as -90. The first bad
    // angle ends the check, since the half-turn test below means something for valid angles alone.
    for (float a : angles)
        if (a != 0 && a != 90 && a != 180 && a != -90) {
            c.refuse(o, shown + ": " + std::to_string(static_cast<int>(a)) +
                            " is never read; write angles as 0, 90, 180 or -90");
            return;
        }
    // Compares the first two angles; a single angle passes. For 0 and 180 the sum is 0 - 180 + 360
    // = 180, half a turn. For 0 and 90 it is 270, a quarter turn the other way, which is refused.
    if (angles.size() >= 2 && std::fabs(game::PipeHandler::WrapAngle(angles[0] - angles[1] + 360)) != 180)
        c.refuse(o, shown + ": two correct angles must be half a turn apart");
}

// Called once for each puzzle root, because a cannon needs the root to look for its walls.
void check_root_pieces(Checker& c, SceneObject& root) {
    walk(root, [&](SceneObject& o) {
        if (auto* cc = o.get<game::Cannon_Controller>()) check_cannon(c, root, o, *cc);
        if (auto* pipe = o.get<game::PipeHandler>()) check_pipe(c, o, *pipe);
    });
}

// A pin without a collider takes no press; one of another kind only sounds when pressed.
void check_pin(Checker& c, SceneObject& o, const game::Pin_Controller& pin) {
    // The two tests are independent, so one pin can get both findings. The name is compared with
    // its case: "pull" is refused.
    if (o.get_all<physics::Collider>().empty())
        c.refuse(o, "a pin has no collider: presses go through it and it never moves");
    if (pin.Pin_Name != "Pull" && pin.Pin_Name != "Destroy")
        c.refuse(o, "Pin_Name \"" + pin.Pin_Name +
                        "\" is neither \"Pull\" nor \"Destroy\": a press would do nothing");
}

// What each piece stands on: presses and contacts reach only objects with a collider, and a piece that
// moves by physics or meets other static shapes needs a body of its own.
void check_piece_needs(Checker& c, SceneObject& o) {
    // One row of the table below: whether the object has the component, and whether that component
    // also needs a Body. A new kind of piece needs just a new row.
    struct Need {
        const char* type;
        bool present;
        bool body;
    };
    const Need needs[] = {
        {"Boran_Pin", o.get<game::Boran_Pin>() != nullptr, true},
        {"Yelli_Pin", o.get<game::Yelli_Pin>() != nullptr, true},
        {"Enemy", o.get<game::Enemy>() != nullptr, false}, // one that stands still may be a trigger
        {"Missile", o.get<game::Missile>() != nullptr, true},
        {"RockHandler", o.get<game::RockHandler>() != nullptr, true},
        {"Bucket", o.get<game::Bucket>() != nullptr, false},
        {"Knife", o.get<game::Knife>() != nullptr, false},
        {"Finish_Trigger", o.get<game::Finish_Trigger>() != nullptr, false},
        {"Arrow_Mover", o.get<game::Arrow_Mover>() != nullptr, false},
        {"Object_Mover", o.get<game::Object_Mover>() != nullptr, false},
        {"PipeHandler", o.get<game::PipeHandler>() != nullptr, false},
        {"Rise_Above", o.get<game::Rise_Above>() != nullptr, false},
        {"Swapper", o.get<game::Swapper>() != nullptr, false},
    };
    // An object with several of these components is judged once for each, and one row can give two
    // findings: a Boran_Pin with neither collider nor Body gets both.
    for (const Need& n : needs) {
        if (!n.present) continue;
        if (o.get_all<physics::Collider>().empty())
            c.refuse(o, std::string(n.type) + " has no collider: it is never pressed or touched");
        if (n.body && !o.get<physics::Body>())
            c.refuse(o, std::string(n.type) + " has no Body: it neither moves nor meets the other pieces");
    }
    // A PipeManager whose PipesHolder is not set passes; the finding is for a holder that is there
    // but empty.
    if (auto* pipes = o.get<game::PipeManager>();
        pipes && pipes->PipesHolder && pipes->PipesHolder->children().empty())
        c.refuse(o, "PipeManager's PipesHolder has no children: there is no pipe to turn");
}

// The caller keeps ownership of the trees and must hold them until this returns, as the set of
// roots stores plain pointers. For a template, tops must have at least one entry.
void check_tree(Checker& c, const std::vector<SceneObject*>& tops, bool is_template) {
    std::set<const SceneObject*> roots;
    bool has_area = false;
    for (SceneObject* top : tops)
        walk(*top, [&](SceneObject& o) {
            // The assignment in the condition is meant: it notes that the scene has a puzzle area,
            // even when the manager lists no levels.
            if (auto* manager = o.get<game::Pin_Level_Manager>(); manager && (has_area = true))
                for (const auto& r : manager->Pin_Levels)
                    if (r) roots.insert(r.get());
        });
    // The name rule holds where puzzles are played: the scene with the puzzle area, and templates.
    const bool names_matter = is_template || has_area;
    // A template that holds a character is a puzzle by itself, so its top object is a root without
    // any manager naming it.
    if (is_template && holds_character(*tops[0])) roots.insert(tops[0]);
    for (const SceneObject* r : roots)
        if (r->active_self())
            c.refuse(*r,
                     "a puzzle root is authored active: write \"active\": false, so that its sounds, finds "
                     "by name and PipeManager.instance belong to the puzzle shown only");
    for (SceneObject* top : tops)
        walk(*top, [&](SceneObject& o) {
            // Cannons and pipes are checked from their root; the checks after this one look at
            // each object, inside a puzzle or not.
            if (roots.count(&o)) check_root_pieces(c, o);
            if (auto* pin = o.get<game::Pin_Controller>()) check_pin(c, o, *pin);
            check_piece_needs(c, o);
            if (names_matter && (o.name == "Boran" || o.name == "Yelli") && !inside(o, roots))
                c.refuse(o,
                         "an object named \"" + o.name +
                             "\" outside a puzzle root: finds and presses would take it for the character");
            if (auto* holder = o.get<game::Pull_Controller>()) {
                check_effect(c, o, "Destory_Dust", holder->Destory_Dust);
                check_effect(c, o, "Reaction_Smoke", holder->Reaction_Smoke);
                check_effect(c, o, "Hit", holder->Hit);
            }
            // Covers missiles placed in this file, under their own path; check_cannon covers those
            // reached through a cannon's field.
            if (auto* missile = o.get<game::Missile>()) {
                check_effect(c, o, "Hit_Particle", missile->Hit_Particle);
                check_effect(c, o, "Bam_Particle", missile->Bam_Particle);
            }
        });
}

// Parsing is told not to throw. Broken JSON gives a value that is no object, so the answer is
// false and check_file goes on to read the file as a scene.
bool is_template_file(const fs::path& file) {
    std::ifstream in(file);
    const auto j = nlohmann::json::parse(in, nullptr, false);
    return j.is_object() && j.contains("template");
}

} // namespace

std::vector<std::string> check_file(const fs::path& file) {
    Checker c{file.string(), {}};
    try {
        if (is_template_file(file)) {
            // The tree stays owned here while check_tree works on plain pointers into it.
            auto tree = content::read_template(file);
            check_tree(c, {tree.get()}, true);
        } else {
            auto objects = content::read_scene(file);
            std::vector<SceneObject*> tops;
            for (auto& o : objects)
                tops.push_back(o.get());
            check_tree(c, tops, false);
        }
    } catch (const std::exception& e) {
        // Findings made before the exception are kept and its text is added as the last one; the
        // rest of this file goes unchecked.
        c.findings.push_back(e.what());
    }
    return c.findings;
}

// A missing subfolder is skipped without a finding, and a file called build.json is left out at
// any depth.
std::vector<std::string> check_content(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const char* sub : {"scenes", "Templates"})
        if (fs::exists(folder / sub))
            for (const auto& entry : fs::recursive_directory_iterator(folder / sub))
                if (entry.is_regular_file() && entry.path().extension() == ".json" &&
                    entry.path().filename() != "build.json")
                    files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the report come out the same on each
    // run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> findings;
    for (const fs::path& f : files)
        for (std::string& line : check_file(f))
            findings.push_back(std::move(line));
    return findings;
}

} // namespace by::author
