/*
 * Builds the box-and-cylinder models that cars wear and attaches them to scene objects. A class
 * name selects a set of proportions, from which the painted shell and the trim are built
 * separately, so the two line up as long as both read the same numbers. Each mesh is built once,
 * on first use, and then handed out as a shared pointer to const, so cars of one class share
 * geometry and differ only in material. The dressing functions at the end join these meshes to
 * their materials on the body and wheel objects.
 */
#include "scenes/car_visuals.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/mesh_renderer.h"
#include "scenes/palette.h"

namespace splitrace::scenes {

using platform::MeshBuilder;
using platform::Vec3;
using platform::Vec4;

namespace {

// Shell boxes are white because the mesh is shared by every car of a class; the colour has to come
// from the paint material.
const Vec4 white{1.0f};
const Vec4 glass{0.12f, 0.16f, 0.2f, 1.0f};
const Vec4 headlight{1.0f, 0.97f, 0.8f, 1.0f};
const Vec4 taillight{0.8f, 0.05f, 0.05f, 1.0f};
const Vec4 bumper{0.16f, 0.16f, 0.17f, 1.0f};

// The few numbers that make each class look like itself, in the Body object's axes (metres; y
// from the chassis centre, 0.85 m above the ground).
struct Shape {
    Vec3 lower_size, lower_centre;
    Vec3 cabin_size, cabin_centre;
    float wing = 0.0f;  // rear wing height above the lower body; 0: none
};

// In each row the cabin's underside meets the top of the lower body: for heavy, 0.05 + 0.66 / 2 =
// 0.38 and 0.69 - 0.62 / 2 = 0.38. Change a height or centre and its partner must follow, or a gap
// or overlap appears.
Shape shape_of(std::string_view car_class) {
    if (car_class == "heavy") return {{1.82f, 0.66f, 4.1f}, {0, 0.05f, 0}, {1.68f, 0.62f, 2.5f}, {0, 0.69f, -0.45f}};
    if (car_class == "grippy")
        return {{1.78f, 0.42f, 4.15f}, {0, -0.06f, 0}, {1.3f, 0.36f, 1.6f}, {0, 0.33f, -0.3f}, 0.3f};
    if (car_class == "drifty")
        return {{1.7f, 0.48f, 4.2f}, {0, -0.03f, 0}, {1.36f, 0.4f, 1.7f}, {0, 0.41f, -0.55f}, 0.42f};
    return {{1.66f, 0.5f, 3.7f}, {0, -0.02f, 0}, {1.42f, 0.5f, 1.9f}, {0, 0.48f, -0.35f}};
}

}  // namespace

std::shared_ptr<const platform::Mesh> car_shell_mesh(std::string_view car_class) {
    static const auto make = [](std::string_view c) {
        const Shape s = shape_of(c);
        MeshBuilder b;
        b.box(s.lower_centre, s.lower_size, white);
        b.box(s.cabin_centre, s.cabin_size, white);
        if (s.wing > 0.0f) {
            // The plate is 0.38 deep, so a centre 0.2 in from the tail keeps it 1 cm inside the
            // body's rear edge.
            const float rear = s.lower_centre.z - s.lower_size.z / 2 + 0.2f;
            const float top = s.lower_centre.y + s.lower_size.y / 2;
            b.box({0, top + s.wing, rear}, {s.lower_size.x - 0.1f, 0.05f, 0.38f}, white);
            for (float x : {-0.55f, 0.55f}) b.box({x, top + s.wing / 2, rear}, {0.06f, s.wing, 0.12f}, white);
        }
        return b.build("car shell " + std::string(c));
    };
    // The first call builds all four classes, whichever was asked for. A new class needs a row in
    // shape_of and a branch in both mesh functions, or it falls through to light.
    static const auto light = make("light"), heavy = make("heavy"), grippy = make("grippy"), drifty = make("drifty");
    if (car_class == "heavy") return heavy;
    if (car_class == "grippy") return grippy;
    if (car_class == "drifty") return drifty;
    return light;
}

std::shared_ptr<const platform::Mesh> car_trim_mesh(std::string_view car_class) {
    static const auto make = [](std::string_view c) {
        const Shape s = shape_of(c);
        MeshBuilder b;
        // Glass: a dark band round the cabin, standing a little proud of it.
        b.box(s.cabin_centre + Vec3(0, 0.04f, 0), s.cabin_size * Vec3(1.02f, 0.55f, 0.94f), glass);
        const float front = s.lower_centre.z + s.lower_size.z / 2, rear = s.lower_centre.z - s.lower_size.z / 2;
        const float y = s.lower_centre.y + s.lower_size.y * 0.15f;
        for (float x : {-1.0f, 1.0f}) {
            b.box({x * (s.lower_size.x / 2 - 0.25f), y, front}, {0.32f, 0.12f, 0.04f}, headlight);
            b.box({x * (s.lower_size.x / 2 - 0.22f), y, rear}, {0.3f, 0.1f, 0.04f}, taillight);
        }
        // Half the bumper's 0.16 height, which sets its lower edge flush with the underside of the
        // body.
        const float low = s.lower_centre.y - s.lower_size.y / 2 + 0.08f;
        b.box({0, low, front + 0.03f}, {s.lower_size.x + 0.04f, 0.16f, 0.1f}, bumper);
        b.box({0, low, rear - 0.03f}, {s.lower_size.x + 0.04f, 0.16f, 0.1f}, bumper);
        return b.build("car trim " + std::string(c));
    };
    static const auto light = make("light"), heavy = make("heavy"), grippy = make("grippy"), drifty = make("drifty");
    if (car_class == "heavy") return heavy;
    if (car_class == "grippy") return grippy;
    if (car_class == "drifty") return drifty;
    return light;
}

std::shared_ptr<const platform::Mesh> wheel_mesh() {
    static const auto mesh = [] {
        constexpr float radius = 0.34f, width = 0.26f;
        MeshBuilder b;
        b.cylinder_x(Vec3(0.0f), radius, width, 16, Vec4(0.07f, 0.07f, 0.08f, 1.0f));
        // The rim is 1 cm proud of the tyre on each side and the spokes 2 cm, so neither is
        // buried.
        b.cylinder_x(Vec3(0.0f), radius * 0.62f, width + 0.02f, 12, Vec4(0.72f, 0.73f, 0.75f, 1.0f));
        // Spokes across the rim, so the wheel is seen to turn.
        for (float angle : {0.0f, 60.0f, 120.0f})
            b.box(Vec3(0.0f), {width + 0.04f, radius * 1.2f, 0.06f}, Vec4(0.35f, 0.35f, 0.38f, 1.0f),
                  platform::euler_degrees(angle, 0.0f, 0.0f));
        return b.build("wheel");
    }();
    return mesh;
}

void dress_body(platform::SceneObject& body, const CarSpec& spec) {
    body.add<platform::MeshRenderer>(car_shell_mesh(spec.car_class), paint_material(spec));
    body.add<platform::MeshRenderer>(car_trim_mesh(spec.car_class), material(Surface::CarTrim));
}

void dress_wheel(platform::SceneObject& wheel_model) {
    wheel_model.add<platform::MeshRenderer>(wheel_mesh(), material(Surface::Tyre));
}

}  // namespace splitrace::scenes
