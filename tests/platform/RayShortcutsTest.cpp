// Rays that take the shortcuts (a static mesh's cell index, the broadphase gathered once for a group
// of rays) find exactly what Bullet's own ray test finds: the same object, point, normal and
// distance to the bit, ties included. Ties are where an order shows: two meshes lying one on the
// other, a box whose top is the ground's height, a ray down a shared edge or through a vertex of a
// bumpy mesh, a ray along the line where two slopes cross.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/collider.h"
#include "platform/physics_world.h"
#include "platform/rigid_body.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

// A grid of `cells` by `cells` squares of `size` metres with its corner at the object's origin,
// each square two triangles; heights from `height`.
template <class Height>
std::shared_ptr<TriangleMesh> grid(int cells, float size, Height height) {
    auto mesh = std::make_shared<TriangleMesh>();
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            const float px = size * float(x), pz = size * float(z);
            mesh->vertices.push_back({px, height(px, pz), pz});
        }
    const auto at = [cells](int x, int z) { return std::uint32_t(z * (cells + 1) + x); };
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x)
            mesh->indices.insert(mesh->indices.end(),
                                 {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x, z), at(x + 1, z + 1), at(x + 1, z)});
    return mesh;
}

struct Ray {
    Vec3 from, to;
};

// Bits, not values: a tie broken the other way shows in the collider or in the last bit of the normal.
std::string describe(const std::optional<RayHit>& hit) {
    if (!hit) return "miss";
    const auto bits = [](Vec3 v) {
        return std::to_string(std::bit_cast<std::uint32_t>(v.x)) + "," + std::to_string(std::bit_cast<std::uint32_t>(v.y)) +
               "," + std::to_string(std::bit_cast<std::uint32_t>(v.z));
    };
    return (hit->collider ? hit->collider->object().name() : std::string("?")) + " at " + bits(hit->point) +
           " normal " + bits(hit->normal) + " after " + std::to_string(std::bit_cast<std::uint32_t>(hit->distance));
}

// Each ray's answer against Bullet's own, the first few that differ reported.
void expect_as_bullet(const std::vector<std::string>& got, const std::vector<std::string>& bullet) {
    ASSERT_EQ(got.size(), bullet.size());
    int differ = 0;
    for (std::size_t i = 0; i < got.size() && differ < 5; ++i)
        if (got[i] != bullet[i]) {
            ++differ;
            ADD_FAILURE() << "ray " << i << ": " << got[i] << " where Bullet finds " << bullet[i];
        }
}

class RayShortcuts : public ::testing::Test {
protected:
    RayShortcuts() {
        game.scene().physics().set_gravity(Vec3(0.0f));
        const auto bumps = [](float x, float z) { return 0.6f * std::sin(0.7f * x) * std::cos(0.45f * z) + 0.05f * x; };
        mesh("Terrain", {-40, 0, -40}, grid(40, 1.0f, bumps));
        // Two flat meshes, one on the other, and a box whose top lies at their height.
        const auto flat = [](float, float) { return 0.0f; };
        mesh("Road", {5, 2, 5}, grid(10, 2.0f, flat));
        mesh("RoadCopy", {5, 2, 5}, grid(10, 2.0f, flat));
        SceneObject& step = game.add_object("Step");
        step.set_position({10, 1.5f, 10});
        step.add<Collider>().set_box(Vec3(4.0f, 1.0f, 4.0f));
        // Slopes that cross along x = 20: a ray down that line meets both at one point.
        auto crossing = std::make_shared<TriangleMesh>();
        crossing->vertices = {{15, 0, -10}, {25, 2, -10}, {25, 2, 10}, {15, 0, 10}, {15, 2, -10}, {25, 0, -10}, {25, 0, 10}, {15, 2, 10}};
        crossing->indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        mesh("Crossing", {0, 0, 0}, crossing);
        // A turned mesh, which rays test the way Bullet does, and a gate rays never see.
        SceneObject& turned = mesh("Turned", {-20, 3, 20}, grid(8, 1.5f, bumps));
        turned.set_euler_angles({0, 30, 0});
        SceneObject& gate = game.add_object("Gate");
        gate.set_position({-10, 0, -10});
        gate.add<Collider>().set_box(Vec3(6.0f, 6.0f, 1.0f)).set_trigger(true);
        for (int i = 0; i < 6; ++i) {
            SceneObject& crate = game.add_object("Crate " + std::to_string(i));
            crate.set_position({-30.0f + 7.0f * float(i), 1.2f, -25.0f + 4.0f * float(i)});
            crate.set_euler_angles({10.0f * float(i), 25.0f * float(i), 0});
            crate.add<Collider>().set_box(Vec3(2.0f, 1.0f, 3.0f));
            bodies.push_back(&crate.add<RigidBody>());
        }
        game.run_frames(1);
    }

