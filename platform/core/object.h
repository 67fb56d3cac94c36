#pragma once
// Scene objects: a name, a tag, an own active flag, a place in the tree and a 2D transform.
#include "platform/core/handle.h"
#include "platform/core/value_types.h"

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace by {

class Component;
class Scene;
class Engine;

class SceneObject : public Tracked {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";

    // Activity.
    bool active_self() const { return active_self_; }
    bool active_in_scene() const { return active_in_scene_; }
    void set_active(bool on);

    // Tree.
    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    std::size_t child_count() const { return children_.size(); }
    SceneObject* child(std::size_t index) const;
    // Finds a descendant by a relative path such as "Panel/Button".
    SceneObject* find_child(const std::string& path) const;
    int sibling_index() const;
    void set_sibling_index(int index);
    // Moves this object under `new_parent` (nullptr: a root of its scene), keeping its world pose.
    void set_parent(SceneObject* new_parent, bool keep_world = true);
    bool is_descendant_of(const SceneObject* other) const;
    // Links a child while a tree is being built, before it is placed in a scene: no hooks run.
    SceneObject* adopt(std::unique_ptr<SceneObject> child);
    // "/Root/Child/Leaf": how scene files and the trace refer to an object.
    std::string path() const;
    Scene* scene() const { return scene_; }
    bool marked_for_destruction() const { return doomed_; }

    // Local transform.
    Vec3 local_position;
    float local_rotation = 0; // degrees about z
    Vec3 local_scale{1, 1, 1};

    // World transform.
    Vec3 position() const;
    void set_position(Vec3 world);
    float rotation() const;
    void set_rotation(float world_degrees);
    Vec3 world_scale() const;
    Vec3 to_world(Vec3 local_point) const;
    Vec3 to_local(Vec3 world_point) const;

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T, class... Args> T* add(Args&&... args) {
        return static_cast<T*>(attach(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* attach(std::unique_ptr<Component> component);
    template <class T> T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> get_all() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T> T* get_in_children(bool include_inactive = false) const;

private:
    friend class Engine;
    friend class Scene;
    bool active_self_ = true;
    bool active_in_scene_ = false;
    bool doomed_ = false;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* SceneObject::get_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_scene_) return nullptr;
    if (auto* t = get<T>()) return t;
    for (auto& c : children_)
        if (auto* t = c->template get_in_children<T>(include_inactive)) return t;
    return nullptr;
}

} // namespace by
