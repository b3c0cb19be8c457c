/*
 * Builds triangle meshes and checks them. MeshBuilder's shapes append to one vertex list and one
 * index list, each shape offsetting its indices by the vertices already there, and build hands
 * both lists to a Mesh. Mesh::take is the one gate to a mesh's data: it validates the indices,
 * stores the lists and measures the bounds, whether called from the constructor or, for a mesh
 * made when read, from make_now.
 */
#include "platform/mesh.h"

#include <atomic>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace splitrace::platform {

namespace {

// The counter is atomic and starts at 1, so no mesh has id 0.
std::uint64_t next_mesh_id() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// A triangle with next to no area has no usable direction; it gets an upward normal, which avoids
// dividing by zero.
Vec3 face_normal(Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    return length > 1e-12f ? n / length : Vec3(0.0f, 1.0f, 0.0f);
}

}  // namespace

Mesh::Mesh(std::string name, std::vector<Vertex> vertices, std::vector<std::uint32_t> indices)
    : name_(std::move(name)), id_(next_mesh_id()) {
    take(std::move(vertices), std::move(indices));
}

Mesh::Mesh(std::string name, std::function<void(MeshBuilder&)> make)
    : name_(std::move(name)), id_(next_mesh_id()), make_(std::move(make)) {
    // An empty function must be refused here: is_made() reads an empty make_ as "already made", so
    // the mesh would pass for a finished one without triangles.
    if (!make_) throw std::invalid_argument("mesh " + name_ + ": nothing to make it with");
}

Mesh::~Mesh() = default;

// Runs inside const getters, which is why the data members are mutable. The maker must not read
// this same mesh: make_ is still set while it runs, so the read would start it again.
void Mesh::make_now() const {
    MeshBuilder b;
    make_(b);
    take(std::move(b.vertices_), std::move(b.indices_));
    make_ = nullptr;  // after: a maker that threw is tried again by the next read
}

void Mesh::take(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices) const {
    // Both checks come before anything is stored, so a throw leaves the mesh's lists and bounds as
    // they were.
    if (indices.size() % 3 != 0) throw std::invalid_argument("mesh " + name_ + ": indices are not whole triangles");
    for (std::uint32_t i : indices)
        if (i >= vertices.size()) throw std::invalid_argument("mesh " + name_ + ": an index points past the vertices");
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    if (vertices_.empty()) return;
    // Starting from a real vertex and not from the origin keeps the box tight for a mesh that lies
    // away from it.
    bounds_min_ = bounds_max_ = vertices_.front().position;
    for (const Vertex& v : vertices_) {
        bounds_min_ = glm::min(bounds_min_, v.position);
        bounds_max_ = glm::max(bounds_max_, v.position);
    }
    // The sphere is centred on the box, not on the average vertex: vertices at x = 0, 1 and 4 give
    // middle 2 and radius 2.
    const Vec3 middle = (bounds_min_ + bounds_max_) * 0.5f;
    for (const Vertex& v : vertices_) radius_ = std::max(radius_, glm::length(v.position - middle));
}

MeshBuilder& MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, Vec4 colour) {
    const Vec3 n = face_normal(a, b, c);
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), {Vertex{a, n, colour}, Vertex{b, n, colour}, Vertex{c, n, colour}});
    indices_.insert(indices_.end(), {base, base + 1, base + 2});
    return *this;
}

// The normal comes from a, b and c, so d should lie in their plane. The quad is split along a-c:
// with 4 vertices already held, the indices are 4, 5, 6 and 4, 6, 7.
MeshBuilder& MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 colour) {
    const Vec3 n = face_normal(a, b, c);
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(),
                     {Vertex{a, n, colour}, Vertex{b, n, colour}, Vertex{c, n, colour}, Vertex{d, n, colour}});
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    return *this;
}

MeshBuilder& MeshBuilder::box(Vec3 centre, Vec3 size, Vec4 colour, Quat rotation) {
    const Vec3 h = size * 0.5f;
    // Takes a corner by its signs: for size (2, 4, 6), at(1, -1, 1) is the centre plus the rotated
    // offset (1, -2, 3).
    const auto at = [&](float x, float y, float z) { return centre + rotation * Vec3(x * h.x, y * h.y, z * h.z); };
    // Each face a-b-c-d turning so that cross(b - a, c - a) points out of the box.
    quad(at(-1, 1, -1), at(-1, 1, 1), at(1, 1, 1), at(1, 1, -1), colour);      // top
    quad(at(-1, -1, -1), at(1, -1, -1), at(1, -1, 1), at(-1, -1, 1), colour);  // bottom
    quad(at(1, -1, -1), at(1, 1, -1), at(1, 1, 1), at(1, -1, 1), colour);      // right
    quad(at(-1, -1, -1), at(-1, -1, 1), at(-1, 1, 1), at(-1, 1, -1), colour);  // left
    quad(at(-1, -1, 1), at(1, -1, 1), at(1, 1, 1), at(-1, 1, 1), colour);      // front
    quad(at(-1, -1, -1), at(-1, 1, -1), at(1, 1, -1), at(1, -1, -1), colour);  // back
    return *this;
}

