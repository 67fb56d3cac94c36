/*
 * Readies what the animation tests share: setup registers the component types once per process,
 * and on each call points resources at the fixtures and empties the list that the trace writer
 * fills, so it has to run before a world makes objects with controllers.
 */
#include "anim_test_util.h"

#include "platform/anim/visual.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/trace.h"

namespace by::test {

std::vector<nlohmann::json>& trace_lines() {
    static std::vector<nlohmann::json> lines;
    return lines;
}

void setup() {
    static bool registered = false;
    if (!registered) {
        anim::register_types();
        Registry::get().add<Gun>("Gun");
        Registry::get().add<Swatch>("Swatch");
        anim::add_visual<Swatch>(&Swatch::color, [](Swatch& s, const std::string& p) {
            s.picture = p;
            ++s.picture_changes;
        });
        registered = true;
    }
    resources::set_root(std::string(BY_FIXTURES) + "/anim");
    // Lines of an earlier test must not count in the next one.
    trace_lines().clear();
    trace::set_writer([](const std::string& line) { trace_lines().push_back(nlohmann::json::parse(line)); });
}

anim::AnimationController* AnimWorld::make(const std::string& name, const std::string& controller) {
    SceneObject* o = engine.create_object(name);
    o->add<Gun>();
    o->add<Swatch>();
    auto* a = o->add<anim::AnimationController>();
    a->set_controller(controller);
    return a;
}

} // namespace by::test
