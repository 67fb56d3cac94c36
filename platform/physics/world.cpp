/*
 * Keeps Box2D bodies and fixtures in step with scene objects and carries the resulting motion
 * back. Changes to the scene are queued as dirty objects; sync() turns them into owners (one Box2D
 * body each) and shapes (one collider's fixtures), then compares what exists with its components.
 * A step runs sync(), the Box2D step, the settling of held pairs and the write-back, in that
 * order; contact hooks run later, in deliver_contacts(). Owners and shapes are known by number,
 * and fixtures carry their shape's number, so a contact can be traced to its pair.
 */
#include "platform/physics/world.h"

#include "platform/physics/shapes.h"
#include "platform/physics/world_impl.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace by::physics {
namespace {

// Not owning. The constructor sets it, so the newest world is the current one.
World* the_world = nullptr;

// Static bodies leave the switch and share the final return with values outside the enum.
b2BodyType b2_type(BodyType t) {
    switch (t) {
    case BodyType::dynamic:
        return b2_dynamicBody;
    case BodyType::kinematic:
        return b2_kinematicBody;
    case BodyType::static_body:
        break;
    }
    return b2_staticBody;
}

// The first live Body wins; further ones on the same object have no effect on its motion.
Body* live_body(const SceneObject& o) {
    for (auto& c : o.components())
        if (auto* b = dynamic_cast<Body*>(c.get()); b && b->is_live()) return b;
    return nullptr;
}

// Inside the world: active in the scene and not a particle taken out of the liquid.
bool in_world(const SceneObject& o) {
    if (!o.active_in_scene()) return false;
    if (auto* p = o.get<LiquidParticle>()) return p->is_active && p->enabled();
    return true;
}

// Parent before children. It indexes and rereads the size on each turn, so a child list that grows
// while fn runs leaves no stale iterator.
void walk(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
    fn(o);
    for (std::size_t i = 0; i < o.children().size(); ++i)
        walk(*o.children()[i], fn);
}

} // namespace

World* current_world() {
    return the_world;
}

World::Impl::Impl(World& w, const WorldSettings& s) : owner_world(w), world(to_box(s.gravity)) {
    world.SetContactListener(this);
    world.SetAllowSleeping(s.allow_sleeping);
    allow_sleeping = s.allow_sleeping;
}

World::World(WorldSettings settings) : settings_(settings), impl_(std::make_unique<Impl>(*this, settings)) {
    the_world = this;
}

World::~World() {
    impl_->world.SetContactListener(nullptr);
    // A newer world may have taken the pointer already, and must keep it.
    if (the_world == this) the_world = nullptr;
}

void World::set_gravity(Vec2 g) {
    settings_.gravity = g;
    impl_->world.SetGravity(to_box(g));
}

void World::set_iterations(int velocity, int position) {
    // At least one iteration of each kind: 0 or -3 is stored as 1.
    settings_.velocity_iterations = std::max(1, velocity);
    settings_.position_iterations = std::max(1, position);
}

void World::set_allow_sleeping(bool on) {
    if (on == settings_.allow_sleeping) return;
    settings_.allow_sleeping = on;
    impl_->allow_sleeping = on;
    impl_->world.SetAllowSleeping(on);
    // Each body's sleep flag combines this switch with its own can_sleep, so the flags are worked
    // out again for all owners.
    for (auto& [id, o] : impl_->owners)
        impl_->apply_body(o, true);
}

int World::body_count() const {
    return static_cast<int>(impl_->owners.size());
}

int World::touching_pairs() const {
    return static_cast<int>(impl_->pairs.size());
}

// Only queues the object; the next sync() evaluates it with its children. One destroyed before
// then reads back as null there and is skipped.
void World::structure_changed(SceneObject& object) {
    impl_->dirty.push_back(&object);
}

// The fixtures go at once, while the collider can still be found by address. Its object is queued
// as well, because it may no longer need a body. During delivery the removal calls no hooks.
void World::collider_destroyed(Collider& c) {
    auto it = impl_->shape_of_collider.find(&c);
    if (it != impl_->shape_of_collider.end()) impl_->remove_shape(it->second, !impl_->delivering);
    structure_changed(c.object());
}

