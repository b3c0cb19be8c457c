// A scene object: a name, a tag, an active flag, ordered children, a pose and components. Owned by
// its parent, or by its scene for a root; it owns its children and components. Pointers to scene
// objects stay valid for the life of the scene unless the object is destroyed. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace splitrace::platform {

class Scene;

class SceneObject {
public:
    SceneObject(Scene& scene, std::string name, std::string tag = "");
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Scene& scene() const { return *scene_; }
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    // "Parent/Child/Name" from the scene's root.
    std::string path() const;

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    // --- hierarchy
    SceneObject* parent() const { return parent_; }
    std::size_t child_count() const { return children_.size(); }
    SceneObject& child(std::size_t index) const { return *children_.at(index); }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    SceneObject& add_child(std::string name, std::string tag = "");
    // The direct child of that name, or a "Child/Grandchild" path below this object.
    SceneObject* find(std::string_view name_or_path) const;
    // Moves this object under `new_parent` (null: a root), keeping its world pose.
    void set_parent(SceneObject* new_parent);
    // Removes the object and its children at the end of the frame.
    void destroy();
    bool destroy_pending() const { return destroy_pending_; }

    // --- pose: local to the parent, or world
    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_position(Vec3 position);
    void set_local_rotation(Quat rotation);
    void set_local_scale(Vec3 scale);
    Vec3 local_euler_angles() const { return to_euler_degrees(local_rotation_); }
    void set_local_euler_angles(Vec3 degrees) { set_local_rotation(euler_degrees(degrees)); }

    // World pose, kept from the last call until this object or a parent moves. (Inline: asked for
    // many times a step, and mostly kept.)
    Vec3 position() const {
        if (world_stale_) refresh_world();
        return world_position_;
    }
    Quat rotation() const {
        if (world_stale_) refresh_world();
        return world_rotation_;
    }
    void set_position(Vec3 position);
    void set_rotation(Quat rotation);
    void set_pose(Vec3 position, Quat rotation);
    Vec3 euler_angles() const { return to_euler_degrees(rotation()); }
    void set_euler_angles(Vec3 degrees) { set_rotation(euler_degrees(degrees)); }
    // Kept like the world pose; the drawing asks for it every frame.
    const Mat4& world_matrix() const;

    Vec3 forward() const { return rotation() * world_forward; }
    Vec3 right() const { return rotation() * world_right; }
    Vec3 up() const { return rotation() * world_up; }
    Vec3 transform_point(Vec3 local) const;
    Vec3 inverse_transform_point(Vec3 world) const;
    Vec3 transform_direction(Vec3 local) const { return rotation() * local; }
    Vec3 inverse_transform_direction(Vec3 world) const { return glm::inverse(rotation()) * world; }
    // Turns the object so its forward points at `target`.
    void look_at(Vec3 target, Vec3 up = world_up) { set_rotation(look_rotation(target - position(), up)); }

    // Changes whenever this object's or any parent's pose changes; the physics world compares it
    // with the value it saw last to tell an object moved by game code from one it moved itself.
    unsigned long pose_version() const {
        if (world_stale_) refresh_world();
        return world_version_;
    }

    // --- components
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& component = *owned;
        attach(std::move(owned));
        return component;
    }
    template <class T>
    T* get() const {
        for (const auto& c : components_)
            if (auto* found = dynamic_cast<T*>(c.get()); found && !c->destroyed_) return found;
        return nullptr;
    }
    // On this object or the first descendant that has one, depth first.
    template <class T>
    T* get_in_children() const {
        if (T* found = get<T>()) return found;
        for (const auto& child : children_)
            if (T* found = child->get_in_children<T>()) return found;
        return nullptr;
    }
    template <class T>
    T* get_in_parent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* found = o->get<T>()) return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_all() const {
        std::vector<T*> all;
        for (const auto& c : components_)
            if (auto* found = dynamic_cast<T*>(c.get()); found && !c->destroyed_) all.push_back(found);
        return all;
    }
    // Visits each component of type T on this object, in order, allocating nothing (get_all makes
    // a list). The visit may switch components on and off.
    template <class T, class Visit>
    void for_each_component(Visit visit) const {
        for (std::size_t i = 0; i < components_.size(); ++i)
            if (auto* found = dynamic_cast<T*>(components_[i].get()); found && !components_[i]->destroyed_) visit(*found);
    }
    // The first component whose reflection table has this class name.
    Component* get(std::string_view class_name) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    void attach(std::unique_ptr<Component> component);
    void refresh_active_in_hierarchy(bool parent_active);
    void touch_pose();
    void refresh_world() const;
    void destroy_now();

    Scene* scene_;
    std::string name_;
    std::string tag_;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroy_pending_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 local_position_{0.0f};
    Quat local_rotation_ = identity_rotation();
    Vec3 local_scale_{1.0f};
    unsigned long pose_version_ = 0;
    // The world pose as position() and rotation() work it out, and the largest pose version up the
    // chain. A stale object's children are all stale too, so marking stops at one already marked.
    mutable Vec3 world_position_{0.0f};
    mutable Quat world_rotation_ = identity_rotation();
    mutable unsigned long world_version_ = 0;
    mutable bool world_stale_ = true;
    mutable Mat4 world_matrix_{1.0f};
    mutable bool matrix_stale_ = true;
};

template <class C>
template <class T>
SceneObject& TypeBuilder<C>::component_object(T& component) {
    return component.object();
}

template <class C>
template <class T>
T* TypeBuilder<C>::find_component(SceneObject& object) {
    return object.get<T>();
}

}  // namespace splitrace::platform
