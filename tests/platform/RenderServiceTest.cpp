// The render service: what each camera of a scene would draw (in depth order, culled to its
// frustum and the draw distance, the sky round its eye), which canvas each widget is drawn on, and
// bodies drawn blended between physics steps without the game ever seeing the blend.
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/collider.h"
#include "platform/graphics_quality.h"
#include "platform/mesh_renderer.h"
#include "platform/physics_world.h"
#include "platform/render_service.h"
#include "platform/rigid_body.h"
#include "platform/text_label.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

std::shared_ptr<const Mesh> cube() {
    static const auto mesh = MeshBuilder().box(Vec3(0.0f), Vec3(1.0f), Vec4(1.0f)).build("cube");
    return mesh;
}

SceneObject& add_cube(testing::HeadlessScene& game, std::string name, Vec3 at) {
    SceneObject& o = game.add_object(std::move(name));
    o.set_position(at);
    o.add<MeshRenderer>(cube(), make_material("grey"));
    return o;
}

TEST(RenderService, EachCameraDrawsWhatIsInFrontOfItWithinTheDrawDistanceLowestDepthFirst) {
    testing::HeadlessScene game;
    RenderService& service = render_service(game.engine());
    graphics_quality(game.engine()).set_level(0);
    const float reach = graphics_quality(game.engine()).preset().draw_distance;

    SceneObject& ahead = add_cube(game, "Ahead", {0, 0, 10});
    SceneObject& behind = add_cube(game, "Behind", {0, 0, -10});
    SceneObject& far = add_cube(game, "Far", {0, 0, reach + 20});
    SceneObject& hidden = add_cube(game, "Hidden", {0, 0, 12});
    hidden.set_active(false);
    SceneObject& switched_off = add_cube(game, "SwitchedOff", {0, 0, 14});
    switched_off.get<MeshRenderer>()->set_enabled(false);
    SceneObject& sky = game.add_object("Sky");
    auto& dome =
        sky.add<MeshRenderer>(MeshBuilder().sky_dome(5000, 8, Vec4(1), Vec4(1), 10).build("sky"), make_material("sky"));
    dome.follows_camera = true;

    SceneObject& back = game.add_object("BackCamera");
    back.add<Camera>().depth = 1;
    back.set_euler_angles({0, 180, 0});  // facing -z
    SceneObject& front = game.add_object("FrontCamera");
    front.add<Camera>().set_viewport({0, 0}, {1, 0.5f});
    game.run_frames(1);

    const FrameView& frame = service.last_frame();
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].camera->object().name(), "FrontCamera");  // depth 0 before depth 1
    EXPECT_EQ(frame.screen_size, Vec2(720, 1280));
    const CameraView& f = *find_camera_view(frame, "FrontCamera");
    EXPECT_TRUE(draws(f, ahead));
    EXPECT_FALSE(draws(f, behind));
    EXPECT_FALSE(draws(f, far));
    EXPECT_FALSE(draws(f, hidden));
    EXPECT_FALSE(draws(f, switched_off));
    const CameraView& b = *find_camera_view(frame, "BackCamera");
    EXPECT_TRUE(draws(b, behind));
    EXPECT_FALSE(draws(b, ahead));
    // The sky comes first, round the eye and shrunk inside the far plane, for every camera.
    for (const CameraView* view : {&f, &b}) {
        ASSERT_FALSE(view->instances.empty());
        EXPECT_EQ(view->instances.front().object, &sky);
        const Vec4 rim = view->instances.front().world * Vec4(5000, 0, 0, 1);
        EXPECT_LT(glm::length(Vec3(rim) - view->eye), reach);
    }
    // The projection's far plane is the draw distance, its aspect the viewport's (720 by 640).
    const Vec4 edge = f.projection * Vec4(0, 0, reach, 1);
    EXPECT_NEAR(edge.z / edge.w, 1.0f, 1e-3f);
    EXPECT_NEAR(f.projection[1][1] / f.projection[0][0], 720.0f / 640.0f, 1e-4f);
    ASSERT_NE(service.null_renderer(), nullptr);
    EXPECT_EQ(service.null_renderer()->frames_drawn(), 1);
    EXPECT_EQ(service.null_renderer()->last_frame(), &frame);
}

