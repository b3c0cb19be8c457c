/*
 * Turns the track's path, collider triangles and placed items into coloured meshes for drawing.
 * Apart from the pickup and the sky, each mesh is described by a callback handed to
 * MeshBuilder::build_when_read; the callbacks hold what they need by value or through shared
 * pointers, so they do not lean on the caller's references whenever they run. Paint on the road is
 * laid by strip(), which asks TrackPath for points along the lap, and layers that cross are kept
 * apart by different lifts. Variety comes from wobble(), a fixed hash, so the same track looks the
 * same each time.
 */
#include "scenes/track_visuals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace splitrace::scenes {

using platform::MeshBuilder;
using platform::Vec3;
using platform::Vec4;

namespace {

const Vec4 asphalt{0.25f, 0.25f, 0.27f, 1.0f};
const Vec4 paint_white{0.92f, 0.92f, 0.9f, 1.0f};
const Vec4 kerb_red{0.78f, 0.1f, 0.1f, 1.0f};
const Vec4 grass_a{0.3f, 0.55f, 0.22f, 1.0f};
const Vec4 grass_b{0.27f, 0.5f, 0.2f, 1.0f};
const Vec4 pavement_a{0.6f, 0.6f, 0.58f, 1.0f};
const Vec4 pavement_b{0.56f, 0.56f, 0.54f, 1.0f};

constexpr float paint_lift = 0.02f;  // metres above the road: markings never fight the asphalt

// A strip along the centre line from distance d0 to d1, between offsets o0 and o1 (metres right).
void strip(MeshBuilder& b, const TrackPath& path, float d0, float d1, float o0, float o1, Vec4 colour,
           float lift = paint_lift) {
    // Pieces are at most 4 m long so that paint follows bends and hills: a 10 m strip gets
    // ceil(2.5) = 3 pieces of 3.33 m. at_distance() wraps, so a strip that ends at the lap's
    // length joins up with the start.
    const int pieces = std::max(1, int(std::ceil((d1 - d0) / 4.0f)));
    for (int i = 0; i < pieces; ++i) {
        const TrackSample a = path.at_distance(d0 + (d1 - d0) * float(i) / float(pieces));
        const TrackSample c = path.at_distance(d0 + (d1 - d0) * float(i + 1) / float(pieces));
        // Callers pass o0 < o1; the other way round, the quad would wind the opposite way.
        b.quad(a.beside(o0, lift), c.beside(o0, lift), c.beside(o1, lift), a.beside(o1, lift), colour);
    }
}

// A small hash for repeatable variety (no game randomness is spent on looks).
float wobble(int i, int salt) {
    // Unsigned arithmetic, so the multiplications wrap by definition and give the same bits
    // everywhere. The salt lets one index yield several unrelated values.
    unsigned x = unsigned(i) * 2654435761u + unsigned(salt) * 40503u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    // The remainder runs from 0 to 999, so the result covers 0 to 1 with both ends included.
    return float(x % 1000u) / 999.0f;
}

}  // namespace

// Paints the given triangles as they are, in index order, so their winding and the shape of the
// hills carry over from the mesh passed in.
std::shared_ptr<const platform::Mesh> road_surface_mesh(std::shared_ptr<const platform::TriangleMesh> road_mesh) {
    return MeshBuilder::build_when_read("road", [road_mesh = std::move(road_mesh)](MeshBuilder& b) {
        const platform::TriangleMesh& road = *road_mesh;
        b.reserve(road.indices.size() / 3);
        for (std::size_t i = 0; i + 2 < road.indices.size(); i += 3)
            b.triangle(road.vertices[road.indices[i]], road.vertices[road.indices[i + 1]],
                       road.vertices[road.indices[i + 2]], asphalt);
    });
}