void World::object_leaving(SceneObject& object) {
    // A destroyed object ends its contacts with the others; a scene going away tells no one.
    const bool notify = object.marked_for_destruction() && !impl_->delivering;
    for (auto& c : object.components())
        if (auto* col = dynamic_cast<Collider*>(c.get())) {
            auto it = impl_->shape_of_collider.find(col);
            if (it != impl_->shape_of_collider.end()) impl_->remove_shape(it->second, notify);
        }
    // The object's own shapes are gone by now. Removing its body also takes the shapes that
    // colliders on child objects had placed there.
    auto it = impl_->owner_of_object.find(&object);
    if (it != impl_->owner_of_object.end()) impl_->remove_owner(it->second->id, notify);
}

void World::sync() {
    // Hooks are running, and a rebuild here would change shapes and pairs under the caller. The
    // changes stay queued for a later sync().
    if (impl_->delivering) return;
    impl_->process_dirty();
    impl_->update_all();
    impl_->process_dirty(); // particles taken out of the liquid since the last step
}

void World::step_world(double step) {
    sync();
    // Events from the previous step that are still here are dropped, so delivery belongs between
    // two steps.
    impl_->events.clear();
    ++impl_->step_count;
    // Decided anew for each step, from the velocities the bodies have after sync().
    impl_->world.SetContinuousPhysics(impl_->needs_continuous(static_cast<float>(step)));
    impl_->world.Step(static_cast<float>(step), settings_.velocity_iterations, settings_.position_iterations);
    // Must follow the step, which is what finds out whether rebuilt fixtures touch.
    impl_->settle_held();
    impl_->write_back();
}

void World::deliver_contacts() {
    impl_->deliver();
    sync(); // what the hooks changed takes effect now
}

// ---- Bodies and shapes ----------------------------------------------------------------------------------

Owner* World::Impl::owner_of(const SceneObject& o) {
    auto it = owner_of_object.find(&o);
    return it == owner_of_object.end() ? nullptr : it->second;
}

// Null also when the object's owner is driven by another Body.
Owner* World::Impl::owner_for(const Body& b) {
    Owner* o = owner_of(b.object());
    return o && o->body.get() == &b ? o : nullptr;
}

void World::Impl::process_dirty() {
    if (dirty.empty()) return;
    // Works on a swapped-out list: objects queued by hooks during evaluation go into the other one
    // and wait for the next call, instead of growing the list being walked.
    std::swap(dirty, dirty_now);
    dirty.clear();
    for (auto& h : dirty_now)
        if (SceneObject* o = h.get()) walk(*o, [&](SceneObject& x) { evaluate(x); });
    dirty_now.clear();
}

// Brings one object's body and shapes in line with its components: it picks the owner, drops
// unwanted shapes, makes or updates the body, moves and adds shapes, and lastly removes a body no
// longer needed.
void World::Impl::evaluate(SceneObject& x) {
    const bool in = in_world(x);
    Body* body = in ? live_body(x) : nullptr;
    SceneObject* owner_object = nullptr;
    if (in) {
        // An object without a live Body hands its colliders to the nearest ancestor that has one.
        // A collider on a child of a crate with a Body becomes part of the crate; with no such
        // ancestor it stands on a static body of its own.
        owner_object = &x;
        if (!body)
            for (SceneObject* up = x.parent(); up; up = up->parent())
                if (live_body(*up) && in_world(*up)) {
                    owner_object = up;
                    break;
                }
    }
    std::vector<Collider*> wanted, moving;
    for (auto& c : x.components()) {
        auto* col = dynamic_cast<Collider*>(c.get());
        if (!col) continue;
        const bool want = in && col->is_live() && !col->marked_for_destruction();
        auto it = shape_of_collider.find(col);
        if (it != shape_of_collider.end()) {
            // Null when the new owner has no Box2D body yet; the shape still counts as moving and
            // waits for the target made below.
            const Owner* now = owner_object ? owner_of(*owner_object) : nullptr;
            if (!want)
                remove_shape(it->second, true);
            else if (!now || now->id != shapes.at(it->second).owner)
                moving.push_back(col); // to another body: its pairs go with it
        }
        if (want) wanted.push_back(col);
    }
    // A live Body gets a Box2D body even without colliders; an object without one needs it just
    // for colliders that stand on itself.
    const bool need_owner = in && (body || (owner_object == &x && !wanted.empty()));
    Owner* own = owner_of(x);
    // The second branch also checks the type: a destroyed Body reads back as null, which equals
    // "no body", and only the old non-static type shows that the motion must change.
    if (need_owner && !own) {
        add_owner(x, body);
    } else if (need_owner && (own->body.get() != body || (!body && own->type != BodyType::static_body))) {
        // A body added or removed on an object that keeps its colliders: same shapes, new motion.
        own->body = body;
        apply_body(*own, false);
        if (body) detail::BodyAccess::entered(*body, *own->b2);
    }
    if (!wanted.empty()) {
        // The ancestor may not have been evaluated yet, so its body is made here on demand.
        Owner* target = owner_of(*owner_object);
        if (!target) target = &add_owner(*owner_object, live_body(*owner_object));
        // Moved shapes are rebuilt rather than removed and added, so their touching pairs are held
        // over to the next step.
        for (Collider* c : moving)
            rebuild_shape(shapes.at(shape_of_collider.at(c)), *c, *target);
        for (Collider* c : wanted)
            if (!shape_of_collider.count(c)) add_shape(*c, *target);
    }
    // Last, so that the shapes that moved to another body have left it.
    if (!need_owner && own) remove_owner(own->id, true);
}

