// The physics world over Bullet: poses both ways, forces, ray casts, membership of colliders and
// the contact events that handlers may act on, and static mesh shapes made ahead on a worker.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/collider.h"
#include "platform/physics_world.h"
#include "platform/rigid_body.h"
#include "platform/static_mesh_shape.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

class PhysicsWorldTest : public ::testing::Test {
protected:
    SceneObject& ground() {
        auto& g = game.add_object("Ground", "track");
        auto mesh = std::make_shared<TriangleMesh>();
        mesh->vertices = {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}};
        mesh->indices = {0, 2, 1, 0, 3, 2};
        g.add<Collider>().set_mesh(mesh);
        return g;
    }
    RigidBody& crate(Vec3 at, float mass = 10.0f) {
        auto& o = game.add_object("Crate");
        o.set_position(at);
        o.add<Collider>().set_box(Vec3(1.0f));
        auto& body = o.add<RigidBody>();
        body.mass = mass;
        return body;
    }
    testing::HeadlessScene game;
};

TEST_F(PhysicsWorldTest, BodiesFallOntoAMeshAndRest) {
    ground();
    auto& body = crate(Vec3(0, 3, 0));
    game.run_seconds(2.0f);
    EXPECT_NEAR(body.object().position().y, 0.5f, 0.05f);
    EXPECT_LT(glm::length(body.velocity()), 0.05f);
}

TEST_F(PhysicsWorldTest, MovingTheObjectMovesItsBody) {
    ground();
    auto& body = crate(Vec3(0, 0.5f, 0));
    game.run_frames(5);
    body.object().set_position(Vec3(20, 0.5f, 5));
    game.run_frames(5);
    EXPECT_NEAR(body.object().position().x, 20.0f, 0.01f);
    EXPECT_NEAR(body.object().position().z, 5.0f, 0.01f);
    // Moving a parent moves the body inside it too.
    auto& parent = game.add_object("Parent");
    body.object().set_parent(&parent);
    parent.set_position(Vec3(0, 0, 10));
    game.run_frames(2);
    EXPECT_NEAR(body.object().position().z, 15.0f, 0.01f);
}

TEST_F(PhysicsWorldTest, ForcesAndTorquesByMode) {
    game.engine().scene()->physics().set_gravity(Vec3(0.0f));
    struct Case { ForceMode mode; float expected_speed; };
    // A body of 10 kg pushed with 10 along x for one 0.02 s step.
    for (Case c : {Case{ForceMode::Force, 0.02f}, Case{ForceMode::Acceleration, 0.2f},
                   Case{ForceMode::Impulse, 1.0f}, Case{ForceMode::VelocityChange, 10.0f}}) {
        auto& body = crate(Vec3(0.0f, 100.0f, 0.0f));
        game.run_frames(1);
        body.add_force(Vec3(10.0f, 0.0f, 0.0f), c.mode);
        game.run_frames(1);
        EXPECT_NEAR(body.velocity().x, c.expected_speed, 1e-3f) << static_cast<int>(c.mode);
        body.object().destroy();
        game.run_frames(1);
    }
    auto& spinner = crate(Vec3(0.0f, 100.0f, 0.0f));
    spinner.object().set_euler_angles(Vec3(0.0f, 90.0f, 0.0f));
    game.run_frames(1);
    spinner.add_relative_torque(Vec3(0.0f, 0.0f, 1.0f), ForceMode::VelocityChange);  // about its own z
    game.run_frames(1);
    EXPECT_NEAR(spinner.angular_velocity().x, 1.0f, 0.01f);  // world x after the turn, less a step of damping
}

TEST_F(PhysicsWorldTest, CentreOfMassShiftsTheBalance) {
    ground();
    // A plank standing on end tips towards the side its centre of mass is moved to.
    auto& o = game.add_object("Plank");
    o.set_position(Vec3(0.0f, 1.0f, 0.0f));
    o.add<Collider>().set_box(Vec3(0.2f, 2.0f, 0.2f));
    auto& body = o.add<RigidBody>();
    body.center_of_mass = Vec3(0.3f, 0.5f, 0.0f);  // beyond its footprint
    game.run_seconds(3.0f);
    EXPECT_GT(o.position().x, 0.3f);
    EXPECT_LT(o.position().y, 0.5f);
}