    SceneObject& mesh(std::string name, Vec3 at, std::shared_ptr<TriangleMesh> triangles) {
        SceneObject& o = game.add_object(std::move(name), "track");
        o.set_position(at);
        o.add<Collider>().set_mesh(triangles);
        meshes.push_back(std::move(triangles));
        origins.push_back(&o);
        return o;
    }

    // Straight down onto every vertex and edge middle of the meshes, as a wheel would, and up
    // from under them.
    std::vector<Ray> rays_onto_vertices_and_edges() const {
        std::vector<Ray> rays;
        for (std::size_t m = 0; m < meshes.size(); ++m) {
            const TriangleMesh& mesh = *meshes[m];
            const SceneObject& o = *origins[m];
            for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
                for (int k = 0; k < 3; ++k) {
                    const Vec3 a = o.transform_point(mesh.vertices[mesh.indices[t + k]]);
                    const Vec3 b = o.transform_point(mesh.vertices[mesh.indices[t + (k + 1) % 3]]);
                    for (const Vec3 p : {a, (a + b) * 0.5f}) {
                        rays.push_back({p + Vec3(0, 0.5f, 0), p - Vec3(0, 0.3f, 0)});
                        rays.push_back({p - Vec3(0, 0.4f, 0), p + Vec3(0, 0.2f, 0)});
                    }
                }
        }
        for (float z = -9.5f; z < 10.0f; z += 0.25f) rays.push_back({{20, 3, z}, {20, -1, z}});
        for (float x = 5.0f; x <= 25.0f; x += 0.5f) rays.push_back({{x, 2.6f, 8.0f}, {x, 1.7f, 8.0f}});
        return rays;
    }

    // Wheel-like rays at random, tilted, and some long ones across many cells.
    std::vector<Ray> random_rays(int count) const {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-42.0f, 42.0f), tilt(-0.4f, 0.4f), reach(0.2f, 3.0f),
            height(-1.0f, 4.0f);
        std::vector<Ray> rays;
        for (int i = 0; i < count; ++i) {
            const Vec3 from(across(random), height(random), across(random));
            const Vec3 down = glm::normalize(Vec3(tilt(random), -1.0f, tilt(random)));
            const float length = i % 10 == 0 ? 12.0f * reach(random) : reach(random);
            rays.push_back({from, from + down * length});
        }
        return rays;
    }

    std::vector<std::string> cast(const std::vector<Ray>& rays, std::size_t group, bool gather) {
        PhysicsWorld& world = game.scene().physics();
        std::vector<std::string> hits;
        for (std::size_t first = 0; first < rays.size(); first += group) {
            const std::size_t last = std::min(rays.size(), first + group);
            if (gather) {
                Vec3 low(1e9f), high(-1e9f);
                for (std::size_t i = first; i < last; ++i)
                    for (const Vec3 end : {rays[i].from, rays[i].to}) low = glm::min(low, end), high = glm::max(high, end);
                world.prepare_rays(low, high);
            }
            for (std::size_t i = first; i < last; ++i) {
                // Every fifth ray leaves a crate out, as a wheel leaves its own car.
                const RigidBody* ignore = i % 5 == 0 ? bodies[i % bodies.size()] : nullptr;
                hits.push_back(describe(world.ray_cast(rays[i].from, rays[i].to, collision_group::Solid, ignore)));
            }
        }
        return hits;
    }

    void expect_same_as_bullet(const std::vector<Ray>& rays, std::size_t group) {
        PhysicsWorld& world = game.scene().physics();
        world.set_ray_shortcuts({false, false});
        const std::vector<std::string> bullet = cast(rays, group, true);
        struct Case {
            const char* what;
            PhysicsWorld::RayShortcuts shortcuts;
        };
        for (const Case& c : {Case{"the mesh index", {true, false}}, Case{"the gathering", {false, true}},
                              Case{"both", {true, true}}}) {
            SCOPED_TRACE(c.what);
            world.set_ray_shortcuts(c.shortcuts);
            expect_as_bullet(cast(rays, group, true), bullet);
        }
        world.set_ray_shortcuts({});
    }

    // The rays a group at a time through the group cast, as a car casts its wheels, each group
    // leaving out a crate of its own or none; only every other group is prepared for, so the rest
    // walk Bullet's trees.
    const RigidBody* ignored_by_group(std::size_t g) const { return g % 3 == 0 ? nullptr : bodies[g % bodies.size()]; }
    std::vector<std::string> cast_in_groups(const std::vector<Ray>& rays, std::size_t group) {
        PhysicsWorld& world = game.scene().physics();
        std::vector<std::string> found;
        for (std::size_t first = 0; first < rays.size(); first += group) {
            std::vector<PhysicsWorld::Ray> some;
            Vec3 low(1e9f), high(-1e9f);
            for (std::size_t i = first; i < std::min(rays.size(), first + group); ++i) {
                some.push_back({rays[i].from, rays[i].to});
                for (const Vec3 end : {rays[i].from, rays[i].to}) low = glm::min(low, end), high = glm::max(high, end);
            }
            if ((first / group) % 2 == 0) world.prepare_rays(low, high);
            std::vector<std::optional<RayHit>> hits(some.size());
            world.ray_cast(some, hits, collision_group::Solid, ignored_by_group(first / group));
            for (const auto& hit : hits) found.push_back(describe(hit));
        }
        return found;
    }

    testing::HeadlessScene game;
    std::vector<std::shared_ptr<TriangleMesh>> meshes;
    std::vector<const SceneObject*> origins;
    std::vector<RigidBody*> bodies;
};

