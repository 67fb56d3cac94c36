/*
 * Puts a puzzle template into the running game scene and reads back what came of it. The puzzles
 * already in the area are hidden, the template is spawned beside them while inactive, and only
 * then is it adjusted, registered with the manager and activated as a new attempt. Recorded events
 * are cleared just before activation, so later counts start with the fixture itself.
 */
#include "fixture_puzzle.h"

#include "game/puzzle/Attempt.h"
#include "game/puzzle/Pin_Level_Manager.h"

#include "platform/core/scene_file.h"
#include "platform/store/store.h"

#include <stdexcept>

namespace by::test {

SceneObject& Fixture::at(const std::string& child) const {
    SceneObject* o = root->find_child(child);
    if (!o) throw std::runtime_error("no " + child + " in " + path);
    return *o;
}

Fixture show_fixture(World& w, const std::string& name, const std::function<void(SceneObject&)>& tweak) {
    open_puzzle(w, 0);
    auto* manager = w.engine().find_component<game::Pin_Level_Manager>();
    if (!manager) throw std::runtime_error("no puzzle area");
    for (const Handle<SceneObject>& r : manager->Pin_Levels)
        if (r) r->set_active(false);
    const auto tree = content::read_template(std::string(BY_PIECE_FIXTURES) + "/" + name + ".json");
    Fixture f;
    f.root = w.engine().spawn(*tree, &manager->object());
    if (!f.root) throw std::runtime_error("fixture " + name + " did not spawn");
    f.root->name = name;
    // A root that came up active would already be shown before `tweak` could change it.
    if (f.root->active_self()) throw std::runtime_error("fixture " + name + " is not authored inactive");
    if (tweak) tweak(*f.root);
    manager->Pin_Levels.emplace_back(f.root);
    w.clear();
    f.root->set_active(true);
    game::attempt::begin();
    w.frames(1);
    f.path = f.root->path();
    // The area's characters are then replaced by the fixture's own, where it has them.
    f.area = pieces(w);
    if (SceneObject* b = f.root->find_child("Boran")) f.area.boran = b->get<game::Boran_Pin>();
    if (SceneObject* y = f.root->find_child("Yelli")) f.area.yelli = y->get<game::Yelli_Pin>();
    return f;
}

int spawned(const World& w, const std::string& name) {
    int n = 0;
    // The leading slash makes the whole name match: "/Hit(Clone)" does not count an object called
    // "BigHit(Clone)".
    const std::string suffix = "/" + name + "(Clone)";
    for (const Event& e : w.events("spawn"))
        n += e["path"].get<std::string>().ends_with(suffix) ? 1 : 0;
    return n;
}

std::string advances() {
    auto& store = by::store::current();
    return std::to_string(store.get_int("GeneralLevel")) + "/" + std::to_string(store.get_int("Pin_Level"));
}

} // namespace by::test
