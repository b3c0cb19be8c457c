// The camera's viewport on a real screen size and the view and projection it draws with.
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

void expect_near(Vec4 actual, Vec4 expected, float tolerance = 1e-4f) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

TEST(Camera, ViewportInPixelsAndAspect) {
    struct Case {
        const char* what;
        Vec2 min, max;
        Vec4 pixels;
        float aspect;
    };
    const Vec2 portrait{1080, 1920};
    const Case cases[] = {
        {"full screen", {0, 0}, {1, 1}, {0, 0, 1080, 1920}, 1080.0f / 1920.0f},
        {"top half", {0, 0.5f}, {1, 1}, {0, 960, 1080, 960}, 1.125f},
        {"bottom half", {0, 0}, {1, 0.5f}, {0, 0, 1080, 960}, 1.125f},
        {"reaching off screen is clipped", {-0.5f, 0.5f}, {0.5f, 1.5f}, {0, 960, 540, 960}, 0.5625f},
        {"inside out is empty", {0.6f, 0}, {0.4f, 1}, {648, 0, 0, 1920}, 1.0f},
    };
    testing::HeadlessScene scene;
    Camera& camera = scene.add_object("Camera").add<Camera>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.set_viewport(c.min, c.max);
        expect_near(camera.pixel_rect(portrait), c.pixels);
        EXPECT_NEAR(camera.aspect(portrait), c.aspect, 1e-5f);
    }
}

TEST(Camera, ViewAndProjectionFollowTheObjectsPose) {
    testing::HeadlessScene scene;
    SceneObject& object = scene.add_object("Camera");
    Camera& camera = object.add<Camera>();
    camera.near_plane = 1.0f;
    camera.far_plane = 100.0f;
    object.set_position({0, 0, -5});

    const Vec4 origin = camera.view_matrix() * Vec4(0, 0, 0, 1);
    expect_near(origin, {0, 0, 5, 1});
    const Vec4 right = camera.view_matrix() * Vec4(1, 0, 0, 1);
    EXPECT_NEAR(right.x, 1.0f, 1e-5f);

    // Rolled half a turn about its forward axis, the world's right lands on the picture's left.
    object.set_euler_angles({0, 0, 180});
    const Vec4 rolled = camera.view_matrix() * Vec4(1, 1, 0, 1);
    expect_near(rolled, {-1, -1, 5, 1});

    // Depth runs from -1 at the near plane to +1 at the far plane, in front of the camera.
    const Mat4 projection = camera.projection_matrix(1.0f);
    for (auto [z, ndc] : {std::pair{1.0f, -1.0f}, std::pair{100.0f, 1.0f}}) {
        const Vec4 clip = projection * Vec4(0, 0, z, 1);
        EXPECT_GT(clip.w, 0.0f);
        EXPECT_NEAR(clip.z / clip.w, ndc, 1e-4f);
    }
    // A 60 degree field of view: a point at 30 degrees above the axis lands on the top edge.
    const Vec4 edge = projection * Vec4(0, std::tan(glm::radians(30.0f)) * 10.0f, 10.0f, 1);
    EXPECT_NEAR(edge.y / edge.w, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace splitrace::platform
