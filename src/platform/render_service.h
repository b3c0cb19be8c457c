// The render service: at the end of each frame it gathers what every camera of the active scene sees
// and the widgets of every canvas into a FrameView and hands it to the renderer back end (a
// NullRenderer until the windowed build sets its own). It also keeps the pose of each moving body at
// the last two physics steps, so that drawing blends between them by the frame's step fraction:
// motion looks smooth at any refresh rate while the game itself only ever sees whole steps.
// One per engine, found or made by render_service(engine). Main thread only.
#pragma once

#include <array>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/renderer.h"

namespace splitrace::platform {

class RigidBody;

class RenderService : public EngineService {
public:
    RenderService();
    ~RenderService() override;

    Renderer& renderer() const { return *renderer_; }
    // Replaces the back end (the windowed build's OpenGL renderer); null puts a NullRenderer back.
    void set_renderer(std::unique_ptr<Renderer> renderer);
    // The back end as a NullRenderer, or null when another one is set.
    NullRenderer* null_renderer() const;

    // Whether poses are blended between physics steps (on by default). Off: drawn as they stand.
    bool interpolate = true;
    Vec3 light_direction = glm::normalize(Vec3(-0.4f, -1.0f, 0.3f));

    // The frame built last (also what the back end got).
    const FrameView& last_frame() const { return frame_; }
    // Builds the frame for `scene` now, as the end of a frame does; for tests and screenshots.
    const FrameView& build_frame(Engine& engine, Scene& scene);

    // --- engine side
    void after_physics_step(Engine& engine, Scene& scene) override;
    void render(Engine& engine, Scene& scene) override;
    void scene_closing(Engine& engine, Scene& scene) override;
    void component_destroyed(Engine& engine, const Component& component) override;

private:
    struct BodyPoses {
        Vec3 previous_position{0.0f}, current_position{0.0f};
        Quat previous_rotation = identity_rotation(), current_rotation = identity_rotation();
    };

    // The world matrix to draw `object` with: its own, moved along with the blended pose of the
    // nearest body at or above it.
    Mat4 draw_matrix(const SceneObject& object, float alpha) const;

    static constexpr unsigned kind_canvas = 1, kind_body = 2, kind_mesh_renderer = 4, kind_camera = 8, kind_widget = 16;
    unsigned kind_of(const Component& component);

    // What the scene walk finds, kept between frames with its room.
    struct Gathered {
        std::vector<MeshInstance> instances;
        std::vector<bool> follows_camera;
        std::vector<const Camera*> cameras;
    };

    std::unique_ptr<Renderer> renderer_;
    FrameView frame_;
    Gathered gathered_;
    std::unordered_map<const std::type_info*, unsigned> kinds_;
    std::array<std::pair<const std::type_info*, unsigned>, 128> recent_kinds_{};
    std::unordered_map<const RigidBody*, BodyPoses> bodies_;
};

// The engine's render service, added the first time anything asks for it.
RenderService& render_service(Engine& engine);

}  // namespace splitrace::platform
