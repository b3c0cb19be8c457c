#include "platform/render_service.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <typeinfo>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/canvas.h"
#include "platform/graphics_quality.h"
#include "platform/mesh_renderer.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "platform/widget.h"

namespace splitrace::platform {

namespace {

// A body that moved further than this in one step was put there, not driven: no blending across it.
constexpr float teleport_distance = 5.0f;  // metres

Mat4 pose_matrix(Vec3 position, Quat rotation) { return glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation); }

// The six planes of a view-projection matrix, each (normal, distance) with the inside positive.
std::array<Vec4, 6> frustum_planes(const Mat4& m) {
    const Mat4 t = glm::transpose(m);
    std::array<Vec4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
    return planes;
}

bool sphere_inside(const std::array<Vec4, 6>& planes, Vec3 centre, float radius) {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
}

float largest_scale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

}  // namespace

RenderService::RenderService() : renderer_(std::make_unique<NullRenderer>()) {}

RenderService::~RenderService() = default;

void RenderService::set_renderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
}

NullRenderer* RenderService::null_renderer() const { return dynamic_cast<NullRenderer*>(renderer_.get()); }

void RenderService::after_physics_step(Engine&, Scene&) {
    for (auto& [body, poses] : bodies_) {
        const SceneObject& o = body->object();
        poses.previous_position = poses.current_position;
        poses.previous_rotation = poses.current_rotation;
        poses.current_position = o.position();
        poses.current_rotation = o.rotation();
        if (glm::length(poses.current_position - poses.previous_position) > teleport_distance) {
            poses.previous_position = poses.current_position;
            poses.previous_rotation = poses.current_rotation;
        }
    }
}

void RenderService::render(Engine& engine, Scene& scene) {
    if (!renderer_->wants_frames()) return;
    renderer_->draw_frame(build_frame(engine, scene));
}

