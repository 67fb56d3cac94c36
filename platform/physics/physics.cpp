/*
 * Hooks one physics world into the engine and takes it out again. install() keeps the world and
 * its overlay handle in a function-local static, and uninstall() reads that same static to undo
 * the hooks. While installed, a press is matched against live colliders first, and the sprite
 * provider answers for objects that have no collider. The type registration stands apart from this
 * and touches no world.
 */
#include "platform/physics/physics.h"

#include "platform/physics/liquid_draw.h"

#include "platform/core/registry.h"
#include "platform/input/input.h"
#include "platform/render/render.h"

#include <memory>

namespace by::physics {
namespace {

struct Installed {
    std::unique_ptr<World> world;
    int overlay = 0;
};
Installed& installed() {
    static Installed i;
    return i;
}

// Returns the first live collider. An inactive liquid particle gives null whatever its colliders
// say.
const Collider* pressable_collider(const SceneObject& o) {
    if (auto* p = o.get<LiquidParticle>(); p && !p->is_active) return nullptr;
    for (auto* c : o.get_all<Collider>())
        if (c->is_live()) return c;
    return nullptr;
}

int draw_order(const SceneObject& o) {
    for (auto* s : o.get_all<render::Sprite>())
        if (s->enabled()) return s->order;
    return 0;
}

// Presses go to colliders; an object with no collider keeps its sprite's rectangle.
input::PressProvider collider_presses() {
    input::PressProvider sprites = input::sprite_press_provider();
    input::PressProvider p;
    p.find = [sprites](const render::Camera& cam, Vec2 world, std::vector<input::PressCandidate>& out) {
        engine().visit_all([&](SceneObject& o) {
            if (!o.active_in_scene() || !pressable_collider(o) || !cam.draws_layer(render::layer_of(o)))
                return;
            if (auto* lp = o.get<LiquidParticle>(); lp && !lp->is_active) return;
            for (auto* c : o.get_all<Collider>())
                if (c->is_live() && c->contains(world)) {
                    out.push_back({&o, draw_order(o), o.position().z});
                    // Leaves the lambda for this object, so overlapping colliders on it yield one
                    // candidate, not several.
                    return;
                }
        });
        std::vector<input::PressCandidate> by_sprite;
        sprites.find(cam, world, by_sprite);
        // Tests for having a collider, not a live one: an object whose colliders are off does not
        // fall back to its sprite.
        for (auto& c : by_sprite)
            if (!c.object->get<Collider>()) out.push_back(c);
    };
    p.aim = [sprites](const SceneObject& o) -> std::optional<Vec2> {
        if (const Collider* c = pressable_collider(o)) return c->world_center();
        if (o.get<Collider>()) return std::nullopt;
        return sprites.aim(o);
    };
    return p;
}

} // namespace

void register_types() {
    EnumNames::add<BodyType>({{"dynamic", BodyType::dynamic},
                              {"kinematic", BodyType::kinematic},
                              {"static", BodyType::static_body}});
    auto& r = Registry::get();
    r.add<Body>("Body");
    r.add<BoxCollider>("BoxCollider");
    r.add<CircleCollider>("CircleCollider");
    r.add<PolygonCollider>("PolygonCollider");
    r.add<EdgeCollider>("EdgeCollider");
    r.add<LiquidSpawner>("LiquidSpawner");
    r.add<LiquidParticle>("LiquidParticle");
    r.add<PhysicsSettings>("PhysicsSettings");
}

World& install(Engine& engine, WorldSettings settings) {
    // Must come first: replacing the unique_ptr destroys the old world, to which the engine would
    // still hold a raw pointer.
    uninstall(engine);
    Installed& i = installed();
    i.world = std::make_unique<World>(settings);
    engine.add_system(i.world.get());
    i.overlay = render::add_camera_overlay(draw_liquid);
    input::set_press_provider(collider_presses());
    // Objects already in the scene enter the world at the first step.
    for (const Scene* scene : {&engine.kept_alive_scene(), &engine.active_scene()})
        for (auto& root : scene->roots())
            i.world->structure_changed(*root);
    return *i.world;
}

void uninstall(Engine& engine) {
    Installed& i = installed();
    // With nothing installed this is a no-op, which install() relies on for its first call.
    if (!i.world) return;
    // Unhook before the reset below, while the pointer handed to the engine is still valid.
    engine.remove_system(i.world.get());
    render::remove_camera_overlay(i.overlay);
    input::set_press_provider({});
    i.world.reset();
}

} // namespace by::physics