TEST_F(PhysicsWorldTest, RaysSeeSolidsNotTriggersAndCanIgnoreABody) {
    auto& g = ground();
    auto& gate = game.add_object("Gate");
    gate.set_position(Vec3(0.0f, 2.0f, 0.0f));
    gate.add<Collider>().set_box(Vec3(4.0f, 1.0f, 4.0f)).set_trigger(true);
    auto& body = crate(Vec3(0.0f, 5.0f, 0.0f));
    body.use_gravity = false;
    game.run_frames(1);
    auto& world = game.scene().physics();
    auto hit = world.ray_cast(Vec3(0, 10, 0), Vec3(0, -10, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->object(), &body.object());
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    hit = world.ray_cast(Vec3(0, 10, 0), Vec3(0, -10, 0), collision_group::Solid, &body);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->object(), &g);
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
    EXPECT_FALSE(world.ray_cast(Vec3(20, 10, 80), Vec3(20, -10, 80)));
}

TEST_F(PhysicsWorldTest, ChildCollidersBelongToTheBodyAndLeaveWhenDisabled) {
    ground();
    auto& car = game.add_object("Car");
    car.set_position(Vec3(0.0f, 3.0f, 0.0f));
    auto& body = car.add<RigidBody>();
    auto& front = car.add_child("Front");
    front.set_local_position(Vec3(0, 0, 1));
    auto& front_box = front.add<Collider>().set_box(Vec3(1.0f));
    auto& back = car.add_child("Back");
    back.set_local_position(Vec3(0, 0, -1));
    back.add<Collider>().set_box(Vec3(1.0f));
    game.run_frames(1);
    EXPECT_EQ(front_box.attached_body(), &body);
    EXPECT_EQ(game.scene().physics().body_count(), 1u);
    game.run_seconds(2.0f);
    EXPECT_NEAR(car.position().y, 0.5f, 0.05f);
    front_box.set_enabled(false);
    game.run_frames(1);
    EXPECT_EQ(front_box.attached_body(), nullptr);
    auto hit = game.scene().physics().ray_cast(Vec3(0, 5, 1), Vec3(0, -5, 1));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->object(), &game.find("Ground"));
}

TEST_F(PhysicsWorldTest, ACollidersNewParentDecidesWhichBodyItBelongsTo) {
    ground();
    auto& car = game.add_object("Car");
    car.set_position(Vec3(0.0f, 3.0f, 0.0f));
    auto& body = car.add<RigidBody>();
    car.add<Collider>().set_box(Vec3(1.0f));
    auto& bumper = game.add_object("Bumper");
    bumper.set_position(Vec3(0.0f, 3.0f, 1.0f));
    auto& bumper_box = bumper.add<Collider>().set_box(Vec3(1.0f));
    game.run_frames(1);
    ASSERT_EQ(bumper_box.attached_body(), nullptr);

    bumper.set_parent(&car);  // now part of the car: it falls with it
    game.run_seconds(2.0f);
    EXPECT_EQ(bumper_box.attached_body(), &body);
    EXPECT_NEAR(bumper.position().y, 0.5f, 0.05f);

    bumper.set_parent(nullptr);  // left behind as scenery where it stands
    bumper.set_position(Vec3(5.0f, 0.5f, 0.0f));
    game.run_frames(1);
    EXPECT_EQ(bumper_box.attached_body(), nullptr);
    auto hit = game.scene().physics().ray_cast(Vec3(0, 5, 1), Vec3(0, -5, 1), collision_group::Solid, &body);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->object(), &game.find("Ground"));
    hit = game.scene().physics().ray_cast(Vec3(5, 5, 0), Vec3(5, -5, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->object(), &bumper);
}

// Counts contacts; optionally takes its object out of the world at the first one.
class Bumps : public Component {
public:
    int hits = 0;
    bool hide_on_hit = false;

protected:
    void collision_enter(const Collision&) override {
        ++hits;
        if (hide_on_hit) object().set_active(false);
    }
};

TEST_F(PhysicsWorldTest, ARebuiltBodyKeepsTheContactItAlreadyHad) {
    ground();
    auto& body = crate(Vec3(0.0f, 0.6f, 0.0f));
    auto& bumps = body.object().add<Bumps>();
    game.run_seconds(1.0f);
    ASSERT_EQ(bumps.hits, 1);
    for (float mass : {20.0f, 30.0f, 40.0f}) {
        body.set_mass(mass);  // a new Bullet body under the same component
        game.run_frames(2);
    }
    EXPECT_EQ(bumps.hits, 1);
}

