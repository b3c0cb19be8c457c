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

// What a component is to drawing. Found by dynamic_cast once per concrete class and remembered by
// its type_info: a frame visits every component of the scene, and casts were most of its cost.
enum class Part { Other, Body, Canvas, Renderer, Camera, Widget };

Part part_of(const Component& component) {
    static thread_local std::unordered_map<const std::type_info*, Part> known;
    // In front of the map, a small table keyed by the type's address answers nearly every ask
    // without hashing: a race has a few dozen component classes.
    static thread_local std::array<std::pair<const std::type_info*, Part>, 128> recent{};
    const std::type_info& type = typeid(component);
    auto& slot = recent[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % recent.size()];
    if (slot.first == &type) return slot.second;
    if (auto it = known.find(&type); it != known.end()) {
        slot = *it;
        return it->second;
    }
    Part part = Part::Other;
    if (dynamic_cast<const RigidBody*>(&component)) part = Part::Body;
    else if (dynamic_cast<const Canvas*>(&component)) part = Part::Canvas;
    else if (dynamic_cast<const MeshRenderer*>(&component)) part = Part::Renderer;
    else if (dynamic_cast<const Camera*>(&component)) part = Part::Camera;
    else if (dynamic_cast<const Widget*>(&component)) part = Part::Widget;
    known.emplace(&type, part);
    slot = {&type, part};
    return part;
}

}  // namespace

RenderService::RenderService() : renderer_(std::make_unique<NullRenderer>()) {}

RenderService::~RenderService() = default;

void RenderService::set_renderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
    on_demand_ = dynamic_cast<NullRenderer*>(renderer_.get()) != nullptr;
    due_engine_ = nullptr;
    due_scene_ = nullptr;
}

NullRenderer* RenderService::null_renderer() const { return dynamic_cast<NullRenderer*>(renderer_.get()); }

