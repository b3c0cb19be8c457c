// Canvases: the mappings between screen pixels, screen fractions and canvas points, upright and
// turned, and which canvas a widget is laid out on.
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/widget.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

// Checks the canvas arithmetic against pixel positions worked out by hand, then how widgets and a
// camera find their canvas in a small headless scene. The first test needs no scene: each row goes
// from canvas point to pixels and back through the comparison here, which allows 1e-4 on each axis
// because the mappings work in floats. The second test builds its objects first and asks
// afterwards, so the answers come from the hierarchy.
void expect_near(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST(Canvas, MapsPixelsToItsOwnCornersUprightAndTurned) {
    const Vec2 screen{720, 1280};
    const CanvasTransform whole{};
    // Viewport corners are screen fractions with y up, while pixels count y down, so 0.5 to 1 here
    // covers pixel rows 0 to 640.
    const CanvasTransform top{{0, 0.5f}, {1, 1}, CanvasRotation::UpsideDown};
    const CanvasTransform bottom{{0, 0}, {1, 0.5f}, CanvasRotation::Upright};
    struct Case {
        const char* what;
        const CanvasTransform& canvas;
        Vec2 canvas_point;
        Vec2 pixels;  // y down from the top of the screen
    };
    // The steer control row by hand: the turn makes (0.1, 0.1) into (0.9, 0.9), which in the top
    // half is screen fraction (0.9, 0.95), so x is 0.9 * 720 = 648 and y is (1 - 0.95) * 1280 =
    // 64.
    const Case cases[] = {
        {"whole screen, bottom left", whole, {0, 0}, {0, 1280}},
        {"whole screen, top right", whole, {1, 1}, {720, 0}},
        {"bottom half, its top left is the screen's middle", bottom, {0, 1}, {0, 640}},
        {"bottom half, its middle", bottom, {0.5f, 0.5f}, {360, 960}},
        // Turned: player 1's bottom left corner is the screen's top right one.
        {"top half turned, bottom left", top, {0, 0}, {720, 0}},
        {"top half turned, top right", top, {1, 1}, {0, 640}},
        {"top half turned, a steer control near its bottom left", top, {0.1f, 0.1f}, {648, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_near(c.canvas.to_pixels(c.canvas_point, screen), c.pixels);
        expect_near(c.canvas.from_pixels(c.pixels, screen), c.canvas_point);
        // The corner rows lie exactly on a viewport's edge, so the edges have to count as inside.
        EXPECT_TRUE(c.canvas.contains_pixel(c.pixels, screen));
    }
    EXPECT_FALSE(top.contains_pixel({100, 900}, screen));
    EXPECT_FALSE(bottom.contains_pixel({100, 300}, screen));
    EXPECT_FALSE(whole.contains_pixel({-1, 10}, screen));
    EXPECT_FALSE(whole.contains_pixel({10, 10}, {0, 0}));  // no screen yet
    EXPECT_NEAR(top.aspect(screen), 720.0f / 640.0f, 1e-5f);
    // An empty viewport maps everything to its corner instead of dividing by zero.
    const CanvasTransform empty{{0.5f, 0.5f}, {0.5f, 0.5f}, CanvasRotation::Upright};
    expect_near(empty.from_pixels({10, 10}, screen), {0, 0});
    EXPECT_EQ(empty.aspect(screen), 1.0f);
}

TEST(Canvas, AWidgetBelongsToTheNearestCanvasAboveItAndACameraSharesItsViewport) {
    testing::HeadlessScene scene;
    SceneObject& ui = scene.add_object("UI");
    Widget& loose = ui.add_child("Loose").add<Widget>();
    SceneObject& half = ui.add_child("Half");
    Canvas& canvas = half.add<Canvas>();
    canvas.set_viewport({0, 0.5f}, {1, 1}).set_rotation(CanvasRotation::UpsideDown);
    // The canvas is two levels above the button, with a panel between that has none.
    Widget& on_half = half.add_child("Panel").add_child("Button").add<Widget>();
    Widget& on_itself = half.add<Widget>();

    EXPECT_EQ(canvas_of(loose), nullptr);
    EXPECT_EQ(canvas_transform_of(loose).rotation, CanvasRotation::Upright);
    EXPECT_EQ(canvas_of(on_half), &canvas);
    EXPECT_EQ(canvas_of(on_itself), &canvas);
    EXPECT_EQ(canvas_transform_of(on_half).rotation, CanvasRotation::UpsideDown);

    Camera& camera = scene.add_object("Camera").add<Camera>();
    EXPECT_EQ(camera.canvas_transform().viewport_max, Vec2(1, 1));
    camera.set_canvas(canvas);
    EXPECT_EQ(camera.viewport_min, Vec2(0, 0.5f));
    // The rectangle is x, y, width and height with y measured up from the bottom, unlike
    // to_pixels: the top half starts at 0.5 * 1280 = 640.
    EXPECT_EQ(camera.pixel_rect({720, 1280}), Vec4(0, 640, 720, 640));
    EXPECT_EQ(camera.canvas_transform().rotation, CanvasRotation::UpsideDown);
}

}  // namespace
}  // namespace splitrace::platform