TEST_F(PhysicsWorldTest, AContactHandlerMayTakeItsBodyOutOfTheWorld) {
    for (float x : {-0.5f, 0.5f}) {  // two blocks, so the landing makes two new contacts at once
        auto& block = game.add_object("Block");
        block.set_position(Vec3(x, -0.5f, 0.0f));
        block.add<Collider>().set_box(Vec3(1.0f));
    }
    auto& body = crate(Vec3(0.0f, 1.0f, 0.0f));
    auto& bumps = body.object().add<Bumps>();
    bumps.hide_on_hit = true;
    game.run_seconds(1.0f);
    EXPECT_EQ(bumps.hits, 1);
    EXPECT_FALSE(body.in_world());
}

// Counts trigger entries; optionally switches its own collider off at the first one.
class Entries : public Component {
public:
    int entries = 0;
    bool switch_off_collider = false;

protected:
    void trigger_enter(Collider&) override {
        ++entries;
        if (switch_off_collider) object().get<Collider>()->set_enabled(false);
    }
};

TEST_F(PhysicsWorldTest, ATriggerHandlerThatSwitchesItsColliderOffEndsTheDelivery) {
    auto& gate = game.add_object("Gate");
    gate.add<Collider>().set_box(Vec3(4.0f)).set_trigger(true);
    auto& car = game.add_object("Car");
    car.set_position(Vec3(0.0f, 5.0f, 0.0f));
    auto& body = car.add<RigidBody>();
    body.mass = 10.0f;
    auto& car_hears = car.add<Entries>();
    auto& shell = car.add_child("Shell");
    shell.add<Collider>().set_box(Vec3(1.0f));
    auto& shell_hears = shell.add<Entries>();
    shell_hears.switch_off_collider = true;
    game.run_seconds(1.0f);
    EXPECT_EQ(shell_hears.entries, 1);
    EXPECT_EQ(car_hears.entries, 0);  // the shell was out of the world before the body's turn
}


// Rolling hills of a few thousand triangles, on a grid `cell` metres square.
std::shared_ptr<const TriangleMesh> hills(float cell = 2.0f, float height = 1.5f) {
    auto mesh = std::make_shared<TriangleMesh>();
    constexpr int n = 40;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            mesh->vertices.emplace_back((x - n / 2) * cell, height * std::sin(0.3f * x) * std::cos(0.2f * z), (z - n / 2) * cell);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const auto at = [](int i, int j) { return std::uint32_t(j * (n + 1) + i); };
            mesh->indices.insert(mesh->indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x, z), at(x + 1, z + 1), at(x + 1, z)});
        }
    return mesh;
}

// What the hills do to a crate tumbling down them and to rays cast at them, bit for bit. `set_up`
// gives the ground its mesh and scale, and whatever else the case does before the first frame.
std::vector<std::uint32_t> outcome(const std::function<void(Collider&)>& set_up) {
    testing::HeadlessScene game;
    auto& ground = game.add_object("Ground", "track");
    set_up(ground.add<Collider>());
    auto& crate = game.add_object("Crate");
    crate.set_pose(Vec3(0.3f, 4.0f, -0.7f), euler_degrees(20.0f, 35.0f, 10.0f));
    crate.add<Collider>().set_box(Vec3(1.0f, 0.6f, 1.4f));
    crate.add<RigidBody>().mass = 10.0f;
    std::vector<std::uint32_t> bits;
    const auto keep = [&bits](Vec3 v) {
        for (float f : {v.x, v.y, v.z}) bits.push_back(std::bit_cast<std::uint32_t>(f));
    };
    game.run_seconds(3.0f);
    keep(crate.position());
    keep(crate.rotation() * Vec3(1.0f, 2.0f, 3.0f));
    for (float x = -30.0f; x <= 30.0f; x += 7.3f)
        if (auto hit = game.scene().physics().ray_cast(Vec3(x, 20.0f, 0.5f * x), Vec3(x, -20.0f, 0.5f * x))) {
            keep(hit->point);
            keep(hit->normal);
        }
    return bits;
}

