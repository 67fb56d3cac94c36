/*
 * Gives the physics tests a log of contact hooks and an engine with physics installed. The
 * constructor registers the component types before it installs the world, and the tests then build
 * objects through make and advance them with steps. Each frame runs the hooks, which end in note.
 */
#include "physics_fixture.h"

#include "platform/core/registry.h"
#include "platform/core/resources.h"

namespace by::test {

int ContactLog::count(const std::string& hook) const {
    int n = 0;
    // The added space makes the whole hook name match, and only at the start, so object names
    // don't count.
    for (auto& e : events)
        if (e.rfind(hook + " ", 0) == 0) ++n;
    return n;
}

void ContactLog::note(const std::string& hook, const Contact& c) {
    last = c;
    events.push_back(hook + " " + (c.other ? c.other->name : std::string("?")) + " @" +
                     std::to_string(engine().time.frame));
    // Runs after the event is stored, so a count taken inside react includes the current hook.
    if (react) react(hook, c);
}

PhysicsWorld::PhysicsWorld() {
    physics::register_types();
    Registry::get().add<ContactLog>("ContactLog");
    resources::set_root(BY_PHYSICS_FIXTURES);
    world = &physics::install(w.engine);
}

PhysicsWorld::~PhysicsWorld() {
    // The engine is a member, so it still exists here and is destroyed after this body.
    physics::uninstall(w.engine);
}

void PhysicsWorld::steps(int n) {
    for (int i = 0; i < n; ++i)
        w.engine.frame(0.02);
}

SceneObject* PhysicsWorld::make(const std::string& name, Vec3 position, SceneObject* parent) {
    SceneObject* o = w.engine.create_object(name, parent);
    o->set_position(position);
    return o;
}

SceneObject* PhysicsWorld::ground(Vec3 position, Vec2 size, SceneObject* parent) {
    SceneObject* o = make("Ground", position, parent);
    o->add<physics::BoxCollider>()->size = size;
    return o;
}

SceneObject* PhysicsWorld::ball(const std::string& name, Vec3 position, float radius) {
    SceneObject* o = make(name, position);
    o->add<physics::Body>();
    o->add<physics::CircleCollider>()->radius = radius;
    return o;
}

SceneObject* PhysicsWorld::crate(const std::string& name, Vec3 position, Vec2 size) {
    SceneObject* o = make(name, position);
    o->add<physics::Body>();
    o->add<physics::BoxCollider>()->size = size;
    return o;
}

} // namespace by::test
