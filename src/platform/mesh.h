// A mesh: triangles made in code, each vertex with a position, a normal and a colour, in the axes of
// the object that draws it. Meshes are shared read-only (std::shared_ptr<const Mesh>) by every object
// drawn with them; a back end uploads a mesh once and finds its copy again by id(). MeshBuilder
// makes them from boxes, cylinders, cones, domes and strips, at once or only when first read. Main
// thread only.
//
// Winding: for each triangle (a, b, c), cross(b - a, c - a) points out of its front face, the side
// its normals face. Seen from the front in the game's left-handed axes that turns clockwise, so an
// OpenGL back end culls with glFrontFace(GL_CW).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace splitrace::platform {

struct Vertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};  // unit length
    Vec4 colour{1.0f};              // RGBA in [0, 1], multiplied by the material's main colour
};

class MeshBuilder;

class Mesh {
public:
    Mesh(std::string name, std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);
    // A mesh whose triangles `make` adds to an empty builder the first time anything reads them or
    // the bounds; what it then holds is what a mesh built from that builder would. For big meshes
    // that nothing may ever draw: a headless game asks for no frame, and a track's road and ground
    // alone are a megabyte of vertices, first-touch page faults and all.
    Mesh(std::string name, std::function<void(MeshBuilder&)> make);
    ~Mesh();

    const std::string& name() const { return name_; }
    // Unique among the meshes made in this run, never reused.
    std::uint64_t id() const { return id_; }
    const std::vector<Vertex>& vertices() const { return made().vertices_; }
    // Three per triangle, each below vertices().size().
    const std::vector<std::uint32_t>& indices() const { return made().indices_; }
    std::size_t triangle_count() const { return made().indices_.size() / 3; }

    // The box and the sphere round every vertex; an empty mesh has both at the origin, radius 0.
    Vec3 bounds_min() const { return made().bounds_min_; }
    Vec3 bounds_max() const { return made().bounds_max_; }
    Vec3 centre() const { return (bounds_min() + bounds_max()) * 0.5f; }
    float radius() const { return made().radius_; }
    // Whether its triangles are there yet (always, but for one made when first read).
    bool is_made() const { return !make_; }

private:
    const Mesh& made() const {
        if (make_) make_now();
        return *this;
    }
    void make_now() const;
    void take(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices) const;

    std::string name_;
    std::uint64_t id_;
    // Set only until the triangles are made; everything below is filled in then.
    mutable std::function<void(MeshBuilder&)> make_;
    mutable std::vector<Vertex> vertices_;
    mutable std::vector<std::uint32_t> indices_;
    mutable Vec3 bounds_min_{0.0f};
    mutable Vec3 bounds_max_{0.0f};
    mutable float radius_ = 0.0f;
};

// Collects triangles; shapes are added in the mesh's own axes, optionally posed by a rotation and
// an offset, each with one colour. Flat shaded: every face has its own vertices.
class MeshBuilder {
public:
    // One triangle, its normal from the winding.
    MeshBuilder& triangle(Vec3 a, Vec3 b, Vec3 c, Vec4 colour);
    // a-b-c-d round the edge, front as for a triangle a-b-c.
    MeshBuilder& quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 colour);
    // A box of `size` (x, y, z) round `centre`, turned by `rotation` about its centre.
    MeshBuilder& box(Vec3 centre, Vec3 size, Vec4 colour, Quat rotation = identity_rotation());
    // A cylinder along the x axis (a wheel) round `centre`: `segments` sides, capped.
    MeshBuilder& cylinder_x(Vec3 centre, float radius, float width, int segments, Vec4 colour);
    // A cone standing on y = `base.y` with its tip `height` above (a fir tree).
    MeshBuilder& cone(Vec3 base, float radius, float height, int segments, Vec4 colour);
    // The inside of a dome round the origin (a sky): faces point inwards, colour from `horizon` at
    // the rim to `zenith` at the top, reaching `below` metres under the rim.
    MeshBuilder& sky_dome(float radius, int segments, Vec4 zenith, Vec4 horizon, float below);
    // Vertices and indices as they are, for meshes made point by point (roads, ground).
    MeshBuilder& raw(const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices);

    bool empty() const { return indices_.empty(); }
    // Room for this many more triangles and quads, for a mesh of thousands made one at a time: a
    // list grown by doubling would write its way through twice the memory.
    MeshBuilder& reserve(std::size_t triangles, std::size_t quads = 0);
    std::shared_ptr<const Mesh> build(std::string name) const&;
    // The same from a builder done with: its triangles move into the mesh instead of being copied.
    std::shared_ptr<const Mesh> build(std::string name) &&;
    // A mesh made by `make` from an empty builder only when first read (see Mesh). Whatever `make`
    // reads it must keep alive itself: it may run long after the caller is gone, or never.
    static std::shared_ptr<const Mesh> build_when_read(std::string name, std::function<void(MeshBuilder&)> make);

private:
    friend class Mesh;

    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace splitrace::platform
