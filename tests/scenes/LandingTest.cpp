// Cars dropped from 2 m onto every kind of ground the game has land on their wheels and drive off:
// the race road and the ground beside it, the city's road and ground, and the flat test ground.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/clock.h"
#include "platform/collider.h"
#include "platform/physics_world.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "scenes/car_factory.h"
#include "scenes/proving_ground.h"
#include "scenes/race_scene.h"
#include "scenes/track_data.h"
#include "scenes/track_path.h"
#include "support/headless_scene.h"
#include "vehicles/car_catalogue.h"

namespace splitrace::scenes {
namespace {

using platform::SceneObject;
using platform::Vec3;

struct Ground {
    const char* what;
    const char* scene;  // a race scene, or empty for the flat test ground
    const char* track;  // its track file
    float fraction;     // where along the track
    float aside;        // metres right of the centre line
    const char* lands_on;  // the object the car must come down on
};

// Opens the ground and returns the point 2 m above it where the car is let go, facing `heading`.
Vec3 open_ground(splitrace::testing::HeadlessScene& game, const Ground& g, platform::Quat& heading) {
    heading = platform::identity_rotation();
    Vec3 at(0.0f);
    if (*g.scene) {
        game.engine().open_scene(build_race_scene(game.engine(), g.scene, 7));
        const TrackData track = load_track(track_directory() / (std::string(g.track) + ".json"));
        const TrackPath path(track);
        const TrackSample s = path.at_fraction(g.fraction);
        at = s.beside(g.aside);
        heading = platform::look_rotation(Vec3(s.forward.x, 0.0f, s.forward.z));
    } else {
        add_flat_ground(game.scene());
    }
    game.run_frames(1);  // the city's pickers freeze the game in their first frame
    game.clock().set_time_scale(1.0f);
    const auto hit = game.scene().physics().ray_cast(at + Vec3(0, 50, 0), at - Vec3(0, 50, 0));
    EXPECT_TRUE(hit.has_value());
    if (!hit) return at;
    const SceneObject* under = hit->collider ? &hit->collider->object() : nullptr;
    EXPECT_TRUE(under && under->name() == g.lands_on) << "lands on " << (under ? under->name() : "nothing");
    return hit->point + Vec3(0.0f, 2.0f, 0.0f);
}

TEST(Landing, ACarDroppedTwoMetresOntoAnyGroundDrivesTenMetresWithinFiveSeconds) {
    const Ground grounds[] = {
        {"race road", "Track1", "track1", 0.3f, 0.0f, "Road"},
        {"race ground", "Track1", "track1", 0.3f, 25.0f, "Ground"},
        {"city road", "FreePlayCity 1", "city", 0.6f, 0.0f, "Road"},
        {"city ground", "FreePlayCity 1", "city", 0.6f, 20.0f, "Ground"},
        {"test ground", "", "", 0.0f, 0.0f, "Ground"},
    };
    for (const Ground& g : grounds) {
        for (const int car : {0, 1, 3, 23}) {  // front-, wheel-controller-, all-wheel-driven, the bike
            SCOPED_TRACE(std::string(g.what) + ", " + car_spec(car).name);
            splitrace::testing::HeadlessScene game;
            platform::Quat heading;
            const Vec3 drop = open_ground(game, g, heading);
            SceneObject& dropped = car_spec(car).body == "bike"
                                       ? add_motorbike(game.scene(), "Dropped", Seat::SinglePlayer, drop, heading)
                                       : add_player_car(game.scene(), car_spec(car), Seat::SinglePlayer, drop, heading);
            game.run_seconds(1.0f);  // down, and settled on what it rests on
            const Vec3 landed = dropped.position();
            game.input().hold_axis("Vertical", 1.0f);
            game.run_seconds(5.0f);
            const Vec3 moved = dropped.position() - landed;
            EXPECT_GT(std::hypot(moved.x, moved.z), 10.0f) << "landed at y " << landed.y << ", dropped from " << drop.y;
        }
    }
}

}  // namespace
}  // namespace splitrace::scenes
