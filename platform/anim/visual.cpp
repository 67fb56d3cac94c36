/*
 * Keeps the drawing bindings in registration order; when an object has two bound components, the
 * one whose type was registered first is animated.
 */
#include "platform/anim/visual.h"

namespace by::anim {
namespace {
std::vector<Visual>& visuals() {
    static std::vector<Visual> list;
    return list;
}
} // namespace

void add_visual(Visual visual) {
    visuals().push_back(std::move(visual));
}

std::pair<Component*, const Visual*> find_visual(SceneObject& object) {
    for (const Visual& v : visuals())
        if (Component* c = v.find(object)) return {c, &v};
    return {nullptr, nullptr};
}

} // namespace by::anim