// Paint is layered by height: dashes and edge lines at 0.02 m, kerbs at 0.03 m, the start line at
// 0.04 m. Keep these apart when adding a marking that crosses another.
std::shared_ptr<const platform::Mesh> road_markings_mesh(std::shared_ptr<const TrackPath> track_path,
                                                         float road_width) {
    return MeshBuilder::build_when_read("road markings", [track_path = std::move(track_path),
                                                          road_width](MeshBuilder& b) {
        const TrackPath& path = *track_path;
        const float half = road_width / 2, length = path.length();
        // Room for the quads below, give or take a few: the dashes, the edge lines in 4 m pieces, the
        // 3 m kerbs and the start line's squares.
        b.reserve(0, std::size_t(length / 9.0f + 2.0f * (length / 4.0f + length / 3.0f) + 2.0f * road_width + 16.0f));
        // Dashes down the middle, three metres in every nine.
        for (float d = 6.0f; d + 3.0f < length - 3.0f; d += 9.0f)
            strip(b, path, d, d + 3.0f, -0.12f, 0.12f, paint_white);
        // Edge lines, and red and white kerbs on the edges.
        for (float side : {-1.0f, 1.0f}) {
            // On a 10 m road the right line runs from 4.0 to 4.15 m and the left from -4.15 to
            // -4.0. The min and max put the smaller offset first on either side, as strip() needs.
            const float line = side * (half - 1.0f);
            strip(b, path, 0.0f, length, std::min(line, line + side * 0.15f), std::max(line, line + side * 0.15f),
                  paint_white);
            // Counts kerb pieces to alternate their colours, starting with red at the start line.
            // The last piece is cut at the lap's length: on a 100 m lap it runs from 99 to 100 m.
            int n = 0;
            for (float d = 0.0f; d < length; d += 3.0f, ++n) {
                // The kerb takes the outer 0.7 m of the road, 4.3 to 5.0 m on a 10 m road, which
                // leaves 0.15 m of asphalt between it and the edge line.
                const float inner = side * (half - 0.7f), outer = side * half;
                strip(b, path, d, std::min(d + 3.0f, length), std::min(inner, outer), std::max(inner, outer),
                      n % 2 ? paint_white : kerb_red, paint_lift * 1.5f);
            }
        }
        // A chequered start line: two rows of squares across the road.
        const int squares = std::max(2, int(road_width / 1.0f));
        // The squares are stretched to fill the width exactly: a 10.5 m road gets 10 squares of
        // 1.05 m. The same size is used along the road, so they stay square.
        const float size = road_width / float(squares);
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < squares; ++i) {
                const bool black = (i + row) % 2 == 0;
                // Twice the usual lift, because the edge lines and kerbs also cover this stretch
                // and surfaces at one height would flicker through each other.
                strip(b, path, float(row) * size, float(row + 1) * size, -half + size * float(i),
                      -half + size * float(i + 1), black ? Vec4(0.05f, 0.05f, 0.05f, 1.0f) : paint_white,
                      paint_lift * 2.0f);
            }
    });
}

std::shared_ptr<const platform::Mesh> street_surface_mesh(std::vector<Street> street_list) {
    return MeshBuilder::build_when_read("streets", [streets = std::move(street_list)](MeshBuilder& b) {
        for (const Street& s : streets) {
            const Vec3 along = s.to - s.from;
            const Vec3 level(along.x, 0.0f, along.z);
            // A street with no level length has no sideways direction: normalising the zero cross
            // product below would give values that are not numbers.
            if (glm::length(level) < 1e-3f) continue;
            // Already scaled to half the street's width, so adding and subtracting it gives the
            // two edges directly.
            const Vec3 right = glm::normalize(glm::cross(platform::world_up, level)) * (s.width / 2);
            b.quad(s.from - right, s.to - right, s.to + right, s.from + right, asphalt);
            // A dashed centre line.
            const float length = glm::length(along);
            // dir keeps the slope, so the dashes climb with the street, while side stays level.
            // side has to be normalised again because right carries the half width.
            const Vec3 dir = along / length, side = glm::normalize(right) * 0.12f, up(0, paint_lift, 0);
            // Only whole dashes are painted: a 30 m street gets them at 2, 11 and 20 m, and the
            // one at 29 m would run past the end.
            for (float d = 2.0f; d + 3.0f < length; d += 9.0f) {
                const Vec3 a = s.from + dir * d + up, c = s.from + dir * (d + 3.0f) + up;
                b.quad(a - side, c - side, c + side, a + side, paint_white);
            }
        }
    });
}

std::shared_ptr<const platform::Mesh> barrier_mesh(std::vector<BarrierBlock> block_list) {
    return MeshBuilder::build_when_read("barriers", [blocks = std::move(block_list)](MeshBuilder& b) {
        // Six quads for the six faces of each box.
        b.reserve(0, 6 * blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const BarrierBlock& block = blocks[i];
            // Colours alternate by place in the list, so the red and white pattern depends on the
            // order of the blocks.
            b.box(block.centre, block.size, i % 2 ? Vec4(0.85f, 0.85f, 0.83f, 1.0f) : Vec4(0.75f, 0.14f, 0.12f, 1.0f),
                  block.rotation);
        }
    });
}

