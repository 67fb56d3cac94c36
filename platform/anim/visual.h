#pragma once
// How animation reaches what draws an object (its colour and its picture) without depending on the
// drawing modules: each drawing component type registers a binding, and the first registered type found
// on an object is the one animated.
#include "platform/core/component.h"
#include "platform/core/value_types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace by::anim {

struct Visual {
    std::function<Component*(SceneObject&)> find;
    std::function<Color(Component&)> color;
    std::function<void(Component&, Color)> set_color;
    std::function<void(Component&, const std::string&)> set_picture;
    std::function<void(Component&, float degrees)> set_turn; // null: the picture cannot turn on its own
};

void add_visual(Visual visual);

// A component type with a colour field and a way to show a picture by resource path.
template <class T>
void add_visual(Color T::*color, std::function<void(T&, const std::string&)> set_picture,
                std::function<void(T&, float)> set_turn = {}) {
    Visual v{[](SceneObject& o) -> Component* { return o.get<T>(); },
             [color](Component& c) { return static_cast<T&>(c).*color; },
             [color](Component& c, Color value) { static_cast<T&>(c).*color = value; },
             [set_picture](Component& c, const std::string& p) { set_picture(static_cast<T&>(c), p); },
             {}};
    if (set_turn)
        v.set_turn = [set_turn](Component& c, float degrees) { set_turn(static_cast<T&>(c), degrees); };
    add_visual(std::move(v));
}

// The drawing component of `object` and its binding, or {nullptr, nullptr}.
std::pair<Component*, const Visual*> find_visual(SceneObject& object);

} // namespace by::anim
