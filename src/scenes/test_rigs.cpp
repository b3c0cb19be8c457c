#include "scenes/test_rigs.h"

#include <stdexcept>
#include <string>

#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/mesh.h"
#include "platform/mesh_renderer.h"
#include "platform/scene.h"
#include "platform/scene_catalogue.h"
#include "platform/scene_object.h"
#include "scenes/WheelGauge.h"
#include "scenes/car_factory.h"
#include "scenes/palette.h"
#include "scenes/proving_ground.h"
#include "scenes/race_cameras.h"
#include "scenes/track_visuals.h"

namespace splitrace::scenes {

namespace {

using platform::SceneObject;
using platform::Vec3;
using platform::Vec4;

const Vec4 barrier_red{0.75f, 0.14f, 0.12f, 1.0f};
const Vec4 concrete{0.62f, 0.62f, 0.6f, 1.0f};
const Vec4 steel{0.35f, 0.37f, 0.4f, 1.0f};

// A solid box standing on the ground, seen as it is.
SceneObject& add_block(platform::Scene& scene, std::string name, std::string tag, Vec3 centre, Vec3 size, Vec4 colour,
                       float friction) {
    SceneObject& o = scene.add_object(std::move(name), std::move(tag));
    o.set_position(centre);
    o.add<platform::Collider>().set_box(size).friction = friction;
    o.add<platform::MeshRenderer>(platform::MeshBuilder().box(Vec3(0.0f), size, colour).build(o.name()),
                                  material(Surface::Barrier));
    return o;
}

// Ground, sky, the follow camera, the seat's car holder at the given pose and the gauge on its car.
void add_rig_car(platform::Scene& scene, Vec3 position, platform::Quat rotation) {
    constexpr float half_extent = 60.0f;  // metres of ground either side: room to drive off
    SceneObject& ground = add_flat_ground(scene, Vec3(0.0f), half_extent);
    ground.add<platform::MeshRenderer>(
        platform::MeshBuilder().box(Vec3(0.0f, -0.05f, 0.0f), Vec3(2 * half_extent, 0.1f, 2 * half_extent), concrete).build("Rig ground"),
        material(Surface::Asphalt));
    SceneObject& sky = scene.add_object("Sky");
    auto& dome = sky.add<platform::MeshRenderer>(sky_mesh(), material(Surface::Sky));
    dome.follows_camera = true;
    dome.casts_shadow = false;

    const RaceCameras cameras = add_race_cameras(scene, false);
    SeatWiring wiring;
    wiring.follow_camera = cameras.player1;
    SceneObject& holder = add_car_holder(scene, Seat::SinglePlayer, position, rotation, wiring);
    scene.add_object("Gauge").add<WheelGauge>().Car = &holder;
}

// The wedge, in the car's frame as it is set down (x right, z forward, the origin on the ground under
// the middle of the car): a block under the right of the floor pan between the axles, and a barrier
// along the left. The car drops onto the block tipped towards the barrier, slides slowly down the
// block's edge under its own weight and comes to rest leaning on the barrier about 6 s in. The block
// is short enough along the car that a few metres either way take the car off it.
constexpr float wedge_roll = 15.0f;                // degrees, the right side up
const Vec3 wedge_block_centre{0.6f, 0.475f, 0.0f};
const Vec3 wedge_block_size{0.8f, 0.95f, 1.6f};    // metres: the floor pan sits on it 0.95 up
// Metres left of the car's middle. Closer, the barrier would catch the car at the block's full tilt
// (19 degrees), where a car with only one driven wheel on the ground mostly stays wedged.
constexpr float wedge_barrier_face = -1.25f;
const Vec3 wedge_barrier_size{1.5f, 1.5f, 40.0f};  // as thick and high as a track's barrier

void build_wedge_rig(platform::Scene& scene) {
    add_rig_car(scene, Vec3(0.0f, 0.5f, 0.0f), platform::euler_degrees(0.0f, 0.0f, wedge_roll));
    // Cars slide along a barrier, as on the tracks.
    add_block(scene, "Barrier", "barrier",
              Vec3(wedge_barrier_face - wedge_barrier_size.x / 2, wedge_barrier_size.y / 2, 0.0f), wedge_barrier_size,
              barrier_red, 0.3f);
    add_block(scene, "Block", "barrier", wedge_block_centre, wedge_block_size, concrete, 0.3f);
}

// The lift: a post under the middle of the floor pan, narrower than the track between the wheels and
// shorter than the wheelbase, high enough that fully drooped tyres clear the ground.
const Vec3 lift_size{1.0f, 1.0f, 2.0f};
constexpr float floor_pan_height = 0.575f;  // metres above the car's origin: the chassis box's bottom

void build_lift_rig(platform::Scene& scene) {
    add_block(scene, "Lift", "", Vec3(0.0f, lift_size.y / 2, 0.0f), lift_size, steel, 0.8f);
    add_rig_car(scene, Vec3(0.0f, lift_size.y - floor_pan_height + 0.01f, 0.0f), platform::identity_rotation());
}

}  // namespace

const std::vector<std::string_view>& test_rig_scene_names() {
    static const std::vector<std::string_view> names = {wedge_rig_scene_name, lift_rig_scene_name};
    return names;
}

std::unique_ptr<platform::SceneBuild> build_test_rig(platform::Engine& engine, const platform::SceneEntry& entry) {
    void (*build)(platform::Scene&) = entry.name == wedge_rig_scene_name  ? build_wedge_rig
                                      : entry.name == lift_rig_scene_name ? build_lift_rig
                                                                          : nullptr;
    if (!build) throw std::invalid_argument("no test rig is called \"" + entry.name + "\"");
    auto staged = std::make_unique<platform::StagedSceneBuild>(engine.make_scene(entry.name, entry.build_index));
    staged->stage(build);
    return staged;
}

}  // namespace splitrace::scenes
