#include "platform/scene_object.h"

#include <algorithm>

#include "platform/check.h"
#include "platform/physics_world.h"
#include "platform/scene.h"

namespace splitrace::platform {

SceneObject::SceneObject(Scene& scene, std::string name, std::string tag)
    : scene_(&scene), name_(std::move(name)), tag_(std::move(tag)) {}

SceneObject::~SceneObject() = default;

std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

void SceneObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    refresh_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

void SceneObject::refresh_active_in_hierarchy(bool parent_active) {
    const bool now = parent_active && active_self_;
    if (now == active_in_hierarchy_) return;
    active_in_hierarchy_ = now;
    // Indexed loops: a hook may add components or children while we walk.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.destroyed_) continue;
        if (now)
            scene_->activate(c);
        else
            scene_->deactivate(c);
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refresh_active_in_hierarchy(active_in_hierarchy_);
}

SceneObject& SceneObject::add_child(std::string name, std::string tag) {
    auto child = std::make_unique<SceneObject>(*scene_, std::move(name), std::move(tag));
    child->parent_ = this;
    child->active_in_hierarchy_ = active_in_hierarchy_;
    children_.push_back(std::move(child));
    return *children_.back();
}

SceneObject* SceneObject::find(std::string_view name_or_path) const {
    const auto slash = name_or_path.find('/');
    const std::string_view first = name_or_path.substr(0, slash);
    for (const auto& child : children_) {
        if (child->name_ != first) continue;
        if (slash == std::string_view::npos) return child.get();
        if (SceneObject* found = child->find(name_or_path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void SceneObject::set_parent(SceneObject* new_parent) {
    if (new_parent == parent_) return;
    SPLITRACE_CHECK(!new_parent || new_parent->scene_ == scene_, "an object cannot take a parent from another scene");
    for (const SceneObject* o = new_parent; o; o = o->parent_)
        SPLITRACE_CHECK(o != this, "an object cannot become its own descendant");
    const Vec3 world_position = position();
    const Quat world_rotation = rotation();

    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    SPLITRACE_CHECK(it != from.end(), "an object is missing from its parent's children");
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    auto& to = new_parent ? new_parent->children_ : scene_->roots_;
    to.push_back(std::move(self));
    parent_ = new_parent;

    set_pose(world_position, world_rotation);
    scene_->physics().hierarchy_changed();
    refresh_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

void SceneObject::destroy() {
    if (destroy_pending_) return;
    destroy_pending_ = true;
    scene_->queue_destroy(*this);
}

void SceneObject::destroy_now() {
    // Disable and forget the whole subtree before anything is freed, so no hook sees a half-gone tree.
    std::vector<SceneObject*> subtree{this};
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        subtree[i]->destroy_pending_ = true;
        for (const auto& child : subtree[i]->children_) subtree.push_back(child.get());
    }
    for (SceneObject* o : subtree)
        for (const auto& c : o->components_) scene_->deactivate(*c);
    for (SceneObject* o : subtree)
        for (const auto& c : o->components_) scene_->forget(*c);

    scene_->purge_forgotten();
    // A hook of another doomed object may have queued part of this subtree on its own before we got
    // here; it is freed below, so the queue must not keep it.
    std::erase_if(scene_->destroy_queue_, [&subtree](const SceneObject* queued) {
        return std::find(subtree.begin(), subtree.end(), queued) != subtree.end();
    });

    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    SPLITRACE_CHECK(it != from.end(), "an object is missing from its parent's children");
    from.erase(it);  // frees this object: nothing may follow
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    components_.push_back(std::move(component));
    scene_->register_component(*components_.back());
}

Component* SceneObject::get(std::string_view class_name) const {
    for (const auto& c : components_)
        if (!c->destroyed_ && c->type_info().name() == class_name) return c.get();
    return nullptr;
}

// --- pose

void SceneObject::set_local_position(Vec3 position) {
    local_position_ = position;
    touch_pose();
}

void SceneObject::set_local_rotation(Quat rotation) {
    local_rotation_ = glm::normalize(rotation);
    touch_pose();
}

void SceneObject::set_local_scale(Vec3 scale) {
    local_scale_ = scale;
    touch_pose();
}

const Mat4& SceneObject::world_matrix() const {
    if (matrix_stale_) {
        const Mat4 local = glm::translate(Mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_) *
                           glm::scale(Mat4(1.0f), local_scale_);
        world_matrix_ = parent_ ? parent_->world_matrix() * local : local;
        matrix_stale_ = false;
    }
    return world_matrix_;
}

// The same arithmetic as walking the chain on every call, so a cached pose is bit for bit the one
// worked out afresh.
void SceneObject::refresh_world() const {
    if (!world_stale_) return;
    if (parent_) {
        parent_->refresh_world();
        world_position_ = parent_->transform_point(local_position_);
        world_rotation_ = parent_->world_rotation_ * local_rotation_;
        world_version_ = std::max(parent_->world_version_, pose_version_);
    } else {
        world_position_ = local_position_;
        world_rotation_ = local_rotation_;
        world_version_ = pose_version_;
    }
    world_stale_ = false;
}

void SceneObject::set_position(Vec3 position) {
    local_position_ = parent_ ? parent_->inverse_transform_point(position) : position;
    touch_pose();
}

void SceneObject::set_rotation(Quat rotation) {
    local_rotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * rotation : rotation);
    touch_pose();
}

void SceneObject::set_pose(Vec3 position, Quat rotation) {
    set_position(position);
    set_rotation(rotation);
}

// Scale, rotate, translate, one level at a time up the chain: the same as the world matrix, without
// building one, which matters as wheels and cameras ask many times a step.
Vec3 SceneObject::transform_point(Vec3 local) const {
    const Vec3 in_parent = local_position_ + local_rotation_ * (local_scale_ * local);
    return parent_ ? parent_->transform_point(in_parent) : in_parent;
}

Vec3 SceneObject::inverse_transform_point(Vec3 world) const {
    const Vec3 in_parent = parent_ ? parent_->inverse_transform_point(world) : world;
    return (glm::inverse(local_rotation_) * (in_parent - local_position_)) / local_scale_;
}

// Each change stamps the object with the scene's next pose number, so the largest stamp along the
// parent chain grows whenever anything that moves this object moves.
void SceneObject::touch_pose() {
    pose_version_ = ++scene_->pose_clock_;
    // Each of the two caches is stale below wherever it is stale, so the walk stops where both are.
    const auto fresh = [](const SceneObject& o) { return !o.world_stale_ || !o.matrix_stale_; };
    if (!fresh(*this)) return;
    std::vector<SceneObject*>& stack = scene_->stale_walk_;
    stack.assign(1, this);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->world_stale_ = o->matrix_stale_ = true;
        for (const auto& child : o->children_)
            if (fresh(*child)) stack.push_back(child.get());
    }
}

}  // namespace splitrace::platform