// Headless, nothing draws: a frame is built only when asked for, once, and shows the end of the
// frame that ran last; a frame whose scene has closed is never built from it.
TEST(RenderService, HeadlessFramesAreBuiltOnlyWhenAskedForOnceEach) {
    testing::HeadlessScene game;
    RenderService& service = render_service(game.engine());
    SceneObject& box = add_cube(game, "Box", {0, 0, 10});
    game.add_object("Camera").add<Camera>();
    game.run_frames(50);
    const NullRenderer& null = *service.null_renderer();
    EXPECT_EQ(null.frames_drawn(), 0);

    box.set_position({0, 0, 15});
    game.run_frames(1);
    const FrameView& frame = service.last_frame();
    EXPECT_EQ(&service.last_frame(), &frame);
    EXPECT_EQ(null.frames_drawn(), 1);  // asked twice, built once
    EXPECT_EQ(null.last_frame(), &frame);
    ASSERT_EQ(frame.cameras.size(), 1u);
    ASSERT_TRUE(draws(frame.cameras[0], box));
    for (const MeshInstance& m : frame.cameras[0].instances) {
        if (m.object == &box) { EXPECT_EQ(Vec3(m.world[3]), Vec3(0, 0, 15)); }
    }

    // A scene opened between frames closes this one at once: its frame, never built, never will be.
    game.engine().open_scene(game.engine().make_scene("Next"));
    EXPECT_TRUE(service.last_frame().cameras.empty());
    EXPECT_EQ(null.frames_drawn(), 1);
    game.run_frames(1);
    EXPECT_TRUE(service.last_frame().cameras.empty());  // the new scene has no camera
    EXPECT_EQ(null.frames_drawn(), 2);
}

TEST(RenderService, WidgetsAreDrawnOnTheirCanvasesInSceneOrder) {
    testing::HeadlessScene game;
    RenderService& service = render_service(game.engine());
    SceneObject& hud = game.add_object("Hud");
    hud.add<Canvas>().set_viewport({0, 0.5f}, {1, 1}).set_rotation(CanvasRotation::UpsideDown);
    auto& laps = hud.add_child("Laps").add<TextLabel>("Laps 0/3");
    auto& hidden = hud.add_child("Hidden").add<TextLabel>("x");
    hidden.object().set_active(false);
    auto& title = game.add_object("Title").add<TextLabel>("Splitrace");
    auto& more = hud.add_child("Position").add<TextLabel>("1st");
    game.run_frames(1);

    const FrameView& frame = service.last_frame();
    ASSERT_EQ(frame.canvases.size(), 2u);
    EXPECT_EQ(frame.canvases[0].canvas, hud.get<Canvas>());
    EXPECT_EQ(frame.canvases[0].transform.rotation, CanvasRotation::UpsideDown);
    EXPECT_EQ(frame.canvases[0].widgets, (std::vector<const Widget*>{&laps, &more}));
    EXPECT_EQ(frame.canvases[1].canvas, nullptr);  // the full-screen one
    EXPECT_EQ(find_canvas_view(frame, title), &frame.canvases[1]);
    EXPECT_EQ(find_canvas_view(frame, hidden), nullptr);
}

// A block sliding at 10 m/s on no gravity, seen by a camera and drawn at 100 frames a second: two
// frames a physics step.
struct Slider {
    testing::HeadlessScene game;
    SceneObject& block = add_cube(game, "Block", {0, 0, 0});
    explicit Slider(bool with_renderer) {
        if (with_renderer) render_service(game.engine());
        game.scene().physics().set_gravity(Vec3(0.0f));
        block.add<Collider>().set_box(Vec3(1.0f));
        block.add<RigidBody>();
        SceneObject& camera = game.add_object("Camera");
        camera.set_position({0, 0, -20});
        camera.add<Camera>();
        game.run_frames(1);
        block.get<RigidBody>()->set_velocity({10, 0, 0});
    }
    Vec3 drawn_at() {
        for (const MeshInstance& m : render_service(game.engine()).last_frame().cameras.at(0).instances)
            if (m.object == &block) return Vec3(m.world[3]);
        ADD_FAILURE() << "the block is not drawn";
        return Vec3(0.0f);
    }
};

TEST(RenderService, BodiesAreDrawnBlendedBetweenStepsAndTheGameNeverSeesIt) {
    Slider drawn(true), plain(false);
    std::vector<float> drawn_x, game_x;
    for (int i = 0; i < 10; ++i) {
        drawn.game.run_frames(1, 0.01f);
        plain.game.run_frames(1, 0.01f);
        EXPECT_EQ(drawn.block.position(), plain.block.position()) << "frame " << i;
        game_x.push_back(drawn.block.position().x);
        drawn_x.push_back(drawn.drawn_at().x);
    }
    // The game moves in whole steps, every other frame; the picture moves every frame, half a step
    // at a time, one step behind.
    for (std::size_t i = 2; i < drawn_x.size(); ++i) {
        EXPECT_NEAR(drawn_x[i] - drawn_x[i - 1], 0.1f, 1e-3f) << "frame " << i;
        EXPECT_LE(drawn_x[i], game_x[i] + 1e-4f);
        EXPECT_GE(drawn_x[i], game_x[i] - 0.2f - 1e-4f);
    }
    int moved = 0;
    for (std::size_t i = 1; i < game_x.size(); ++i) moved += game_x[i] != game_x[i - 1];
    EXPECT_EQ(moved, 5);  // nine frames after the first, five steps: the game only sees whole steps

    // Put somewhere by game code, a body is drawn there at once, not swept across the gap.
    drawn.block.set_position({0, 0, 60});
    drawn.game.run_frames(2, 0.01f);
    EXPECT_LT(glm::length(drawn.drawn_at() - drawn.block.position()), 0.2f);
}