Owner& World::Impl::add_owner(SceneObject& x, Body* body) {
    // One counter serves owners and shapes and only counts up, so a stale number does not come to
    // mean something newer.
    const std::uint64_t id = next_id++;
    // owner_of_object and each shape's host keep this element's address, so the container must not
    // move its elements when others are added or removed.
    Owner& o = owners[id];
    o.id = id;
    o.object = &x;
    o.body = body;
    const Vec3 p = x.position();
    o.pos = p.xy();
    o.rot = x.rotation();
    b2BodyDef def;
    def.position = to_box(o.pos);
    def.angle = std::isfinite(o.rot) ? o.rot * deg_to_rad : 0.0f;
    def.userData.pointer = static_cast<std::uintptr_t>(id);
    o.b2 = world.CreateBody(&def);
    owner_of_object[&x] = &o;
    // Forced, because the cached values in the new owner say nothing yet about the Box2D body.
    apply_body(o, true);
    if (body) detail::BodyAccess::entered(*body, *o.b2);
    return o;
}

// Compares the Body's fields with the values cached in the owner and passes on the ones that
// differ, or all of them under force. Without a Body the owner is static with density 1.
void World::Impl::apply_body(Owner& o, bool force) {
    const Body* b = o.body.get();
    const BodyType type = b ? b->body_type : BodyType::static_body;
    const float gs = b ? b->gravity_scale : 0, ld = b ? b->linear_damping : 0,
                ad = b ? b->angular_damping : 0;
    const float density = b ? b->density : 1;
    const bool freeze = b && b->freeze_rotation, sleep = (!b || b->can_sleep) && allow_sleeping;
    const bool fast = b && b->fast_moving;
    if (force || type != o.type) o.b2->SetType(b2_type(type));
    if (force || gs != o.gravity_scale) o.b2->SetGravityScale(gs);
    if (force || ld != o.linear_damping) o.b2->SetLinearDamping(ld);
    if (force || ad != o.angular_damping) o.b2->SetAngularDamping(ad);
    if (force || freeze != o.freeze) o.b2->SetFixedRotation(freeze);
    if (force || sleep != o.can_sleep) o.b2->SetSleepingAllowed(sleep);
    if (force || fast != o.fast) o.b2->SetBullet(fast);
    if (force || density != o.density) {
        // Box2D does not recompute mass on SetDensity(), hence the ResetMassData() after the loop.
        for (b2Fixture* f = o.b2->GetFixtureList(); f; f = f->GetNext())
            f->SetDensity(density);
        o.b2->ResetMassData();
    }
    o.type = type;
    o.gravity_scale = gs;
    o.linear_damping = ld;
    o.angular_damping = ad;
    o.freeze = freeze;
    o.can_sleep = sleep;
    o.fast = fast;
    o.density = density;
}

void World::Impl::remove_owner(std::uint64_t id, bool notify) {
    auto it = owners.find(id);
    if (it == owners.end()) return;
    // A copy, because remove_shape() erases from the owner's own list.
    auto list = it->second.shapes;
    for (auto s : list)
        remove_shape(s, notify);
    Owner& o = owners.at(id);
    wake_touching(o.b2);
    world.DestroyBody(o.b2);
    if (SceneObject* x = o.object.get())
        owner_of_object.erase(x);
    else // gone already: its address is not known any more (a drained drop comes here often, so not always)
        for (auto i = owner_of_object.begin(); i != owner_of_object.end();)
            i = i->second->id == id ? owner_of_object.erase(i) : std::next(i);
    // Last, since o refers into this map.
    owners.erase(id);
}

