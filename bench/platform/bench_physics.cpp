// One physics step with 2 and with 24 dynamic bodies driving through trigger gates over a mesh.
#include <benchmark/benchmark.h>

#include "platform/collider.h"
#include "platform/physics_world.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/engine.h"

namespace {

using namespace splitrace::platform;

// The pointers in cars are borrowed from objects in the engine's open scene, so they hold only
// while that scene stays open.
struct Course {
    Engine engine{open_memory_settings_store()};
    std::vector<RigidBody*> cars;

    explicit Course(int car_count) {
        engine.log().set_echo(false);
        engine.open_scene(engine.make_scene("Bench"));
        Scene& scene = *engine.scene();
        auto mesh = std::make_shared<TriangleMesh>();
        // A 1 km strip in 10 m squares, as a track surface is.
        for (int i = 0; i <= 100; ++i)
            for (float x : {-50.0f, 50.0f}) mesh->vertices.push_back(Vec3(x, 0.0f, 10.0f * static_cast<float>(i)));
        // Vertices lie in left and right pairs, so square i starts at 2i: square 0 gives triangles
        // 0,2,1 and 1,2,3, both facing up. The last square, 99, ends at index 201, the last of 202
        // vertices.
        for (std::uint32_t i = 0; i < 100; ++i) {
            const std::uint32_t a = 2 * i;
            mesh->indices.insert(mesh->indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        }
        scene.add_object("Road", "track").add<Collider>().set_mesh(mesh);
        for (int g = 0; g < 20; ++g) {
            auto& gate = scene.add_object("Gate");
            gate.set_position(Vec3(0.0f, 1.0f, 50.0f * static_cast<float>(g)));
            gate.add<Collider>().set_box(Vec3(100.0f, 4.0f, 1.0f)).set_trigger(true);
        }
        for (int c = 0; c < car_count; ++c) {
            auto& car = scene.add_object("Car", "bot");
            // Cars stand abreast 4 m apart; the 24th is at x = 47, still on a road that ends at
            // 50.
            car.set_position(Vec3(-45.0f + 4.0f * static_cast<float>(c), 0.6f, 5.0f));
            car.add<Collider>().set_box(Vec3(1.8f, 1.2f, 4.2f));
            auto& body = car.add<RigidBody>();
            body.mass = 1200.0f;
            cars.push_back(&body);
        }
        // The first frame brings the colliders into the physics world, which keeps that one-off
        // cost out of the timed steps.
        engine.run_frame(0.02f);
    }

    void drive() {
        for (RigidBody* body : cars) {
            // Only z is overwritten, so falling and sideways motion carry over from the last step.
            // Past 950 m a car jumps back to z = 5, short of the road's end at 1000, and the
            // velocity is set after the move.
            Vec3 v = body->velocity();
            v.z = 30.0f;
            if (body->object().position().z > 950.0f) body->object().set_position(Vec3(body->object().position().x, 0.6f, 5.0f));
            body->set_velocity(v);
        }
    }
};

void physics_step(benchmark::State& state) {
    Course course(static_cast<int>(state.range(0)));
    Scene& scene = *course.engine.scene();
    for (auto _ : state) {
        // Driving is timed along with the step; without it friction and contacts could slow the
        // cars between gates.
        course.drive();
        scene.run_physics_step();
    }
    state.SetLabel(std::to_string(state.range(0)) + " bodies");
}
BENCHMARK(physics_step)->Arg(2)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