TEST(RenderService, ACameraMovedByStepsIsBlendedOneMovedEachFrameIsDrawnWhereItStands) {
    struct Dolly : Component {
        bool by_steps = true;
        void physics_tick() override {
            if (by_steps) object().set_position(object().position() + Vec3(0.1f, 0, 0));
        }
        void frame_tick() override {
            if (!by_steps) object().set_position(object().position() + Vec3(0.1f, 0, 0));
        }
    };
    testing::HeadlessScene game;
    RenderService& service = render_service(game.engine());
    SceneObject& camera = game.add_object("Camera");
    camera.add<Camera>();
    Dolly& dolly = camera.add<Dolly>();
    game.run_frames(2, 0.01f);
    std::vector<float> eye;
    for (int i = 0; i < 6; ++i) {
        game.run_frames(1, 0.01f);
        eye.push_back(service.last_frame().cameras.at(0).eye.x);
    }
    for (std::size_t i = 1; i < eye.size(); ++i) EXPECT_NEAR(eye[i] - eye[i - 1], 0.05f, 1e-4f) << "frame " << i;

    dolly.by_steps = false;
    game.run_frames(3, 0.01f);
    EXPECT_EQ(service.last_frame().cameras.at(0).eye, camera.position());
    EXPECT_EQ(service.last_frame().cameras.at(0).view, camera.get<Camera>()->view_matrix());
}

// A frame built on demand is the frame its frame's end would have built, blends included: bodies
// and cameras are followed from the frame end that first shows them, built or not. Two twins, one
// drawn by a back end that takes every frame, one headless and asked only now and then; a body that
// switches on midway and a camera moved by steps, at two frames a step.
TEST(RenderService, AFrameBuiltWhenAskedIsTheOneItsFrameEndWouldHaveBuilt) {
    struct Every : Renderer {
        std::vector<Mat4> worlds;
        Vec3 eye{0.0f};
        void draw_frame(const FrameView& frame) override {
            worlds.clear();
            for (const MeshInstance& m : frame.cameras.at(0).instances) worlds.push_back(m.world);
            eye = frame.cameras.at(0).eye;
        }
    };
    struct Dolly : Component {
        void physics_tick() override { object().set_position(object().position() + Vec3(0.1f, 0, 0)); }
    };
    struct Twin {
        testing::HeadlessScene game;
        SceneObject& late = add_cube(game, "Late", {2, 0, 0});
        explicit Twin(Every* every) {
            if (every) render_service(game.engine()).set_renderer(std::unique_ptr<Renderer>(every));
            render_service(game.engine());
            game.scene().physics().set_gravity(Vec3(0.0f));
            for (SceneObject* o : {&add_cube(game, "Block", {0, 0, 0}), &late}) {
                o->add<Collider>().set_box(Vec3(1.0f));
                o->add<RigidBody>();
            }
            late.set_active(false);
            SceneObject& camera = game.add_object("Camera");
            camera.set_position({0, 0, -20});
            camera.add<Camera>();
            camera.add<Dolly>();
            game.run_frames(1);
            game.find("Block").get<RigidBody>()->set_velocity({10, 0, 0});
        }
        void frame(int i) {
            if (i == 5) {
                late.set_active(true);
                late.get<RigidBody>()->set_velocity({0, 10, 0});
            }
            game.run_frames(1, 0.01f);
        }
    };
    Every* every = new Every;
    Twin drawn(every), asked(nullptr);
    RenderService& service = render_service(asked.game.engine());
    for (int i = 0; i < 20; ++i) {
        drawn.frame(i);
        asked.frame(i);
        if (i != 4 && i != 9 && i != 10 && i != 19) continue;
        SCOPED_TRACE("frame " + std::to_string(i));
        const CameraView& view = service.last_frame().cameras.at(0);
        EXPECT_EQ(view.eye, every->eye);
        ASSERT_EQ(view.instances.size(), every->worlds.size());
        for (std::size_t k = 0; k < every->worlds.size(); ++k) EXPECT_EQ(view.instances[k].world, every->worlds[k]);
    }
    EXPECT_EQ(service.null_renderer()->frames_drawn(), 4);
}

}  // namespace
}  // namespace splitrace::platform