const FrameView& RenderService::build_frame(Engine& engine, Scene& scene) {
    FrameView& frame = frame_;
    frame.screen_size = screen(engine).size();
    frame.alpha = interpolate ? engine.clock().step_fraction() : 1.0f;
    frame.draw_distance = graphics_quality(engine).preset().draw_distance;
    frame.light_direction = light_direction;
    // Views keep their lists' room from frame to frame: a frame like the last allocates nothing.
    std::size_t cameras_used = 0, canvases_used = 0;
    for (CanvasView& v : frame.canvases) v.widgets.clear();

    Gathered& g = gathered_;
    g.instances.clear();
    g.follows_camera.clear();
    g.cameras.clear();
    // Depth first, carrying the blend of the nearest moving body above and the nearest canvas.
    const auto walk = [&](auto& self, const SceneObject& o, const Mat4* correction, const Canvas* canvas) -> void {
        if (!o.active_in_hierarchy()) return;
        Mat4 own_correction;
        for (const auto& c : o.components()) {
            const Component* component = c.get();
            const unsigned kind = kind_of(*component);
            // A canvas lays out its widgets whether or not it is enabled, as canvas_of() finds it.
            if (kind & kind_canvas) canvas = static_cast<const Canvas*>(component);
            if (!component->enabled()) continue;
            if (kind & kind_body && interpolate) {
                const auto* body = static_cast<const RigidBody*>(component);
                auto [it, added] = bodies_.try_emplace(body);
                if (added) {
                    it->second.previous_position = it->second.current_position = o.position();
                    it->second.previous_rotation = it->second.current_rotation = o.rotation();
                }
                const BodyPoses& p = it->second;
                const Vec3 position = glm::mix(p.previous_position, p.current_position, frame.alpha);
                const Quat rotation = glm::slerp(p.previous_rotation, p.current_rotation, frame.alpha);
                own_correction = pose_matrix(position, rotation) * glm::inverse(pose_matrix(o.position(), o.rotation()));
                correction = &own_correction;
            }
        }
        for (const auto& c : o.components()) {
            const Component* component = c.get();
            if (!component->enabled()) continue;
            const unsigned kind = kind_of(*component);
            if (kind & kind_mesh_renderer) {
                const auto* r = static_cast<const MeshRenderer*>(component);
                if (!r->mesh || !r->material || r->mesh->indices().empty()) continue;
                Mat4 world = o.world_matrix();
                if (correction) world = *correction * world;
                g.instances.push_back(MeshInstance{world, r->mesh.get(), r->material.get(), &o, r->casts_shadow});
                g.follows_camera.push_back(r->follows_camera);
            } else if (kind & kind_camera) {
                g.cameras.push_back(static_cast<const Camera*>(component));
            } else if (kind & kind_widget) {
                const auto used_end = frame.canvases.begin() + static_cast<std::ptrdiff_t>(canvases_used);
                auto it = std::find_if(frame.canvases.begin(), used_end,
                                       [canvas](const CanvasView& v) { return v.canvas == canvas; });
                if (it == used_end) {
                    if (canvases_used == frame.canvases.size()) frame.canvases.emplace_back();
                    it = frame.canvases.begin() + static_cast<std::ptrdiff_t>(canvases_used++);
                    it->canvas = canvas;
                    it->transform = canvas ? canvas->transform() : CanvasTransform{};
                }
                it->widgets.push_back(static_cast<const Widget*>(component));
            }
        }
        for (const auto& child : o.children()) self(self, *child, correction, canvas);
    };
    for (const auto& root : scene.roots()) walk(walk, *root, nullptr, nullptr);
    frame.canvases.resize(canvases_used);

    // By depth, scene order kept among equals: an insertion sort of the few cameras, as
    // std::stable_sort would take a buffer from the heap every frame.
    for (std::size_t i = 1; i < g.cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && g.cameras[j]->depth < g.cameras[j - 1]->depth; --j)
            std::swap(g.cameras[j], g.cameras[j - 1]);
    for (const Camera* camera : g.cameras) {
        if (cameras_used == frame.cameras.size()) frame.cameras.emplace_back();
        CameraView& view = frame.cameras[cameras_used++];
        view.instances.clear();
        view.camera = camera;
        view.canvas = camera->canvas_transform();
        view.eye = camera->object().position();
        view.view = camera->view_matrix();
        const float far_plane = std::max(camera->near_plane * 2.0f, std::min(camera->far_plane, frame.draw_distance));
        view.projection = glm::perspectiveLH_NO(glm::radians(camera->field_of_view), view.canvas.aspect(frame.screen_size),
                                                camera->near_plane, far_plane);
        view.clear = camera->clear;
        view.background = camera->background;
        const auto planes = frustum_planes(view.projection * view.view);
        // The sky and other background pieces first, round the eye and inside the far plane.
        for (std::size_t i = 0; i < g.instances.size(); ++i) {
            if (!g.follows_camera[i] && !g.instances[i].material->background) continue;
            MeshInstance instance = g.instances[i];
            if (g.follows_camera[i]) {
                const float fit = std::min(1.0f, 0.9f * far_plane / std::max(instance.mesh->radius(), 1e-3f));
                Mat4 turn = instance.world;
                turn[3] = Vec4(0, 0, 0, 1);
                instance.world = glm::translate(Mat4(1.0f), view.eye) * glm::scale(Mat4(1.0f), Vec3(fit)) * turn;
            }
            view.instances.push_back(instance);
        }
        for (std::size_t i = 0; i < g.instances.size(); ++i) {
            const MeshInstance& instance = g.instances[i];
            if (g.follows_camera[i] || instance.material->background) continue;
            const Vec3 centre = Vec3(instance.world * Vec4(instance.mesh->centre(), 1.0f));
            if (!sphere_inside(planes, centre, instance.mesh->radius() * largest_scale(instance.world))) continue;
            view.instances.push_back(instance);
        }
    }
    frame.cameras.resize(cameras_used);
    return frame;
}

// What a component is to the frame, worked out once per class: a race holds thousands of
// components, and five casts each per frame cost more than the rest of the frame.
unsigned RenderService::kind_of(const Component& component) {
    const std::type_info* type = &typeid(component);
    // A few dozen classes: a small table keyed by the type's address answers nearly every ask.
    auto& recent = recent_kinds_[(reinterpret_cast<std::uintptr_t>(type) >> 4) % recent_kinds_.size()];
    if (recent.first == type) return recent.second;
    if (auto it = kinds_.find(type); it != kinds_.end()) {
        recent = *it;
        return it->second;
    }
    unsigned kind = 0;
    if (dynamic_cast<const Canvas*>(&component)) kind |= kind_canvas;
    if (dynamic_cast<const RigidBody*>(&component)) kind |= kind_body;
    if (dynamic_cast<const MeshRenderer*>(&component)) kind |= kind_mesh_renderer;
    if (dynamic_cast<const Camera*>(&component)) kind |= kind_camera;
    if (dynamic_cast<const Widget*>(&component)) kind |= kind_widget;
    kinds_.emplace(type, kind);
    recent = {type, kind};
    return kind;
}

void RenderService::scene_closing(Engine&, Scene&) {
    bodies_.clear();
    frame_.cameras.clear();
    frame_.canvases.clear();
}

void RenderService::component_destroyed(Engine&, const Component& component) {
    if (const auto* body = dynamic_cast<const RigidBody*>(&component)) bodies_.erase(body);
    // Whatever the last frame points at may be gone: it is not drawn again.
    frame_.cameras.clear();
    frame_.canvases.clear();
}

RenderService& render_service(Engine& engine) {
    if (RenderService* found = engine.service<RenderService>()) return *found;
    return engine.add_service(std::make_unique<RenderService>());
}

}  // namespace splitrace::platform
