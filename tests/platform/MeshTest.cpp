// Meshes made in code: every builder shape winds its triangles the way its normals face, bounds
// cover the vertices, a broken index list is refused, and a mesh made when first read is the one
// built at once.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <stdexcept>

#include "platform/mesh.h"

namespace splitrace::platform {
namespace {

// cross(b - a, c - a) of every triangle points the way its vertices' normals do.
void expect_wound_as_facing(const Mesh& mesh) {
    const auto& v = mesh.vertices();
    const auto& i = mesh.indices();
    // Stepping by three never runs past the end, because a mesh refuses an index list that is not
    // whole triangles.
    for (std::size_t t = 0; t < i.size(); t += 3) {
        const Vec3 a = v[i[t]].position, b = v[i[t + 1]].position, c = v[i[t + 2]].position;
        const Vec3 winding = glm::cross(b - a, c - a);
        if (glm::length(winding) < 1e-9f) continue;  // a sliver has no facing
        // The sum is not normalised, as only the sign of the dot product matters. Using all three
        // corners lets shapes with smoothly varying normals pass on their average direction.
        const Vec3 normal = v[i[t]].normal + v[i[t + 1]].normal + v[i[t + 2]].normal;
        EXPECT_GT(glm::dot(winding, normal), 0.0f) << mesh.name() << " triangle " << t / 3;
    }
}

// Each triangle faces away from (outward) or towards (inward) `inside`.
void expect_facing(const Mesh& mesh, Vec3 inside, bool outward) {
    const auto& v = mesh.vertices();
    const auto& i = mesh.indices();
    for (std::size_t t = 0; t < i.size(); t += 3) {
        const Vec3 middle = (v[i[t]].position + v[i[t + 1]].position + v[i[t + 2]].position) / 3.0f;
        // Positive when the normal points away from the inside point. For a box centred on (0, 1,
        // 0) and 2 high, the top has normal (0, 1, 0) and lies 1 above the centre, which gives 1.
        const float away = glm::dot(v[i[t]].normal, middle - inside);
        EXPECT_TRUE(outward ? away > 0.0f : away < 0.0f) << mesh.name() << " triangle " << t / 3;
    }
}

TEST(Mesh, EveryShapeFacesTheWayItIsWound) {
    const Vec4 white(1.0f);
    // The box is turned so that normals left unturned, or turned differently from the corners,
    // would show up.
    const auto box = MeshBuilder().box({1, 2, 3}, {2, 1, 4}, white, euler_degrees(10, 30, 5)).build("box");
    const auto wheel = MeshBuilder().cylinder_x({0, 0, 0}, 0.3f, 0.2f, 12, white).build("wheel");
    const auto cone = MeshBuilder().cone({0, 0, 0}, 1.0f, 3.0f, 8, white).build("cone");
    const auto sky = MeshBuilder().sky_dome(100.0f, 16, white, white, 10.0f).build("sky");
    for (const auto& mesh : {box, wheel, cone, sky}) expect_wound_as_facing(*mesh);
    expect_facing(*box, {1, 2, 3}, true);
    expect_facing(*wheel, {0, 0, 0}, true);
    // The reference point is moved off the cone's given position, because a point lying in the
    // plane of a face gives zero there, which counts as neither outward nor inward.
    expect_facing(*cone, {0, 1, 0}, true);
    expect_facing(*sky, {0, 0, 0}, false);  // seen from inside

    EXPECT_EQ(box->triangle_count(), 12u);
    // Left unturned so the bounds come out exact: centre 1 and half height 1 give y from 0 to 2.
    // The radius is the distance from centre to corner, and half sizes 1, 1 and 2 give sqrt(1 + 1
    // + 4).
    const auto flat = MeshBuilder().box({0, 1, 0}, {2, 2, 4}, white).build("flat box");
    EXPECT_EQ(flat->bounds_min(), Vec3(-1, 0, -2));
    EXPECT_EQ(flat->bounds_max(), Vec3(1, 2, 2));
    EXPECT_EQ(flat->centre(), Vec3(0, 1, 0));
    EXPECT_NEAR(flat->radius(), std::sqrt(6.0f), 1e-5f);
    EXPECT_NE(box->id(), wheel->id());
}

TEST(Mesh, RefusesIndicesThatAreNotWholeTrianglesOrPointPastTheVertices) {
    // Three vertices allow indices 0 to 2, so the 3 used below is the first one out of range.
    const std::vector<Vertex> three(3);
    EXPECT_NO_THROW(Mesh("ok", three, {0, 1, 2}));
    EXPECT_THROW(Mesh("two", three, {0, 1}), std::invalid_argument);
    EXPECT_THROW(Mesh("past", three, {0, 1, 3}), std::invalid_argument);
    // No vertices and no indices is a valid mesh, with radius zero.
    const Mesh empty("empty", {}, {});
    EXPECT_EQ(empty.radius(), 0.0f);
    EXPECT_TRUE(MeshBuilder().empty());
}

TEST(Mesh, MadeWhenFirstReadHoldsWhatBuildingAtOnceWouldWhicheverReadComesFirst) {
    const Vec4 red(1.0f, 0.0f, 0.0f, 1.0f);
    // Both meshes are made by this one recipe, so a difference between them can only come from
    // when it was run.
    const auto shapes = [red](MeshBuilder& b) {
        b.box({1, 2, 3}, {2, 1, 4}, red, euler_degrees(10, 30, 5)).cone({0, 0, 5}, 1.0f, 3.0f, 8, red);
    };
    MeshBuilder at_once;
    shapes(at_once);
    // Building uses up the builder, hence the move; at_once is not touched again.
    const auto built = std::move(at_once).build("built");
    // Each entry calls a single accessor, which shows that each of them sets off the making by
    // itself. That takes a fresh lazy mesh for each entry, since a mesh is made only once.
    const std::function<void(const Mesh&)> first_reads[] = {
        [](const Mesh& m) { m.vertices(); },       [](const Mesh& m) { m.indices(); },
        [](const Mesh& m) { m.triangle_count(); }, [](const Mesh& m) { m.bounds_min(); },
        [](const Mesh& m) { m.bounds_max(); },     [](const Mesh& m) { m.centre(); },
        [](const Mesh& m) { m.radius(); },
    };
    for (std::size_t k = 0; k < std::size(first_reads); ++k) {
        SCOPED_TRACE(k);
        int made = 0;
        // The recipe refers to locals of this loop, so the mesh has to be read before the
        // iteration ends. Its name and id are available without running it.
        const auto lazy = MeshBuilder::build_when_read("lazy", [&](MeshBuilder& b) { ++made, shapes(b); });
        EXPECT_FALSE(lazy->is_made());
        EXPECT_EQ(lazy->name(), "lazy");
        EXPECT_NE(lazy->id(), built->id());
        EXPECT_EQ(made, 0);
        first_reads[k](*lazy);
        EXPECT_TRUE(lazy->is_made());
        ASSERT_EQ(lazy->vertices().size(), built->vertices().size());
        for (std::size_t i = 0; i < built->vertices().size(); ++i) {
            // Compared exactly and not within a tolerance, because the same calls in the same
            // order must give the same floats.
            EXPECT_EQ(lazy->vertices()[i].position, built->vertices()[i].position);
            EXPECT_EQ(lazy->vertices()[i].normal, built->vertices()[i].normal);
            EXPECT_EQ(lazy->vertices()[i].colour, built->vertices()[i].colour);
        }
        EXPECT_EQ(lazy->indices(), built->indices());
        EXPECT_EQ(lazy->bounds_min(), built->bounds_min());
        EXPECT_EQ(lazy->bounds_max(), built->bounds_max());
        EXPECT_EQ(lazy->radius(), built->radius());
        // Still one after all the reads above, so later reads use what the first one made.
        EXPECT_EQ(made, 1);
    }
}

TEST(Mesh, MadeWhenFirstReadFailsAtTheReadAndTriesAgainAtTheNext) {
    int tries = 0;
    // The count goes up before the throw, so the failed first try is included in the total of two.
    // A failure leaves the mesh unmade, and the next read runs the recipe from the start.
    const auto flaky = MeshBuilder::build_when_read("flaky", [&](MeshBuilder& b) {
        if (++tries == 1) throw std::runtime_error("out of memory, say");
        b.box(Vec3(0.0f), Vec3(1.0f), Vec4(1.0f));
    });
    EXPECT_THROW(flaky->vertices(), std::runtime_error);
    EXPECT_FALSE(flaky->is_made());
    EXPECT_EQ(flaky->triangle_count(), 12u);
    EXPECT_EQ(tries, 2);

    // Making this mesh lazily throws nothing; the bad index 7 is found when the first read runs
    // the recipe and the usual index check.
    const auto broken = MeshBuilder::build_when_read(
        "broken", [](MeshBuilder& b) { b.raw(std::vector<Vertex>(3), {0, 1, 2}).raw({}, {0, 1, 7}); });
    EXPECT_THROW(broken->indices(), std::invalid_argument);
    // An empty recipe is refused on construction, without waiting for a read.
    EXPECT_THROW(Mesh("no maker", std::function<void(MeshBuilder&)>{}), std::invalid_argument);
}

}  // namespace
}  // namespace splitrace::platform