std::shared_ptr<const platform::Mesh> ground_surface_mesh(
    const TrackData& track, std::function<std::shared_ptr<const platform::TriangleMesh>()> ground_mesh) {
    // Read out now because track is only a reference. A track without barriers counts as the city
    // and gets paving instead of grass.
    const bool city = track.barrier_height <= 0.0f;
    return MeshBuilder::build_when_read("ground", [city, ground_mesh = std::move(ground_mesh)](MeshBuilder& b) {
        // The sheet is asked for only when this callback runs. The local shared pointer keeps it
        // alive while the loop reads through the reference.
        const std::shared_ptr<const platform::TriangleMesh> triangles = ground_mesh();
        const platform::TriangleMesh& ground = *triangles;
        b.reserve(ground.indices.size() / 3);
        // Two triangles a square; squares alternate shade like mown grass (or paving in the city).
        for (std::size_t i = 0; i + 2 < ground.indices.size(); i += 3) {
            const Vec3 a = ground.vertices[ground.indices[i]];
            // Only the triangle's first corner decides the shade, so a square is one colour when
            // both its triangles start in the same cell. floor matters left of zero: x = -8
            // belongs to cell -1, while a plain cast would give 0 and merge it with its neighbour.
            const int cell = int(std::floor(a.x / ground_cell)) + int(std::floor(a.z / ground_cell));
            // Compared with 0 and not 1, since the remainder of a negative odd cell is -1.
            const bool dark = cell % 2 != 0;
            b.triangle(a, ground.vertices[ground.indices[i + 1]], ground.vertices[ground.indices[i + 2]],
                       city ? (dark ? pavement_b : pavement_a) : (dark ? grass_b : grass_a));
        }
    });
}

std::shared_ptr<const platform::Mesh> hills_mesh(const TrackData& track, std::shared_ptr<const TrackPath> track_path) {
    const float margin = track.ground_margin + track.road_width, below = ground_below_road(track);
    return MeshBuilder::build_when_read("hills", [track_path = std::move(track_path), margin, below](MeshBuilder& b) {
        const TrackPath& path = *track_path;
        // Starts inside out, so the first sample sets both corners.
        Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
        for (const TrackSample& s : path.samples()) lo = glm::min(lo, s.position), hi = glm::max(hi, s.position);
        const Vec3 middle = (lo + hi) * 0.5f;
        // Half the diagonal of the lap's level bounding box, so a circle of this radius round the
        // middle holds every sample before the margin is added: a 300 by 400 m box gives 250 m.
        const float reach = glm::length(Vec3(hi.x - lo.x, 0, hi.z - lo.z)) * 0.5f + margin;
        // One metre lower than the ground's drop below the lowest road, so the foot of a hill is
        // sunk and not left hovering.
        const float floor = lo.y - below - 1.0f;
        constexpr int count = 14;
        for (int i = 0; i < count; ++i) {
            // Each hill has its own slot of about 26 degrees and strays at most 0.6 of it, so
            // hills keep their order round the circle and no two share a direction.
            const float angle = 2.0f * std::numbers::pi_v<float> * (float(i) + wobble(i, 1) * 0.6f) / float(count);
            // Measured to the hill's centre, 60 to 140 m beyond reach. Each property uses its own
            // salt, so far hills are not also the tall ones by rule.
            const float distance = reach + 60.0f + wobble(i, 2) * 80.0f;
            const float radius = 70.0f + wobble(i, 3) * 60.0f, height = 18.0f + wobble(i, 4) * 35.0f;
            const Vec3 base = middle + Vec3(std::cos(angle) * distance, 0.0f, std::sin(angle) * distance);
            const Vec4 colour = glm::mix(Vec4(0.28f, 0.45f, 0.25f, 1.0f), Vec4(0.36f, 0.5f, 0.3f, 1.0f), wobble(i, 5));
            b.cone(Vec3(base.x, floor, base.z), radius, height, 9, colour);
        }
    });
}