void World::Impl::add_shape(Collider& c, Owner& o) {
    const std::uint64_t id = next_id++;
    Shape& s = shapes[id];
    s.id = id;
    s.collider = &c;
    s.object = &c.object();
    s.owner = o.id;
    s.host = &o;
    s.particle = c.object().get<LiquidParticle>();
    // Receiver 0 is the collider's object; receiver 1 is filled only when the body belongs to
    // another object.
    s.receivers[0].object = &c.object();
    if (o.object.get() != &c.object()) s.receivers[1].object = o.object.get();
    shape_of_collider[&c] = id;
    o.shapes.push_back(id);
    build_fixtures(s, c, o);
}

// Replaces the shape's fixtures on o and refreshes the values that update_all() later compares.
// rebuild_shape() clears the old fixtures itself beforehand, as they may sit on a different body.
void World::Impl::build_fixtures(Shape& s, Collider& c, Owner& o) {
    for (b2Fixture* f : s.fixtures)
        o.b2->DestroyFixture(f);
    s.fixtures.clear();
    s.key = shape_key(c, o.object.get());
    s.trigger = c.is_trigger;
    s.friction = c.friction;
    s.bounce = c.bounce;
    s.category = c.category;
    s.mask = c.mask;
    // Takes the old flag out of the count before setting the new one, so rebuilding an edge on a
    // static body leaves the count at 1 - 1 + 1 = 1.
    edge_shapes -= s.edge;
    s.edge = o.type != BodyType::dynamic && dynamic_cast<EdgeCollider*>(&c);
    edge_shapes += s.edge;
    for (auto& shape : make_shapes(c, o)) {
        b2FixtureDef def;
        def.shape = shape.get();
        def.density = o.density;
        def.friction = c.friction;
        def.restitution = c.bounce;
        def.isSensor = c.is_trigger;
        def.filter.categoryBits = c.category;
        def.filter.maskBits = c.mask;
        def.userData.pointer = static_cast<std::uintptr_t>(s.id);
        s.fixtures.push_back(o.b2->CreateFixture(&def));
    }
    // A sleeping body would not react to its new fixtures.
    o.b2->SetAwake(true);
    measure_reach(o);
}

// Sets how far the body may travel in one step before needs_continuous() asks for the costly pass.
// Infinity means its speed does not ask for it.
void World::Impl::measure_reach(Owner& o) {
    const SceneObject* x = o.object.get();
    const LiquidParticle* p = x ? x->get<LiquidParticle>() : nullptr;
    const LiquidSpawner* spawner = p ? p->spawner() : nullptr;
    o.particle = p != nullptr;
    if (p && (!spawner || !spawner->continuous)) {
        o.reach = std::numeric_limits<float>::infinity();
        return;
    }
    // Smallest side of the fixtures' axis-aligned boxes, in Box2D units: a level box of 2 by 0.5
    // gives a reach of about 0.25.
    float thinnest = std::numeric_limits<float>::infinity();
    for (b2Fixture* f = o.b2->GetFixtureList(); f; f = f->GetNext()) {
        const b2AABB box = f->GetAABB(0);
        thinnest =
            std::min({thinnest, box.upperBound.x - box.lowerBound.x, box.upperBound.y - box.lowerBound.y});
    }
    o.reach = 0.5f * thinnest; // no shape: nothing to miss
}

// Box2D's continuous collision (its time-of-impact pass) walks every contact of the world once per impact
// it finds, the liquid's thousands included, so it runs only in steps where some awake body needs it: a
// `fast_moving` one, or one about to move further than half its thinnest shape. Particles of a liquid
// never ask for it (they collide discretely with each other and the world) unless their spawner is
// `continuous`; when a step runs it, it runs for every body.
bool World::Impl::needs_continuous(float step) const {
    for (const auto& [id, o] : owners) {
        if (o.type != BodyType::dynamic || !o.b2->IsAwake()) continue;
        // An awake dynamic particle also turns the pass on while a non-dynamic body carries an
        // edge collider, whatever its spawner says: a segment has no thickness to catch a discrete
        // step.
        if (o.fast || (o.particle && edge_shapes > 0)) return true;
        const b2Vec2 v = o.b2->GetLinearVelocity();
        // Turns distance into speed: a reach of 0.25 at a step of 0.02 allows 12.5 units per
        // second. Comparing squares avoids a root for each body.
        const float reach = o.reach / step;
        if (v.x * v.x + v.y * v.y > reach * reach) return true;
    }
    return false;
}

