// The render service: at the end of each frame it gathers what every camera of the active scene sees
// and the widgets of every canvas into a FrameView and hands it to the renderer back end (a
// NullRenderer until the windowed build sets its own). Headless, nothing looks at a frame unless a
// test asks: for the NullRenderer the frame is only marked due at the end of the frame and built
// the first time last_frame() asks for it, from the scene as it then stands; a headless race would
// otherwise spend a quarter of its time on pictures nobody sees. It also keeps the pose of each body and each
// camera at the last two physics steps, so that drawing blends between them by the frame's step
// fraction: motion looks smooth at any refresh rate while the game itself only ever sees whole
// steps. What moved since the last step (a free-look camera turned in a frame tick, a car put back
// on the road) is drawn where it stands.
// One per engine, found or made by render_service(engine). Main thread only.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/renderer.h"

namespace splitrace::platform {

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
    // Whether what only a picture shows is kept up to date (wheel models following their wheels,
    // a body's squat and lean) while the NullRenderer is the back end: on by default, for tests
    // that look; a headless run of the game that no script reads it from turns it off before the
    // game boots (what it skips stops ticking for good). A back end that draws always has it.
    bool present_unseen = true;
    bool presenting() const { return present_unseen || !on_demand_; }
    Vec3 light_direction = glm::normalize(Vec3(-0.4f, -1.0f, 0.3f));

    // The frame of the last frame's end (also what the back end got). With the NullRenderer it is
    // built here, once, the first time it is asked for after that frame.
    const FrameView& last_frame();
    // Builds the frame for `scene` now, as the end of a frame does; for tests and screenshots.
    const FrameView& build_frame(Engine& engine, Scene& scene);

    // --- engine side
    void after_physics_step(Engine& engine, Scene& scene) override;
    void render(Engine& engine, Scene& scene) override;
    void scene_closing(Engine& engine, Scene& scene) override;
    void component_destroyed(Engine& engine, const Component& component) override;

private:
    struct StepPoses {
        Vec3 previous_position{0.0f}, current_position{0.0f};
        Quat previous_rotation = identity_rotation(), current_rotation = identity_rotation();
    };
    struct Pose {
        Vec3 position;
        Quat rotation;
    };

    // Where to draw the object of `mover` (a body or a camera) at `alpha` between the last two steps.
    Pose blended(const Component& mover, float alpha);
    // Starts keeping the step poses of `mover` from where it stands, as the first frame that draws
    // it does.
    StepPoses& follow(const Component& mover);
    // At the end of a frame that is not built now: follows every body and camera that a frame
    // built now would draw, so that one built later blends them from the same poses. Reads only
    // what switched on since the last frame's end once the set is known.
    void follow_movers(Scene& scene);
    // The parts of build_frame: the scene walked, and each camera's view made.
    void gather(const SceneObject& o, const Mat4* correction, const Canvas* canvas, std::size_t& canvases_used);
    void view_of(const Camera* camera, CameraView& view);

    // What the scene walk finds, kept between frames with its room.
    struct Gathered {
        std::vector<MeshInstance> instances;
        std::vector<bool> follows_camera;
        std::vector<const Camera*> cameras;
    };

    std::unique_ptr<Renderer> renderer_;
    bool on_demand_ = true;  // the back end is the NullRenderer: frames are built when asked for
    // The frame that ended without being built, on demand; null once built or its scene is gone.
    Engine* due_engine_ = nullptr;
    Scene* due_scene_ = nullptr;
    // Every body and camera on show at the last frame's end is in movers_: from then on only what
    // switched on needs a look. False until a frame end of this scene has walked it.
    bool movers_current_ = false;
    FrameView frame_;
    Gathered gathered_;
    std::unordered_map<const Component*, StepPoses> movers_;
};

// The engine's render service, added the first time anything asks for it.
RenderService& render_service(Engine& engine);
// Whether the engine's render service keeps what only a picture shows up to date (presenting()).
bool presenting(const Engine& engine);

}  // namespace splitrace::platform