TEST(StaticMeshShape, OneMadeAheadActsAsOneMadeOnJoining) {
    const auto mesh = hills(), other = hills(3.0f, 2.5f);
    const auto joined = [](std::shared_ptr<const TriangleMesh> m, Vec3 scale) {
        return outcome([=](Collider& c) {
            c.object().set_local_scale(scale);
            c.set_mesh(m);
        });
    };
    struct Case {
        const char* name;
        std::vector<std::uint32_t> want;
        std::function<void(Collider&)> set_up;
    };
    const Case cases[] = {
        {"made ahead", joined(mesh, Vec3(1.0f)), [&](Collider& c) { c.set_mesh(mesh).prepare_mesh(); }},
        // Made for a scale the object no longer has, or for a mesh the collider no longer holds:
        // the world makes its own.
        {"scaled since", joined(mesh, Vec3(1.5f, 0.5f, 1.5f)),
         [&](Collider& c) {
             c.set_mesh(mesh).prepare_mesh();
             c.object().set_local_scale(Vec3(1.5f, 0.5f, 1.5f));
         }},
        {"another mesh since", joined(other, Vec3(1.0f)),
         [&](Collider& c) {
             c.set_mesh(mesh).prepare_mesh();
             c.set_mesh(other);
         }},
        {"the field replaced since", joined(other, Vec3(1.0f)),
         [&](Collider& c) {
             c.set_mesh(mesh).prepare_mesh();
             c.mesh = other;
         }},
    };
    // Made by a worker that works the triangles out first, and handed over the moment it starts.
    const Case made_by_a_worker{"mesh made by the worker", joined(mesh, Vec3(1.0f)), [&](Collider& c) {
                                    c.set_mesh(StaticMeshShape::start([&] { return *mesh; }, Vec3(1.0f)));
                                }};
    for (const Case& k : cases) EXPECT_EQ(outcome(k.set_up), k.want) << k.name;
    EXPECT_EQ(outcome(made_by_a_worker.set_up), made_by_a_worker.want) << made_by_a_worker.name;
    EXPECT_NE(joined(mesh, Vec3(1.0f)), joined(other, Vec3(1.0f))) << "the outcome tells the meshes apart";
}

TEST(StaticMeshShape, AColliderThatLeavesAndJoinsAgainKeepsItsShape) {
    testing::HeadlessScene game;
    auto& ground = game.add_object("Ground", "track");
    auto& collider = ground.add<Collider>().set_mesh(hills()).prepare_mesh();
    game.run_frames(1);
    auto& world = game.scene().physics();
    const auto hit = world.ray_cast(Vec3(5.0f, 20.0f, 3.0f), Vec3(5.0f, -20.0f, 3.0f));
    ASSERT_TRUE(hit);
    collider.set_enabled(false);
    game.run_frames(1);
    EXPECT_FALSE(world.ray_cast(Vec3(5.0f, 20.0f, 3.0f), Vec3(5.0f, -20.0f, 3.0f)));
    collider.set_enabled(true);
    game.run_frames(1);
    const auto again = world.ray_cast(Vec3(5.0f, 20.0f, 3.0f), Vec3(5.0f, -20.0f, 3.0f));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->point, hit->point);
}

// A scene closed while its shapes are still being made, before any joined the world: the close
// waits for the workers, and nothing they made outlives it.
TEST(StaticMeshShape, ASceneClosedWhileItsShapesAreMadeWaitsForThem) {
    for (int i = 0; i < 8; ++i) {
        testing::HeadlessScene game;
        for (int k = 0; k < 3; ++k) game.add_object("Ground " + std::to_string(k)).add<Collider>().set_mesh(hills()).prepare_mesh();
    }
}

// Shapes whose worker makes the mesh too, asked for at once, later, or never: a worker quick to
// finish its mesh goes straight on to the shape, and must find everything in place.
TEST(StaticMeshShape, OnesWhoseWorkerMakesTheMeshTooComeWholeHoweverTheyAreTaken) {
    const auto small = hills(2.0f, 1.0f);
    for (int i = 0; i < 200; ++i) {
        auto shape = StaticMeshShape::start([&] { return *small; }, Vec3(1.0f));
        if (i % 3 == 0) {
            EXPECT_EQ(shape->mesh()->indices, small->indices);
        }
        if (i % 3 == 1) shape->shape();
    }
}

}  // namespace
}  // namespace splitrace::platform