void RenderService::after_physics_step(Engine&, Scene&) {
    for (auto& [mover, poses] : movers_) {
        const SceneObject& o = mover->object();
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

RenderService::StepPoses& RenderService::follow(const Component& mover) {
    auto [it, added] = movers_.try_emplace(&mover);
    StepPoses& p = it->second;
    if (added) {
        const SceneObject& o = mover.object();
        p.previous_position = p.current_position = o.position();
        p.previous_rotation = p.current_rotation = o.rotation();
    }
    return p;
}

void RenderService::follow_movers(Scene& scene) {
    // Without blending a frame follows nothing; once it is back on, the next frame end looks at all.
    if (!interpolate) {
        movers_current_ = false;
        return;
    }
    const auto consider = [this](const Component& c) {
        const Part part = part_of(c);
        if ((part == Part::Body || part == Part::Camera) && c.is_active_and_enabled()) follow(c);
    };
    if (movers_current_) {
        for (const Component* c : scene.switched_on()) consider(*c);
        return;
    }
    // The frame's walk: inactive objects and everything under them are not drawn.
    const auto walk = [&](auto& self, const SceneObject& o) -> void {
        if (!o.active_in_hierarchy()) return;
        for (const auto& c : o.components()) consider(*c);
        for (const auto& child : o.children()) self(self, *child);
    };
    for (const auto& root : scene.roots()) walk(walk, *root);
    movers_current_ = true;
}

RenderService::Pose RenderService::blended(const Component& mover, float alpha) {
    const SceneObject& o = mover.object();
    const Pose now{o.position(), o.rotation()};
    if (!interpolate) return now;
    const StepPoses& p = follow(mover);
    // Moved since the step by something other than a step: drawn where it stands.
    if (now.position != p.current_position || now.rotation != p.current_rotation) return now;
    return Pose{glm::mix(p.previous_position, p.current_position, alpha),
                glm::slerp(p.previous_rotation, p.current_rotation, alpha)};
}

void RenderService::render(Engine& engine, Scene& scene) {
    if (!renderer_->wants_frames()) {
        movers_current_ = false;  // no frame follows what switches on meanwhile
        return;
    }
    if (on_demand_) {
        follow_movers(scene);
        due_engine_ = &engine;
        due_scene_ = &scene;
        return;
    }
    renderer_->draw_frame(build_frame(engine, scene));
}

const FrameView& RenderService::last_frame() {
    if (due_scene_) renderer_->draw_frame(build_frame(*due_engine_, *due_scene_));
    return frame_;
}

// Depth first, carrying the blend of the nearest moving body above and the nearest canvas: what
// each object draws, the cameras and each canvas's widgets, into the frame and the gathering.
void RenderService::gather(const SceneObject& o, const Mat4* correction, const Canvas* canvas, std::size_t& canvases_used) {
    FrameView& frame = frame_;
    Gathered& g = gathered_;
    if (!o.active_in_hierarchy()) return;
    Mat4 own_correction;
    for (const auto& c : o.components()) {
        const Component* component = c.get();
        const Part part = part_of(*component);
        // A canvas lays out its widgets whether or not it is enabled, as canvas_of() finds it.
        if (part == Part::Canvas) canvas = static_cast<const Canvas*>(component);
        if (!component->enabled() || part != Part::Body || !interpolate) continue;
        const Pose drawn = blended(*component, frame.alpha);
        own_correction =
            pose_matrix(drawn.position, drawn.rotation) * glm::inverse(pose_matrix(o.position(), o.rotation()));
        correction = &own_correction;
    }
    for (const auto& c : o.components()) {
        const Component* component = c.get();
        const Part part = part_of(*component);
        if (part == Part::Other || part == Part::Body || part == Part::Canvas || !component->enabled()) continue;
        if (part == Part::Renderer) {
            const auto* r = static_cast<const MeshRenderer*>(component);
            if (!r->mesh || !r->material || r->mesh->indices().empty()) continue;
            Mat4 world = o.world_matrix();
            if (correction) world = *correction * world;
            g.instances.push_back(MeshInstance{world, r->mesh.get(), r->material.get(), &o, r->casts_shadow});
            g.follows_camera.push_back(r->follows_camera);
        } else if (part == Part::Camera) {
            g.cameras.push_back(static_cast<const Camera*>(component));
        } else {
            const auto* widget = static_cast<const Widget*>(component);
            const auto used_end = frame.canvases.begin() + static_cast<std::ptrdiff_t>(canvases_used);
            auto it = std::find_if(frame.canvases.begin(), used_end,
                                   [canvas](const CanvasView& v) { return v.canvas == canvas; });
            if (it == used_end) {
                if (canvases_used == frame.canvases.size()) frame.canvases.emplace_back();
                it = frame.canvases.begin() + static_cast<std::ptrdiff_t>(canvases_used++);
                it->canvas = canvas;
                it->transform = canvas ? canvas->transform() : CanvasTransform{};
            }
            it->widgets.push_back(widget);
        }
    }
    for (const auto& child : o.children()) gather(*child, correction, canvas, canvases_used);
}

// One camera's view: its eye and projection, and the instances it sees, the background first.
void RenderService::view_of(const Camera* camera, CameraView& view) {
    const FrameView& frame = frame_;
    const Gathered& g = gathered_;
    view.instances.clear();
    view.camera = camera;
    view.canvas = camera->canvas_transform();
    const Pose eye = blended(*camera, frame.alpha);
    view.eye = eye.position;
    view.view = glm::inverse(pose_matrix(eye.position, eye.rotation));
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

const FrameView& RenderService::build_frame(Engine& engine, Scene& scene) {
    due_engine_ = nullptr;
    due_scene_ = nullptr;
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
    for (const auto& root : scene.roots()) gather(*root, nullptr, nullptr, canvases_used);
    frame.canvases.resize(canvases_used);

    // By depth, scene order kept among equals: an insertion sort of the few cameras, as
    // std::stable_sort would take a buffer from the heap every frame.
    for (std::size_t i = 1; i < g.cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && g.cameras[j]->depth < g.cameras[j - 1]->depth; --j)
            std::swap(g.cameras[j], g.cameras[j - 1]);
    for (const Camera* camera : g.cameras) {
        if (cameras_used == frame.cameras.size()) frame.cameras.emplace_back();
        view_of(camera, frame.cameras[cameras_used++]);
    }
    frame.cameras.resize(cameras_used);
    // The walk followed every body and camera on show.
    movers_current_ = interpolate;
    return frame;
}

void RenderService::scene_closing(Engine&, Scene&) {
    due_engine_ = nullptr;
    due_scene_ = nullptr;
    movers_current_ = false;
    movers_.clear();
    frame_.cameras.clear();
    frame_.canvases.clear();
}

void RenderService::component_destroyed(Engine&, const Component& component) {
    movers_.erase(&component);
    // Whatever the last frame points at may be gone: it is not drawn again, nor built late.
    due_engine_ = nullptr;
    due_scene_ = nullptr;
    frame_.cameras.clear();
    frame_.canvases.clear();
}

bool presenting(const Engine& engine) {
    const RenderService* service = engine.service<RenderService>();
    return !service || service->presenting();
}

RenderService& render_service(Engine& engine) {
    if (RenderService* found = engine.service<RenderService>()) return *found;
    return engine.add_service(std::make_unique<RenderService>());
}

}  // namespace splitrace::platform