void World::Impl::remove_shape(std::uint64_t id, bool notify) {
    auto it = shapes.find(id);
    if (it == shapes.end()) return;
    Shape& s = it->second;
    Owner& o = owners.at(s.owner);
    // Pairs end here, not through Box2D's callbacks, so that the other side still sees this one.
    std::vector<PairKey> keys;
    // The list covers the whole body, so contacts of its other shapes are skipped. Two shapes made
    // of several fixtures can share several contacts, so each key is kept once.
    for (b2ContactEdge* e = o.b2->GetContactList(); e; e = e->next) {
        const auto a = e->contact->GetFixtureA()->GetUserData().pointer;
        const auto b = e->contact->GetFixtureB()->GetUserData().pointer;
        if (a != id && b != id) continue;
        const auto key = pair_key(a, b);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    for (const PairKey& key : held) // no Box2D contact of their own until the next step
        if ((key.first == id || key.second == id) && std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    std::vector<Pair> ended;
    // Not each contact has a pair, since Box2D also lists fixtures whose boxes merely overlap.
    for (auto& key : keys)
        if (auto p = pairs.find(key); p != pairs.end()) {
            ended.push_back(p->second);
            pairs.erase(p);
        }
    // Before the fixtures go, because their contacts, which lead to the neighbours, go with them.
    wake_touching(o.b2);
    for (b2Fixture* f : s.fixtures)
        o.b2->DestroyFixture(f);
    s.fixtures.clear();
    std::erase(o.shapes, id);
    measure_reach(o);
    edge_shapes -= s.edge;
    if (Collider* c = s.collider.get())
        shape_of_collider.erase(c);
    else
        for (auto i = shape_of_collider.begin(); i != shape_of_collider.end();)
            i = i->second == id ? shape_of_collider.erase(i) : std::next(i);
    // Moved out of the map so that the hooks below can still be told about the shape after its
    // entry is gone.
    Shape gone = std::move(s);
    shapes.erase(it);
    if (!notify) return;
    // The flag makes a sync() from inside a hook return at once. The old value is restored, not
    // false, because this can itself run during a delivery.
    const bool was = delivering;
    delivering = true;
    for (const Pair& p : ended) {
        // Pairs with a trigger end here without a call.
        if (p.trigger) continue;
        const std::uint64_t other = p.a == id ? p.b : p.a;
        auto os = shapes.find(other);
        if (os == shapes.end()) continue;
        deliver_side(os->second, gone, 2, os->second.object ? os->second.object->position().xy() : Vec2{},
                     {});
    }
    delivering = was;
}

void World::Impl::wake_touching(b2Body* b) {
    b->SetAwake(true);
    for (b2ContactEdge* e = b->GetContactList(); e; e = e->next)
        e->other->SetAwake(true);
}

// Carries changes from scene to Box2D: first body settings and script moves, then shapes. Shapes
// to rebuild are collected and handled after the loop, since replacing one changes the map being
// walked.
void World::Impl::update_all() {
    for (auto& [id, o] : owners) {
        SceneObject* x = o.object.get();
        if (!x) continue;
        Body* body = o.body.get();
        if (body) apply_body(o, false);
        const Vec3 p = x->position();
        const float r = x->rotation();
        if (p.x != o.pos.x || p.y != o.pos.y || r != o.rot) {
            // Moved by script: teleport, keep the velocity, and wake whatever rested on it.
            o.pos = p.xy();
            o.rot = r;
            o.b2->SetTransform(to_box(p.xy()), std::isfinite(r) ? r * deg_to_rad : 0.0f);
            wake_touching(o.b2);
        }
        if (body) detail::BodyAccess::flush(*body, *o.b2);
    }
    std::vector<std::uint64_t> rebuilt;
    for (auto& [id, s] : shapes) {
        Collider* c = s.collider.get();
        if (!c) continue;
        if (s.particle && !s.particle->is_active) {
            // Picked up by the second process_dirty() in sync(), so the drop leaves before the
            // step.
            dirty.push_back(s.object);
            continue;
        }
        Owner& o = *s.host;
        if (c->is_trigger != s.trigger || !same_shape(*c, o.object.get(), s.key)) {
            rebuilt.push_back(id);
            continue;
        }
        if (c->friction != s.friction || c->bounce != s.bounce || c->category != s.category ||
            c->mask != s.mask) {
            s.friction = c->friction;
            s.bounce = c->bounce;
            s.category = c->category;
            s.mask = c->mask;
            b2Filter filter;
            filter.categoryBits = c->category;
            filter.maskBits = c->mask;
            // These values can change on live fixtures, so the contacts and pairs need no rebuild.
            for (b2Fixture* f : s.fixtures) {
                f->SetFriction(c->friction);
                f->SetRestitution(c->bounce);
                f->SetFilterData(filter);
            }
        }
    }
    for (std::uint64_t id : rebuilt) {
        Shape& s = shapes.at(id);
        Collider* c = s.collider.get();
        Owner& o = owners.at(s.owner);
        // With the trigger flag unchanged, the pairs survive through rebuild_shape().
        if (c->is_trigger == s.trigger) {
            rebuild_shape(s, *c, o);
            continue;
        }
        // A trigger flip makes pairs of another kind: the old ones end and the new ones begin.
        remove_shape(id, true);
        add_shape(*c, o);
    }
}

// Replaces a shape's fixtures, on the same body or another, without ending its pairs. They are
// marked held, and settle_held() decides after the next step which go on.
void World::Impl::rebuild_shape(Shape& s, Collider& c, Owner& to) {
    Owner& from = owners.at(s.owner);
    for (b2ContactEdge* e = from.b2->GetContactList(); e; e = e->next) {
        const auto a = e->contact->GetFixtureA()->GetUserData().pointer;
        const auto b = e->contact->GetFixtureB()->GetUserData().pointer;
        if (a != s.id && b != s.id) continue;
        auto p = pairs.find(pair_key(a, b));
        // Several contacts can lead to one pair; the flag keeps it from being listed twice.
        if (p == pairs.end() || p->second.held) continue;
        p->second.held = true;
        held.push_back(p->first);
    }
    // While the old contacts still exist to reach the neighbours.
    wake_touching(from.b2);
    for (b2Fixture* f : s.fixtures)
        from.b2->DestroyFixture(f); // its touching contacts leave their held pairs quietly
    s.fixtures.clear();
    if (to.id != from.id) {
        // The old body has lost fixtures, so its reach is measured again; build_fixtures() does
        // the same for the new one.
        measure_reach(from);
        std::erase(from.shapes, s.id);
        to.shapes.push_back(s.id);
        s.owner = to.id;
        s.host = &to;
        s.receivers[1] = {};
        if (to.object.get() != s.object.get()) s.receivers[1].object = to.object.get();
    }
    build_fixtures(s, c, to);
}

// After a step: a held pair whose new fixtures touch goes on; one that no longer touches ends.
void World::Impl::settle_held() {
    for (const PairKey& key : held) {
        auto it = pairs.find(key);
        // The pair may have ended since it was held, if one of its shapes was removed.
        if (it == pairs.end() || !it->second.held) continue;
        Pair& p = it->second;
        p.held = false;
        if (!p.contacts.empty()) continue;
        const Shape& a = shapes.at(p.a);
        const Shape& b = shapes.at(p.b);
        const Vec2 pa = a.object ? a.object->position().xy() : Vec2{};
        const Vec2 pb = b.object ? b.object->position().xy() : Vec2{};
        Vec2 d = pb - pa;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        // Unit direction from a to b: (0,0) and (3,4) give (0.6, 0.8), with the event placed
        // midway at (1.5, 2). Coinciding positions have no direction, so up is used rather than
        // dividing by zero.
        d = len > 0 ? d * (1 / len) : Vec2{0, 1};
        events.push_back({ContactEvent::end, p.a, p.b, p.trigger, (pa + pb) * 0.5f, d});
        pairs.erase(it);
    }
    held.clear();
}

// Carries motion from Box2D to the scene. Static and sleeping bodies are skipped, as the step has
// not moved them.
void World::Impl::write_back() {
    for (auto& [id, o] : owners) {
        if (o.type == BodyType::static_body || !o.b2->IsAwake()) continue;
        SceneObject* x = o.object.get();
        if (!x) continue;
        const Vec2 p = from_box(o.b2->GetPosition());
        // With rotation frozen the object keeps its own angle; otherwise radians become degrees.
        const float r = o.freeze ? o.rot : o.b2->GetAngle() / deg_to_rad;
        if (p.x == o.pos.x && p.y == o.pos.y && r == o.rot) continue;
        const Vec3 now = x->position();
        // Physics is flat, so the object's depth is kept.
        x->set_position({p.x, p.y, now.z});
        if (!o.freeze) x->set_rotation(r);
        // What the transform reads back, so that only a move by script looks like one.
        o.pos = x->position().xy();
        o.rot = x->rotation();
    }
}

} // namespace by::physics