int gate_digit_strokes(int digit) {
    // Segments a (top), b (top right), c (bottom right), d (bottom), e (bottom left), f (top left),
    // g (middle), as bits 0 to 6.
    static constexpr int strokes[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    // Bit n stands for entry n of the offsets in gate_mesh(). Anything but a single digit gives 0,
    // which draws no strokes.
    return digit >= 0 && digit <= 9 ? strokes[digit] : 0;
}

// Built round its own origin, with y = 0 at the foot of the posts and x across the road. Only
// numbers 1 to 9 appear on the banner; a higher one still names the mesh but leaves the banner
// blank.
std::shared_ptr<const platform::Mesh> gate_mesh(float road_width, bool finish, int number) {
    const std::string name = finish ? "finish gate" : number > 0 ? "gate " + std::to_string(number) : "gate";
    return MeshBuilder::build_when_read(name, [road_width, finish, number](MeshBuilder& b) {
        constexpr float post = 0.5f, height = 5.0f, banner = 0.9f;
        // The posts' centres stand 1 m outside the road's edges, so with posts 0.5 m thick the
        // nearer face is 0.75 m clear of the road.
        const float half = road_width / 2 + 1.0f;
        const Vec4 post_colour(0.2f, 0.2f, 0.22f, 1.0f);
        for (float side : {-1.0f, 1.0f}) b.box({side * half, height / 2, 0}, {post, height, post}, post_colour);
        if (finish) {
            // Rounded down, then stretched to fit: a 10 m road gives a 12 m span, 13 squares of
            // about 0.92 m. The two rows share the 0.9 m banner, from 4.1 to 5 m up.
            const int squares = int(2 * half / banner);
            const float size = 2 * half / float(squares);
            for (int row = 0; row < 2; ++row)
                for (int i = 0; i < squares; ++i)
                    b.box({-half + size * (float(i) + 0.5f), height - banner * (float(row) + 0.5f) / 2, 0},
                          {size, banner / 2, 0.2f}, (i + row) % 2 ? paint_white : Vec4(0.05f, 0.05f, 0.05f, 1.0f));
        } else {
            b.box({0, height - banner / 2, 0}, {2 * half, banner, 0.2f}, Vec4(0.95f, 0.6f, 0.1f, 1.0f));
            // The number, three times across the banner's face the cars come at (their forward is
            // the gate's +z), read with +x to the right as a driver sees it.
            const int strokes = gate_digit_strokes(number > 0 && number <= 9 ? number : -1);
            // The banner is 0.2 m thick, so its face lies at z = -0.1. Strokes 0.04 m deep centred
            // on -0.12 touch that face and stand out from it.
            constexpr float tall = 0.8f, wide = 0.5f, stroke = 0.13f, face = -0.12f;
            const float mid = height - banner / 2;
            const Vec3 across(wide, stroke, 0.04f), up(stroke, tall / 2, 0.04f);
            // In the order of the bits from gate_digit_strokes(); reordering one without the other
            // garbles the digits.
            const Vec3 at[7] = {{0, tall / 2 - stroke / 2, 0},  {wide / 2, tall / 4, 0},  {wide / 2, -tall / 4, 0},
                                {0, -tall / 2 + stroke / 2, 0}, {-wide / 2, -tall / 4, 0}, {-wide / 2, tall / 4, 0},
                                {0, 0, 0}};
            for (float x : {-half / 2, 0.0f, half / 2})
                for (int segment = 0; segment < 7; ++segment)
                    if (strokes & (1 << segment))
                        b.box(Vec3(x, mid, face) + at[segment], segment == 0 || segment == 3 || segment == 6 ? across : up,
                              gate_number_colour);
        }
    });
}

std::shared_ptr<const platform::Mesh> nitro_mesh() {
    // Built on the first call and shared by every later one.
    static const auto mesh = [] {
        const Vec4 glow(0.6f, 0.9f, 1.0f, 1.0f);
        const float r = 0.8f;
        // The tips are 1.04 m above and below the centre and the ring is 0.8 m out, which makes
        // eight faces, four to each tip.
        const Vec3 top(0, r * 1.3f, 0), bottom(0, -r * 1.3f, 0);
        const Vec3 ring[4] = {{r, 0, 0}, {0, 0, r}, {-r, 0, 0}, {0, 0, -r}};
        MeshBuilder b;
        for (int i = 0; i < 4; ++i) {
            const Vec3 a = ring[i], c = ring[(i + 1) % 4];
            b.triangle(top, a, c, glow);
            b.triangle(bottom, c, a, glow);
        }
        return std::move(b).build("nitro pickup");
    }();
    return mesh;
}

// Shapes are built round the item's middle, so its foot is at -s.y / 2 and its top at s.y / 2.
std::shared_ptr<const platform::Mesh> scenery_mesh(const SceneryItem& scenery_item) {
    return MeshBuilder::build_when_read("scenery", [item = scenery_item](MeshBuilder& b) {
        const Vec3 s = item.size;
        switch (item.kind) {
            case SceneryKind::Tree: {
                const float trunk = s.y * 0.3f;
                b.box({0, -s.y / 2 + trunk / 2, 0}, {s.x * 0.15f, trunk, s.z * 0.15f}, Vec4(0.4f, 0.27f, 0.15f, 1.0f));
                // The crown starts at 0.8 of the trunk's height, so the two overlap without a gap.
                // For a 10 m tree the trunk ends at -2, the cone begins at -2.6 and its 7.6 m
                // reach exactly 5.
                b.cone({0, -s.y / 2 + trunk * 0.8f, 0}, std::max(s.x, s.z) / 2, s.y - trunk * 0.8f, 8,
                       Vec4(0.13f, 0.38f, 0.16f, 1.0f));
                break;
            }
            case SceneryKind::Building: {
                // A city block: a plinth of pavement, the walls, and rows of windows on every face.
                const Vec4 wall = glm::mix(Vec4(0.55f, 0.5f, 0.45f, 1.0f), Vec4(0.7f, 0.72f, 0.75f, 1.0f),
                                           wobble(int(s.y * 7 + s.x), 6));
                b.box({0, -s.y / 2 + 0.1f, 0}, {s.x + 2.0f, 0.2f, s.z + 2.0f}, pavement_a);
                b.box(Vec3(0.0f), s, wall);
                const Vec4 window(0.2f, 0.26f, 0.34f, 1.0f);
                // Rows are 3.5 m apart, from 3 m above the foot to below 1 m under the top: a 15 m
                // building gets them at -4.5, -1, 2.5 and 6.
                for (float y = -s.y / 2 + 3.0f; y < s.y / 2 - 1.0f; y += 3.5f) {
                    // The slab is 0.05 m thick but centred only 0.02 m out, so its back is sunk in
                    // the wall and its front stands clear of it.
                    b.box({0, y, s.z / 2 + 0.02f}, {s.x * 0.8f, 1.2f, 0.05f}, window);
                    b.box({0, y, -s.z / 2 - 0.02f}, {s.x * 0.8f, 1.2f, 0.05f}, window);
                    b.box({s.x / 2 + 0.02f, y, 0}, {0.05f, 1.2f, s.z * 0.8f}, window);
                    b.box({-s.x / 2 - 0.02f, y, 0}, {0.05f, 1.2f, s.z * 0.8f}, window);
                }
                break;
            }
            case SceneryKind::Rock:
                // Two boxes tilted differently and overlapping, so they look like one uneven lump.
                b.box(Vec3(0.0f), s * 0.9f, Vec4(0.5f, 0.48f, 0.45f, 1.0f),
                      platform::euler_degrees(8.0f, 20.0f, -6.0f));
                b.box({s.x * 0.2f, s.y * 0.2f, -s.z * 0.1f}, s * 0.55f, Vec4(0.45f, 0.43f, 0.4f, 1.0f),
                      platform::euler_degrees(-12.0f, 40.0f, 10.0f));
                break;
            case SceneryKind::Stand: {
                // Steps rising away from the road (the item's -z side faces it), under a roof.
                constexpr int steps = 5;
                for (int i = 0; i < steps; ++i) {
                    // Each step is a solid box from the foot up, so nothing shows beneath it: a 10
                    // m stand has steps 1.2, 2.4, 3.6, 4.8 and 6 m high.
                    const float h = s.y * 0.6f * float(i + 1) / float(steps);
                    const float depth = s.z / float(steps);
                    b.box({0, -s.y / 2 + h / 2, -s.z / 2 + depth * (float(i) + 0.5f)}, {s.x, h, depth},
                          i % 2 ? Vec4(0.6f, 0.6f, 0.62f, 1.0f) : Vec4(0.2f, 0.35f, 0.7f, 1.0f));
                }
                b.box({0, s.y / 2 - 0.15f, 0}, {s.x, 0.3f, s.z}, Vec4(0.85f, 0.85f, 0.85f, 1.0f));
                // Posts only at the two back corners, on the +z side, so the side facing the road
                // stays open.
                for (float x : {-1.0f, 1.0f})
                    b.box({x * (s.x / 2 - 0.2f), 0, s.z / 2 - 0.2f}, {0.3f, s.y, 0.3f}, Vec4(0.3f, 0.3f, 0.3f, 1.0f));
                break;
            }
        }
    });
}

std::shared_ptr<const platform::Mesh> sky_mesh() {
    // One dome for the whole program, made on the first call, as it depends on no track.
    static const auto mesh =
        MeshBuilder()
            .sky_dome(900.0f, 24, Vec4(0.3f, 0.5f, 0.85f, 1.0f), Vec4(0.75f, 0.85f, 0.95f, 1.0f), 200.0f)
            .build("sky");
    return mesh;
}

}  // namespace splitrace::scenes
