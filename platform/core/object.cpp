/*
 * Implements the scene tree and the transforms that hang on it. Each object is owned by its
 * parent's child list or, as a root, by its scene's root list, while the parent and scene pointers
 * only point back and must change together with those lists. World values are not stored: they are
 * worked out by walking up the parents on each call. Changes to activity, order, parent or
 * components are passed to the engine when there is one.
 */
#include "platform/core/object.h"

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/trace.h"

#include <algorithm>
#include <cmath>

namespace by {

SceneObject::SceneObject(std::string n) : name(std::move(n)) {}
SceneObject::~SceneObject() = default;

void SceneObject::set_active(bool on) {
    if (active_self_ == on) return;
    const bool was = active_in_scene_;
    active_self_ = on;
    if (trace::enabled() && scene_) trace::emit("active", {{"path", path()}, {"on", on}});
    // Only the own flag has changed by now; the engine is given the earlier scene activity to
    // compare with.
    if (scene_ && has_engine()) engine().object_activity_changed(*this, was);
}

SceneObject* SceneObject::child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

SceneObject* SceneObject::find_child(const std::string& rel) const {
    const SceneObject* at = this;
    std::size_t start = 0;
    // Each pass takes one name: "Panel/Button" looks for Panel among the children, then for Button
    // from index 6 on. Among siblings of the same name the first wins, and a missing name ends the
    // walk with null.
    while (at && start <= rel.size()) {
        std::size_t slash = rel.find('/', start);
        std::string part = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const SceneObject* next = nullptr;
        for (auto& c : at->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<SceneObject*>(at == this ? nullptr : at);
}

int SceneObject::sibling_index() const {
    // An object with neither parent nor scene searches its own children, where it cannot be, and
    // so gets 0.
    const auto& list = parent_ ? parent_->children_ : scene_ ? scene_->roots_ : children_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void SceneObject::set_sibling_index(int index) {
    auto* list = parent_ ? &parent_->children_ : scene_ ? &scene_->roots_ : nullptr;
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [this](auto& p) { return p.get() == this; });
    if (it == list->end()) return;
    auto self = std::move(*it);
    list->erase(it);
    // The index counts places after the object has been taken out: among three siblings the list
    // is down to two, so 0 to 2 are valid and 5 becomes 2, the end.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(self));
    if (has_engine()) engine().mark_tree_dirty();
}

bool SceneObject::is_descendant_of(const SceneObject* other) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == other) return true;
    return false;
}

void SceneObject::set_parent(SceneObject* new_parent, bool keep_world) {
    // Moving an object under itself or its own descendant would close a loop that the walks up the
    // parents never leave.
    if (new_parent == parent_ || new_parent == this || (new_parent && new_parent->is_descendant_of(this)))
        return;
    // The world pose depends on the old parent, so it has to be read before the links change.
    const Vec3 world_pos = position();
    const float world_rot = rotation();
    const Vec3 world_scl = world_scale();
    const bool was = active_in_scene_;

    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    // The local pointer keeps the object alive between leaving one list and entering the other.
    auto self = std::move(*it);
    from.erase(it);
    if (new_parent) {
        scene_ = new_parent->scene_;
        new_parent->children_.push_back(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    parent_ = new_parent;
    // Children follow their new scene.
    std::function<void(SceneObject&)> rescene = [&](SceneObject& o) {
        for (auto& c : o.children_) {
            c->scene_ = scene_;
            rescene(*c);
        }
    };
    rescene(*this);

    if (keep_world) {
        // These setters convert through parent_, which must already be the new parent.
        set_position(world_pos);
        set_rotation(world_rot);
        const Vec3 ps = parent_ ? parent_->world_scale() : Vec3{1, 1, 1};
        // A world scale of 2 under a parent scaled by 4 gives 0.5; a parent axis of zero gives 0
        // instead of a division by zero.
        local_scale = {ps.x != 0 ? world_scl.x / ps.x : 0, ps.y != 0 ? world_scl.y / ps.y : 0,
                       ps.z != 0 ? world_scl.z / ps.z : 0};
    }
    if (has_engine()) {
        engine().mark_tree_dirty();
        engine().object_activity_changed(*this, was);
        engine().object_reparented(*this);
    }
}

SceneObject* SceneObject::adopt(std::unique_ptr<SceneObject> child) {
    child->parent_ = this;
    child->scene_ = scene_;
    children_.push_back(std::move(child));
    return children_.back().get();
}

std::string SceneObject::path() const {
    std::string p = "/" + name;
    for (const SceneObject* at = parent_; at; at = at->parent_)
        p = "/" + at->name + p;
    return p;
}

// The transform is a 2D affine map (rotation about z, scale) with z carried along: enough for a 2D game.
Vec3 SceneObject::to_world(Vec3 p) const {
    const float r = local_rotation * deg_to_rad;
    const float c = std::cos(r), s = std::sin(r);
    const float x = p.x * local_scale.x, y = p.y * local_scale.y;
    // Scale comes first, then rotation, then the offset: with scale 2, 90 degrees and position (5,
    // 0), the point (1, 0) becomes (2, 0), (0, 2) and finally (5, 2). The parent then applies its
    // own step.
    Vec3 local{local_position.x + c * x - s * y, local_position.y + s * x + c * y,
               local_position.z + p.z * local_scale.z};
    return parent_ ? parent_->to_world(local) : local;
}

Vec3 SceneObject::to_local(Vec3 w) const {
    // Undoes to_world in reverse, outermost parent first, then offset, rotation and scale. A
    // flattened axis cannot be undone and yields 0.
    Vec3 p = parent_ ? parent_->to_local(w) : w;
    const float r = -local_rotation * deg_to_rad;
    const float c = std::cos(r), s = std::sin(r);
    const float dx = p.x - local_position.x, dy = p.y - local_position.y;
    const float x = c * dx - s * dy, y = s * dx + c * dy;
    return {local_scale.x != 0 ? x / local_scale.x : 0, local_scale.y != 0 ? y / local_scale.y : 0,
            local_scale.z != 0 ? (p.z - local_position.z) / local_scale.z : 0};
}

Vec3 SceneObject::position() const {
    // The local position is already in the parent's space, so the object's own rotation and scale
    // must not be applied to it.
    return parent_ ? parent_->to_world(local_position) : local_position;
}

void SceneObject::set_position(Vec3 world) {
    local_position = parent_ ? parent_->to_local(world) : world;
}

float SceneObject::rotation() const {
    // Angles are summed without wrapping, so 350 under 20 reads as 370.
    return parent_ ? parent_->rotation() + local_rotation : local_rotation;
}

void SceneObject::set_rotation(float world) {
    local_rotation = parent_ ? world - parent_->rotation() : world;
}

Vec3 SceneObject::world_scale() const {
    if (!parent_) return local_scale;
    Vec3 p = parent_->world_scale();
    return {p.x * local_scale.x, p.y * local_scale.y, p.z * local_scale.z};
}

Component* SceneObject::attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The component must know its object before the engine hears of it.
    c->object_ = this;
    components_.push_back(std::move(component));
    if (scene_ && has_engine()) engine().component_attached(*c);
    return c;
}

} // namespace by
