#pragma once
// Colliders: the shapes of a body (or of a static object). Several may sit on one object and on its
// children; each has an offset in its object's frame and scales with the object.
#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <cstdint>
#include <vector>

namespace by::physics {

class Collider : public Component {
public:
    Vec2 offset;             // in the object's frame, before its scale
    bool is_trigger = false; // reports overlaps (trigger enter to both sides) and pushes nothing
    float friction = 0.4f;
    float bounce = 0; // restitution, 0..1
    // Collision filtering: two colliders collide when each one's category is in the other's mask.
    std::uint16_t category = 0x0001;
    std::uint16_t mask = 0xFFFF;

    void set_trigger(bool on) { is_trigger = on; }
    // The collider's centre in the world (where a press aims).
    Vec2 world_center() const;
    // Whether the world point lies inside the shape (edges have no inside).
    virtual bool contains(Vec2 world_point) const = 0;
    // The centre in the object's frame.
    virtual Vec2 local_center() const { return offset; }

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    void describe_state(nlohmann::ordered_json& out) const override;

protected:
    template <class T> static void describe_common(Describer<T>& d) {
        d.field("offset", static_cast<Vec2 T::*>(&Collider::offset))
            .field("is_trigger", static_cast<bool T::*>(&Collider::is_trigger))
            .field("friction", static_cast<float T::*>(&Collider::friction))
            .field("bounce", static_cast<float T::*>(&Collider::bounce))
            .field("category", static_cast<std::uint16_t T::*>(&Collider::category))
            .field("mask", static_cast<std::uint16_t T::*>(&Collider::mask));
    }
    Vec2 to_local(Vec2 world_point) const;
};

class BoxCollider : public Collider {
public:
    Vec2 size{1, 1};
    bool contains(Vec2 world_point) const override;
    static void describe(Describer<BoxCollider>& d);
};

class CircleCollider : public Collider {
public:
    float radius = 0.5f;
    bool contains(Vec2 world_point) const override;
    static void describe(Describer<CircleCollider>& d);
};

// A closed polygon, convex or not (split into triangles when it is not convex or has more than 8 points).
class PolygonCollider : public Collider {
public:
    std::vector<Vec2> points;
    bool contains(Vec2 world_point) const override;
    Vec2 local_center() const override;
    static void describe(Describer<PolygonCollider>& d);
};

// A chain of segments for ground and walls, solid from either side; `loop` closes it.
class EdgeCollider : public Collider {
public:
    std::vector<Vec2> points;
    bool loop = false;
    bool contains(Vec2) const override { return false; }
    Vec2 local_center() const override;
    static void describe(Describer<EdgeCollider>& d);
};

} // namespace by::physics
