// The static meshes' bounding-volume tree is Bullet's own, node for node: built here and by
// btOptimizedBvh::build from the same triangles, the two serialise to the same bytes, for meshes
// of every kind a track makes and some it never would.
#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "platform/internal/bullet_heap.h"
#include "platform/internal/mesh_tree.h"

namespace splitrace::platform {
namespace {

struct Soup {
    std::vector<float> vertices;  // x, y, z
    std::vector<int> indices;
};

std::vector<unsigned char> serialised(const btOptimizedBvh& tree) {
    const unsigned size = tree.calculateSerializeBufferSize();
    std::vector<unsigned char> bytes(size + 16);
    // Bullet writes the tree in place into 16-byte aligned memory.
    void* at = bytes.data() + (16 - reinterpret_cast<std::uintptr_t>(bytes.data()) % 16) % 16;
    EXPECT_TRUE(tree.serializeInPlace(at, size, false));
    return {static_cast<unsigned char*>(at), static_cast<unsigned char*>(at) + size};
}

// Both trees over `soup`, each in the box Bullet finds round it.
void expect_same_tree(Soup soup) {
    install_bullet_heap();
    btTriangleIndexVertexArray mesh(static_cast<int>(soup.indices.size() / 3), soup.indices.data(), 3 * sizeof(int),
                                    static_cast<int>(soup.vertices.size() / 3), soup.vertices.data(), 3 * sizeof(float));
    btBvhTriangleMeshShape bullets(&mesh, true);
    MeshTree ours;
    ours.build(mesh, bullets.getLocalAabbMin(), bullets.getLocalAabbMax());
    const auto want = serialised(*bullets.getOptimizedBvh()), got = serialised(ours);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(std::memcmp(got.data(), want.data(), got.size()) == 0);
}

// A ground sheet of `n` by `n` squares of `cell` metres, heights from `height(x, z)`.
template <class Height>
Soup sheet(int n, float cell, Height height) {
    Soup s;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) s.vertices.insert(s.vertices.end(), {x * cell - 300.0f, height(x, z), z * cell - 250.0f});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const int a = z * (n + 1) + x, b = a + n + 1;
            s.indices.insert(s.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    return s;
}

Soup random_soup(int vertices, int triangles, float height, unsigned seed) {
    Soup s;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < vertices; ++i) s.vertices.insert(s.vertices.end(), {(next() - 0.5f) * 900.0f, (next() - 0.5f) * height, (next() - 0.5f) * 700.0f});
    for (int i = 0; i < 3 * triangles; ++i) s.indices.push_back(static_cast<int>(next() * vertices) % vertices);
    return s;
}

TEST(MeshTree, IsBulletsOwnTree) {
    // Flat ground: every box flat, widened; hills; a lone triangle; a strip; soups of slivers and
    // triangles repeated, large enough for many subtrees.
    expect_same_tree(sheet(45, 16.0f, [](int, int) { return -0.2f; }));
    expect_same_tree(sheet(40, 16.0f, [](int x, int z) { return 8.0f * std::sin(0.2f * x) + 0.3f * z; }));
    expect_same_tree(Soup{{0, 0, 0, 4, 0, 0, 0, 0, 4}, {0, 1, 2}});
    expect_same_tree(Soup{{0, 0, 0, 4, 0, 0, 0, 0, 4, 4, 0, 4}, {0, 1, 2, 1, 3, 2}});
    expect_same_tree(sheet(1, 3.0f, [](int, int) { return 0.0f; }));
    for (unsigned seed : {1u, 7u, 99u}) expect_same_tree(random_soup(3000, 6000, 40.0f, seed));
    expect_same_tree(random_soup(5, 900, 0.0f, 3u));  // few corners: many boxes alike, equal centres
}

}  // namespace
}  // namespace splitrace::platform