MeshBuilder& MeshBuilder::cylinder_x(Vec3 centre, float radius, float width, int segments, Vec4 colour) {
    // Fewer than three sides would enclose nothing, so the count is raised to 3.
    segments = std::max(segments, 3);
    const float hw = width * 0.5f;
    const auto rim = [&](int i, float x) {
        // The modulo brings the last side back to exactly the first rim point, leaving no rounding
        // gap. Angle 0 is at the top and grows towards +z.
        const float a = 2.0f * std::numbers::pi_v<float> * float(i % segments) / float(segments);
        return centre + Vec3(x, std::cos(a) * radius, std::sin(a) * radius);
    };
    const Vec3 left = centre - Vec3(hw, 0, 0), right = centre + Vec3(hw, 0, 0);
    for (int i = 0; i < segments; ++i) {
        quad(rim(i, -hw), rim(i + 1, -hw), rim(i + 1, hw), rim(i, hw), colour);
        // The two caps take the rim points in opposite orders, so that one faces +x and the other
        // -x.
        triangle(right, rim(i, hw), rim(i + 1, hw), colour);
        triangle(left, rim(i + 1, -hw), rim(i, -hw), colour);
    }
    return *this;
}

MeshBuilder& MeshBuilder::cone(Vec3 base, float radius, float height, int segments, Vec4 colour) {
    segments = std::max(segments, 3);
    const Vec3 tip = base + Vec3(0, height, 0);
    const auto rim = [&](int i) {
        const float a = 2.0f * std::numbers::pi_v<float> * float(i % segments) / float(segments);
        return base + Vec3(std::cos(a) * radius, 0, std::sin(a) * radius);
    };
    for (int i = 0; i < segments; ++i) {
        // Here the angle runs from +x towards +z, so the side takes rim(i + 1) before rim(i) to
        // face outwards, and the base takes them the other way round to face down.
        triangle(tip, rim(i + 1), rim(i), colour);
        triangle(base, rim(i), rim(i + 1), colour);
    }
    return *this;
}

MeshBuilder& MeshBuilder::sky_dome(float radius, int segments, Vec4 zenith, Vec4 horizon, float below) {
    segments = std::max(segments, 3);
    constexpr int rings = 6;
    const auto point = [&](int i, int ring) {  // ring 0 the rim, `rings` the top
        const float a = 2.0f * std::numbers::pi_v<float> * float(i % segments) / float(segments);
        // The elevation goes from 0 at the rim to 90 degrees at the top; ring 3 of 6 is at 45
        // degrees, with the colour halfway between horizon and zenith.
        const float e = 0.5f * std::numbers::pi_v<float> * float(ring) / float(rings);
        return Vec3(std::cos(a) * std::cos(e) * radius, std::sin(e) * radius, std::sin(a) * std::cos(e) * radius);
    };
    const auto colour_at = [&](int ring) { return glm::mix(horizon, zenith, float(ring) / float(rings)); };
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    // Smooth: shared vertices, normals pointing in, so the colour blends from rim to top.
    for (int ring = 0; ring <= rings; ++ring)
        for (int i = 0; i < segments; ++i) {
            const Vec3 p = point(i, ring);
            vertices_.push_back(Vertex{p, -glm::normalize(p), colour_at(ring)});
        }
    // Must match the order in which the vertices were pushed, ring by ring. With 8 segments, at(8,
    // 1) wraps to the first point of ring 1, base + 8.
    const auto at = [&](int i, int ring) { return base + std::uint32_t(ring * segments + (i % segments)); };
    for (int ring = 0; ring < rings; ++ring)
        for (int i = 0; i < segments; ++i) {
            // The top ring's points all sit at the zenith: there each square is one triangle.
            if (ring + 1 < rings) indices_.insert(indices_.end(), {at(i, ring), at(i + 1, ring + 1), at(i, ring + 1)});
            indices_.insert(indices_.end(), {at(i, ring), at(i + 1, ring), at(i + 1, ring + 1)});
        }
    // A skirt under the rim, so low ground at the edge of the world meets sky, not the clear colour.
    for (int i = 0; i < segments; ++i) {
        const Vec3 a = point(i, 0), b = point(i + 1, 0);
        quad(a - Vec3(0, below, 0), b - Vec3(0, below, 0), b, a, horizon);
    }
    return *this;
}

// The given indices count from the start of the given vertices: with 10 vertices already held,
// index 2 becomes 12. Their range is checked when the mesh takes them.
MeshBuilder& MeshBuilder::raw(const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    for (std::uint32_t i : indices) indices_.push_back(base + i);
    return *this;
}

// Counts as triangle and quad append: 2 triangles and 1 quad make room for 10 vertices and 12
// indices.
MeshBuilder& MeshBuilder::reserve(std::size_t triangles, std::size_t quads) {
    vertices_.reserve(vertices_.size() + 3 * triangles + 4 * quads);
    indices_.reserve(indices_.size() + 3 * triangles + 6 * quads);
    return *this;
}

// Copies the lists, so the builder can go on growing and be built again, each time into a mesh
// with its own id.
std::shared_ptr<const Mesh> MeshBuilder::build(std::string name) const& {
    return std::make_shared<const Mesh>(std::move(name), vertices_, indices_);
}

std::shared_ptr<const Mesh> MeshBuilder::build(std::string name) && {
    return std::make_shared<const Mesh>(std::move(name), std::move(vertices_), std::move(indices_));
}

// An empty `make` throws here, at the call, and not at the first read.
std::shared_ptr<const Mesh> MeshBuilder::build_when_read(std::string name, std::function<void(MeshBuilder&)> make) {
    return std::make_shared<const Mesh>(std::move(name), std::move(make));
}

}  // namespace splitrace::platform
