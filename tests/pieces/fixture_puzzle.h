#pragma once
// A fixture puzzle shown in the real game scene: the puzzle area opens as for a puzzle chapter, then
// the fixture's root (authored inactive) takes the place of the puzzle shown, as a new attempt.
#include "puzzle_world.h"

#include <functional>
#include <string>

namespace by::test {

struct Fixture {
    PuzzleArea area; // boran and yelli are the fixture's own
    SceneObject* root = nullptr;
    std::string path; // of the root, for taps: path + "/Child"

    SceneObject& at(const std::string& child) const;
    template <class T> T& get(const std::string& child) const { return *at(child).get<T>(); }
};

// `tweak` changes the fixture before it is shown (a name, a flag), as an author would.
Fixture show_fixture(World& w, const std::string& name, const std::function<void(SceneObject&)>& tweak = {});
// Spawn events of objects named `name` + "(Clone)".
int spawned(const World& w, const std::string& name);
// Stored outcome counters in one line: "GeneralLevel/Pin_Level".
std::string advances();

} // namespace by::test
