// Contacts: Box2D's touching fixtures become touching collider pairs, and pairs become hooks.
#include "platform/physics/world_impl.h"

#include <algorithm>

namespace by::physics {
namespace {

// Picks the component method that deliver_side calls. Triggers have one hook only, for entering.
enum Hook { begin_hook, continue_hook, end_hook, trigger_hook };

bool is_physics_part(const Component& c) {
    return dynamic_cast<const Body*>(&c) || dynamic_cast<const Collider*>(&c) ||
           dynamic_cast<const LiquidParticle*>(&c);
}

// Whether any component of the receiver's object can hear contacts; refreshed when its components change.
bool listens(Receiver& r) {
    // A component other than a body, collider or liquid particle counts as a listener, whether or
    // not it overrides a contact hook.
    SceneObject* o = r.object;
    if (!o) return false;
    if (r.seen_components != o->components().size()) {
        r.seen_components = o->components().size();
        r.listens = std::any_of(o->components().begin(), o->components().end(),
                                [](auto& c) { return !is_physics_part(*c); });
    }
    return r.listens;
}

bool listens(Shape& s) {
    return listens(s.receivers[0]) || listens(s.receivers[1]);
}

// Copies the numbers without from_box's scaling, so it suits unit directions and not positions.
Vec2 v2(b2Vec2 v) {
    return {v.x, v.y};
}

// A contact's point and its normal from fixture A towards fixture B.
std::pair<Vec2, Vec2> where(b2Contact* c) {
    b2WorldManifold m;
    c->GetWorldManifold(&m);
    // Sensors have no manifold points, and neither do solid fixtures that have just separated;
    // both take the fallback below, since the world manifold would hold nothing to read.
    if (c->GetManifold()->pointCount > 0 && !c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor())
        return {from_box(m.points[0]), v2(m.normal)};
    // The fallback uses the bounding boxes: centres at (0, 0) and (3, 4) give the midpoint (1.5,
    // 2) and the normal (0.6, 0.8).
    const b2Vec2 a = c->GetFixtureA()->GetAABB(0).GetCenter(), b = c->GetFixtureB()->GetAABB(0).GetCenter();
    b2Vec2 d = b - a;
    // Coinciding centres give no direction, so up is chosen to keep the normal at unit length.
    if (d.Normalize() == 0) d.Set(0, 1);
    return {from_box(0.5f * (a + b)), v2(d)};
}

} // namespace

void World::Impl::BeginContact(b2Contact* c) {
    const std::uint64_t fa = c->GetFixtureA()->GetUserData().pointer;
    const std::uint64_t fb = c->GetFixtureB()->GetUserData().pointer;
    if (fa == fb) return;
    auto sa = shapes.find(fa), sb = shapes.find(fb);
    if (sa == shapes.end() || sb == shapes.end()) return;
    // Two drops with no one listening: Box2D keeps their contact; ours would only be walked at every step.
    if (sa->second.particle && sb->second.particle && !listens(sa->second) && !listens(sb->second)) return;
    const auto key = pair_key(fa, fb);
    // One collider can own several fixtures, such as a polygon cut into triangles, so a pair
    // gathers all their contacts and only the first makes a begin event.
    Pair& p = pairs[key];
    p.contacts.push_back(c);
    if (p.contacts.size() > 1 || p.held) return; // already touching, or touching again after a rebuild
    p.a = key.first;
    p.b = key.second;
    p.shape_a = fa == p.a ? &sa->second : &sb->second;
    p.shape_b = fa == p.a ? &sb->second : &sa->second;
    p.trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    // Lets deliver() hold back the continue hook in the step that began the touch.
    p.since_step = step_count;
    auto [point, normal] = where(c);
    // The stored normal runs from p.a to p.b, but Box2D's fixture order need not match the key's
    // order.
    if (fa != p.a) normal = normal * -1.0f;
    // Hooks are queued, not called: Box2D's world is locked during its callbacks, so a hook could
    // not create or destroy bodies here.
    events.push_back({ContactEvent::begin, p.a, p.b, p.trigger, point, normal});
}

void World::Impl::EndContact(b2Contact* c) {
    const std::uint64_t fa = c->GetFixtureA()->GetUserData().pointer;
    const std::uint64_t fb = c->GetFixtureB()->GetUserData().pointer;
    auto it = pairs.find(pair_key(fa, fb));
    // Contacts that BeginContact chose not to record, such as those between unheard drops, end
    // here silently.
    if (it == pairs.end()) return;
    Pair& p = it->second;
    std::erase(p.contacts, c);
    // The touch ends only with its last contact. A held pair stays even with none, so that a new
    // contact resumes it without another begin.
    if (!p.contacts.empty() || p.held) return;
    const auto [point, normal] = where(c);
    events.push_back({ContactEvent::end, p.a, p.b, p.trigger, point, fa == p.a ? normal : normal * -1.0f});
    // Last, because p refers to the entry being erased.
    pairs.erase(it);
}

void World::Impl::deliver_side(Shape& self, Shape& other, int hook, Vec2 point, Vec2 normal) {
    const Contact contact{other.object, other.collider, point, normal};
    for (int i = 0; i < 2; ++i) {
        Receiver& r = self.receivers[i];
        SceneObject* o = r.object;
        if (!o || !o->active_in_scene() || !listens(r)) continue;
        // A hook may add, remove or destroy components, so the walk uses a copied list of handles
        // and checks each one again just before its call.
        std::vector<Handle<Component>> list;
        for (auto& c : o->components())
            if (!is_physics_part(*c)) list.push_back(c.get());
        for (auto& h : list) {
            Component* c = h.get();
            if (!c || !c->is_live()) continue;
            switch (hook) {
            case begin_hook:
                c->on_collision_begin(contact);
                break;
            case continue_hook:
                c->on_collision_continue(contact);
                break;
            case end_hook:
                c->on_collision_end(contact);
                break;
            default:
                c->on_trigger_enter(contact);
                break;
            }
        }
    }
}

void World::Impl::deliver() {
    delivering = true;
    // Swapped with last step's list, so that neither allocates again at every step.
    std::swap(events, delivered);
    // Events caused by hooks from here on land in the emptied list and wait for the next delivery,
    // so the list being walked does not change.
    events.clear();
    for (const ContactEvent& e : delivered) {
        auto a = shapes.find(e.a), b = shapes.find(e.b);
        // Once either shape has gone, neither side hears the event.
        if (a == shapes.end() || b == shapes.end()) continue;
        if (e.kind == ContactEvent::begin && e.trigger) {
            // Each side gets the normal pointing from the other towards itself: with a left of b
            // and a stored normal of (1, 0), a hears (-1, 0) and b hears (1, 0). The end of a
            // trigger overlap matches neither branch and is not reported.
            deliver_side(a->second, b->second, trigger_hook, e.point, e.normal * -1.0f);
            deliver_side(b->second, a->second, trigger_hook, e.point, e.normal);
        } else if (!e.trigger) {
            const int hook = e.kind == ContactEvent::begin ? begin_hook : end_hook;
            deliver_side(a->second, b->second, hook, e.point, e.normal * -1.0f);
            deliver_side(b->second, a->second, hook, e.point, e.normal);
        }
    }
    for (auto& [key, p] : pairs) {
        // A pair begun in step 7 is skipped while step_count is 7 and continues from step 8. A
        // held pair without contacts has no point to report.
        if (p.trigger || p.since_step >= step_count || p.contacts.empty()) continue;
        if (!listens(*p.shape_a) && !listens(*p.shape_b)) continue;
        auto a = shapes.find(p.a), b = shapes.find(p.b); // a hook may have removed either
        if (a == shapes.end() || b == shapes.end()) continue;
        // One contact stands for the whole pair, so each side hears one continue per step however
        // many fixtures touch.
        b2Contact* c = p.contacts.front();
        auto [point, normal] = where(c);
        if (c->GetFixtureA()->GetUserData().pointer != p.a) normal = normal * -1.0f;
        deliver_side(a->second, b->second, continue_hook, point, normal * -1.0f);
        deliver_side(b->second, a->second, continue_hook, point, normal);
    }
    delivering = false;
}

} // namespace by::physics
