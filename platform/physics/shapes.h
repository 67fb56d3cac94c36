#pragma once
// Colliders into Box2D shapes in their body's frame.
#include "platform/physics/world_impl.h"

#include <memory>
#include <vector>

namespace by::physics {

// What the shapes of `c` on the body of `owner_object` are built from.
ShapeKey shape_key(const Collider& c, const SceneObject* owner_object);
// Whether shape_key(c, owner_object) would still be `key`, without building one: the world asks it of
// every collider at every step.
bool same_shape(const Collider& c, const SceneObject* owner_object, const ShapeKey& key);
// The shapes of `c` in the frame of `owner`'s body (empty for a degenerate collider).
std::vector<std::unique_ptr<b2Shape>> make_shapes(const Collider& c, const Owner& owner);

} // namespace by::physics