TEST_F(RayShortcuts, RaysOntoVerticesEdgesAndCrossingsFindWhatBulletFinds) {
    const std::vector<Ray> rays = rays_onto_vertices_and_edges();
    int hits = 0;
    for (const std::string& hit : cast(rays, 1, false)) hits += hit != "miss";
    EXPECT_GT(hits, int(rays.size()) * 3 / 4);
    for (std::size_t group : {1u, 4u, 16u}) {
        SCOPED_TRACE("groups of " + std::to_string(group));
        expect_same_as_bullet(rays, group);
    }
}

TEST_F(RayShortcuts, RaysAtRandomFindWhatBulletFinds) {
    const std::vector<Ray> rays = random_rays(4000);
    for (std::size_t group : {1u, 4u, 64u}) {
        SCOPED_TRACE("groups of " + std::to_string(group));
        expect_same_as_bullet(rays, group);
    }
}

// The two meshes on each other and the box level with them are real ties, broken by the order in
// which Bullet meets them: whichever it meets first is what a ray hits, shortcuts or not.
TEST_F(RayShortcuts, TiesBetweenObjectsFallAsBulletBreaksThem) {
    std::vector<Ray> rays;
    for (float x = 6.0f; x < 24.0f; x += 0.7f) rays.push_back({{x, 2.5f, 9.1f}, {x, 1.5f, 9.1f}});
    game.scene().physics().set_ray_shortcuts({false, false});
    std::vector<std::string> names;
    for (const Ray& r : rays) names.push_back(describe(game.scene().physics().ray_cast(r.from, r.to)));
    int ties = 0;
    for (const std::string& n : names) ties += n.rfind("Road", 0) == 0 || n.rfind("Step", 0) == 0;
    EXPECT_GT(ties, 10);
    expect_same_as_bullet(rays, 4);
}

// A gathering holds only while nothing moves: a crate put into the rays' way after it is hit.
TEST_F(RayShortcuts, AGatheringEndsWhenSomethingMoves) {
    PhysicsWorld& world = game.scene().physics();
    const Vec3 spot(-20.0f, 1.5f, -5.0f);
    world.prepare_rays(spot - Vec3(1.0f, 5.0f, 1.0f), spot + Vec3(1.0f, 3.0f, 1.0f));
    const auto before = world.ray_cast(spot + Vec3(0, 2, 0), spot - Vec3(0, 5, 0));
    ASSERT_TRUE(before) << "the terrain lies under the spot";
    SceneObject& crate = game.find("Crate 0");
    crate.set_pose(spot, identity_rotation());
    const auto after = world.ray_cast(spot + Vec3(0, 2, 0), spot - Vec3(0, 5, 0));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->collider, crate.get<Collider>()) << describe(after);
}

// A car's wheels cast together, in groups smaller and larger than the ones worked out side by
// side: each ray hits what Bullet's own test finds for it alone.
TEST_F(RayShortcuts, RaysCastInAGroupFindWhatBulletFindsForEachAlone) {
    std::vector<Ray> rays = random_rays(2000);
    for (const Ray& r : rays_onto_vertices_and_edges()) rays.push_back(r);
    PhysicsWorld& world = game.scene().physics();
    for (std::size_t group : {1u, 4u, 8u, 11u, 64u}) {
        SCOPED_TRACE("groups of " + std::to_string(group));
        world.set_ray_shortcuts({false, false});
        std::vector<std::string> bullet;
        for (std::size_t i = 0; i < rays.size(); ++i)
            bullet.push_back(describe(world.ray_cast(rays[i].from, rays[i].to, collision_group::Solid, ignored_by_group(i / group))));
        struct Case {
            const char* what;
            PhysicsWorld::RayShortcuts shortcuts;
        };
        for (const Case& c : {Case{"no shortcut", {false, false}}, Case{"the mesh index", {true, false}},
                              Case{"the gathering", {false, true}}, Case{"both", {true, true}}}) {
            SCOPED_TRACE(c.what);
            world.set_ray_shortcuts(c.shortcuts);
            expect_as_bullet(cast_in_groups(rays, group), bullet);
        }
    }
    world.set_ray_shortcuts({});
}

}  // namespace
}  // namespace splitrace::platform
