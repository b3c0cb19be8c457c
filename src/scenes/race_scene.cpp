#include "scenes/race_scene.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

#include "ads/GetNitroAd.h"
#include "ads/VideoAd.h"
#include "ads/VideoAdBackMenu.h"
#include "cameras/CameraMotor.h"
#include "menus/ScreenSetting.h"
#include "menus/musiccontroller.h"
#include "platform/audio_source.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/mesh_renderer.h"
#include "platform/render_service.h"
#include "platform/scene.h"
#include "platform/scene_build.h"
#include "platform/scene_catalogue.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "platform/sketch.h"
#include "platform/static_mesh_shape.h"
#include "platform/text_label.h"
#include "platform/toggle.h"
#include "platform/touch_control.h"
#include "platform/widget.h"
#include "platform/worker.h"
#include "race/ActiveFollower.h"
#include "race/CarSpawner.h"
#include "race/Catch.h"
#include "race/Checkpoints.h"
#include "race/Countdown.h"
#include "race/CountdownBeeps.h"
#include "race/DisablePlane.h"
#include "race/DisqualifationScript.h"
#include "race/FinishLine.h"
#include "race/FinishPanel.h"
#include "race/FlipChecker.h"
#include "race/GhostPlayer.h"
#include "race/GhostRecorder.h"
#include "race/LabelMirror.h"
#include "race/LapChecker.h"
#include "race/LapTimer.h"
#include "race/OpenOptions.h"
#include "race/OpenOptionsP2.h"
#include "race/Pause.h"
#include "race/PosDown.h"
#include "race/PosUp.h"
#include "race/PositionCheck.h"
#include "scenes/GoSign.h"
#include "scenes/HiddenOnceShown.h"
#include "race/RaceRecords.h"
#include "race/TimeBlock.h"
#include "race/TrackMap.h"
#include "scenes/car_factory.h"
#include "scenes/legacy_pickers.h"
#include "scenes/palette.h"
#include "scenes/race_cameras.h"
#include "scenes/track_data.h"
#include "scenes/track_meshes.h"
#include "scenes/track_path.h"
#include "scenes/track_visuals.h"
#include "scenes/ui_builders.h"
#include "scenes/ambient_sounds.h"
#include "state/NextTrack.h"
#include "state/progress_keys.h"
#include "vehicles/CarAIMovement.h"
#include "vehicles/CarAnimation.h"
#include "vehicles/CarControlller.h"
#include "vehicles/car_catalogue.h"
#include "vehicles/ZididozSoundController.h"

namespace splitrace::scenes {

using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;

namespace {

struct RaceSceneInfo {
    std::string name;
    std::string track;  // file name in the track directory, without ".json"
    bool two_players;
};

const std::vector<RaceSceneInfo>& race_scenes() {
    static const std::vector<RaceSceneInfo> scenes = {
        {"Track1", "track1", true},        {"Track2", "track2", true},   {"Track3", "track3", true},
        {"Track4", "track4", true},        {"Drift Track", "drift", true}, {"Sprint Track", "sprint", true},
        {"Track7", "track7", true},        {"Track8", "track8", true},   {"Track9", "track9", true},
        {"Track10", "track10", true},      {"FreePlayCity", "city", true},
        {"Track1P1", "track1", false},     {"Track2P1", "track2", false}, {"Track3P1", "track3", false},
        {"Track4P1", "track4", false},     {"FreePlayCity 1", "city", false},
    };
    return scenes;
}

// A one-player race, the bot against an idle player, on each layout the catalogue races with two
// players only: there the bot can be tried out. No picker opens them.
const std::vector<RaceSceneInfo>& trial_scenes() {
    static const std::vector<RaceSceneInfo> scenes = [] {
        std::vector<RaceSceneInfo> trials;
        for (const RaceSceneInfo& info : race_scenes())
            if (info.two_players && info.track != "city") trials.push_back({info.name + std::string(bot_trial_suffix), info.track, false});
        return trials;
    }();
    return scenes;
}

const RaceSceneInfo* find_race_scene(std::string_view name) {
    for (const auto* list : {&race_scenes(), &trial_scenes()})
        for (const RaceSceneInfo& info : *list)
            if (info.name == name) return &info;
    return nullptr;
}

constexpr float gate_depth = 2.0f;       // metres along the road
constexpr float gate_height = 5.0f;      // metres, from just under the road up past any roof
constexpr float grid_lift = 0.05f;       // metres above the road a car is set down at the start
constexpr float waypoint_lift = 0.5f;    // metres above the road
// Metres from a bot waypoint's point of the road to the waypoint: inside the bot's reach, so it
// moves on from each waypoint as it passes that point, even a few metres off its line.
constexpr float bot_aim_distance = vehicles::CarAIMovement::reach_distance - 5.0f;

// What one seat's half (or the whole screen) holds, for wiring once everything exists.
struct SeatUi {
    SceneObject* root = nullptr;
    platform::Canvas* canvas = nullptr;  // the seat's half, or the whole screen for one player
    SceneObject* driving = nullptr;   // the driving controls and the pause button: gone at the result
    SceneObject* controls = nullptr;  // hidden when this player finishes first
    SceneObject* vertical = nullptr;
    SceneObject* horizontal = nullptr;
    SceneObject* nitro = nullptr;
    SceneObject* pause_panel = nullptr;
    SceneObject* options_panel = nullptr;
    platform::Button* pause = nullptr;
    platform::Button* resume = nullptr;
    platform::Button* restart = nullptr;
    platform::Button* menu = nullptr;
    platform::Button* options = nullptr;
    platform::Button* options_back = nullptr;
    platform::Toggle* music = nullptr;
    platform::TextLabel* laps = nullptr;
    platform::TextLabel* position = nullptr;
    platform::TextLabel* speed = nullptr;
    SceneObject* finished = nullptr;
    // The lap times (this lap, the last, the best of the race) and the map, in a corner each.
    platform::TextLabel* times = nullptr;
    platform::Sketch* map = nullptr;
    platform::Toggle* ghost = nullptr;  // the options panel's ghost switch
};

}  // namespace

const std::vector<std::string>& race_scene_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const RaceSceneInfo& info : race_scenes()) n.push_back(info.name);
        return n;
    }();
    return names;
}


const std::vector<std::string>& bot_trial_scene_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const RaceSceneInfo& info : trial_scenes()) n.push_back(info.name);
        return n;
    }();
    return names;
}

std::string next_track(std::string_view name) {
    const auto& all = race_scenes();
    const auto at = std::find_if(all.begin(), all.end(), [&](const RaceSceneInfo& i) { return i.name == name; });
    // Scenes outside the pickers' list (the bot trials) have no next either.
    if (at == all.end() || at->track == "city") return {};
    const RaceSceneInfo* here = &*at;
    for (auto it = std::next(at);; ++it) {
        if (it == all.end()) it = all.begin();
        if (it->two_players == here->two_players && it->track != "city") return it->name;
    }
}

namespace {

struct RaceBuild {
    platform::Engine& engine;
    const RaceSceneInfo& info;
    platform::Scene* scene;

    // Filled in by the stages, in order.
    // Both shared with what is made when first asked for: the drawn meshes and the ground's heights.
    std::shared_ptr<const TrackData> track;
    std::shared_ptr<const TrackPath> path;
    std::shared_ptr<const platform::TriangleMesh> road_mesh;
    SceneObject* road = nullptr;
    SceneObject* streets = nullptr;
    SceneObject* walls = nullptr;  // the barriers, or the wall round an open track's edge
    SceneObject* ground = nullptr;
    SceneObject* hills = nullptr;
    std::vector<SceneObject*> scenery;  // the track file's scenery, in its order
    std::vector<BarrierBlock> barrier_blocks;
    SceneObject* lap_gate = nullptr;
    SceneObject* waypoints = nullptr;
    race::LapChecker* lap_checker = nullptr;
    race::LapTimer* lap_timer = nullptr;
    race::GhostRecorder* ghost_recorder = nullptr;
    race::RaceRecords* records = nullptr;
    race::GhostPlayer* ghost_player = nullptr;  // only when a ghost of this track and mode is stored
    SceneObject* bot = nullptr;
    race::Countdown* countdown = nullptr;
    race::Pause* pause = nullptr;
    race::FinishLine* finish = nullptr;
    ads::VideoAd* video_ad = nullptr;
    platform::AudioSource* music = nullptr;
    menus::musiccontroller* music_setting = nullptr;
    SceneObject* p1won = nullptr;
    SceneObject* p2won = nullptr;
    SceneObject* p1_out = nullptr;  // shown when player 2 is disqualified
    SceneObject* p2_out = nullptr;
    SceneObject* gate_hint = nullptr;  // player 1's, or the one player's
    SeatUi seats[2];
    platform::Canvas* screen_canvas = nullptr;
    race::ActiveFollower* result_hides_driving = nullptr;
    RaceCameras cameras;
    SceneObject* holders[2] = {nullptr, nullptr};
    // The workers' jobs, the last members, so they are released first: a build given up midway
    // waits for its workers while what they read is still there.
    std::shared_ptr<platform::StaticMeshShape> ground_shape;
    struct Looks;
    std::unique_ptr<platform::Job<Looks>> looks;

    RaceBuild(platform::Engine& e, const RaceSceneInfo& i, platform::Scene& s) : engine(e), info(i), scene(&s) {}

    // The slices, in order; weights are rough shares of the build time, so the bar moves evenly.
    static void stage_all(platform::StagedSceneBuild& build, const std::shared_ptr<RaceBuild>& self) {
        const auto add = [&](void (*work)(RaceBuild&), float weight) {
            build.stage([self, work](platform::Scene&) { work(*self); }, weight);
        };
        add([](RaceBuild& b) { b.load_track(); }, 1.0f);
        add([](RaceBuild& b) { b.build_track_shapes(); }, 2.0f);
        add([](RaceBuild& b) { b.build_scenery(); }, 1.0f);
        add([](RaceBuild& b) { b.build_gates_and_route(); }, 1.0f);
        add([](RaceBuild& b) { b.build_race_logic(); }, 0.5f);
        add([](RaceBuild& b) { b.build_ui(); }, 1.0f);
        add([](RaceBuild& b) { b.build_hazards(); }, 0.5f);
        add([](RaceBuild& b) { b.cameras = add_race_cameras(*b.scene, b.info.two_players); }, 0.5f);
        add([](RaceBuild& b) { b.build_seat(0); }, 4.0f);
        add([](RaceBuild& b) { b.build_seat(1); }, self->info.two_players ? 4.0f : 1.0f);
        add([](RaceBuild& b) { b.dress_track(); }, 1.0f);
        add([](RaceBuild& b) { b.wire(); }, 0.5f);
    }

    bool two_players() const { return info.two_players; }
    race::SeatMode seat_mode() const { return two_players() ? race::SeatMode::TwoPlayers : race::SeatMode::OnePlayer; }

    // "1st place" for the seat further up the grid (player 1 when side by side), as the position
    // checks will write it.
    std::string grid_place(int seat) const {
        const float mine = track->grid[seat].distance, other = track->grid[1 - seat].distance;
        return mine > other || (mine == other && seat == 0) ? "1st place" : "2nd place";
    }

    void load_track() {
        track = std::make_shared<const TrackData>(scenes::load_track(track_directory() / (info.track + ".json")));
        auto made = std::make_shared<TrackPath>(*track);
        made->check_placements(*track);
        path = std::move(made);
    }

    SceneObject& static_mesh(SceneObject& parent, std::string name, std::string tag,
                             std::shared_ptr<const platform::TriangleMesh> mesh, float friction) {
        SceneObject& o = parent.add_child(std::move(name), std::move(tag));
        auto& c = o.add<platform::Collider>();
        c.set_mesh(std::move(mesh));
        c.prepare_mesh();
        c.friction = friction;
        return o;
    }

    static std::shared_ptr<const platform::TriangleMesh> shared(platform::TriangleMesh mesh) {
        return std::make_shared<const platform::TriangleMesh>(std::move(mesh));
    }

    static void show(SceneObject& o, std::shared_ptr<const platform::Mesh> mesh, Surface surface, bool casts_shadow = true) {
        o.add<platform::MeshRenderer>(std::move(mesh), material(surface)).casts_shadow = casts_shadow;
    }

    // The static shapes first, so their bounding-volume trees (the ground's takes a millisecond
    // or more) are made on worker threads while the rest of the scene is built; the ground's
    // worker works out its heights first. dress_track puts the drawn meshes on at the end. The
    // road, the streets and the ground all count as "track" for the flip guard.
    void build_track_shapes() {
        // Keeps the track and its path: the heights may be worked out after this build is gone.
        ground_shape = platform::StaticMeshShape::start(
            [track = track, path = path] { return make_ground_mesh(*track, *path); }, Vec3(1.0f));
        SceneObject& root = scene->add_object("Track");
        road_mesh = shared(make_road_mesh(*path, track->road_width));
        // Drawn to the kerbs; felt on under the barriers (barrier_shelf).
        const bool walled = track->barrier_height > 0.0f;
        road = &static_mesh(root, "Road", "track",
                            walled ? shared(make_road_mesh(*path, track->road_width + 2 * barrier_shelf)) : road_mesh, 1.0f);
        if (!track->streets.empty()) streets = &static_mesh(root, "Streets", "track", shared(make_street_mesh(track->streets)), 1.0f);
        {
            // Barriers along the kerbs; an open track (the city) has a wall round its edge instead,
            // or a car driven off the ground falls for ever.
            walls = &root.add_child(walled ? "Barriers" : "Edge");
            int n = 0;
            barrier_blocks = walled ? make_barrier_blocks(*path, track->road_width, track->barrier_height)
                                    : make_edge_blocks(*track, *path);
            for (const BarrierBlock& b : barrier_blocks) {
                SceneObject& block = walls->add_child("Barrier " + std::to_string(n++), "barrier");
                block.set_pose(b.centre, b.rotation);
                block.add<platform::Collider>().set_box(b.size).friction = 0.3f;  // cars slide along it
            }
        }
        // Its collider joins the world in this place among the others; its mesh comes in dress_track.
        ground = &root.add_child("Ground", "track");
        ground->add<platform::Collider>().friction = 0.7f;
        hills = &root.add_child("Hills");
        SceneObject& sky = scene->add_object("Sky");
        sky.add<platform::MeshRenderer>(sky_mesh(), material(Surface::Sky)).follows_camera = true;
        sky.get<platform::MeshRenderer>()->casts_shadow = false;
        // Headless, nothing draws: dress_track puts on meshes that make themselves only if a frame
        // is ever asked for, and no worker is needed. A window draws the first frame at once, so a
        // worker makes their triangles meanwhile.
        const bool drawn = platform::render_service(engine).null_renderer() == nullptr;
        looks = std::make_unique<platform::Job<Looks>>([this, drawn] { return make_looks(drawn); },
                                                       drawn ? platform::Job<Looks>::Start::on_worker
                                                             : platform::Job<Looks>::Start::when_asked);
    }

    // How the track looks: the road over its own triangles with the markings, the streets, one
    // mesh for the whole wall (hundreds of blocks, one draw), the ground, the hills on the horizon
    // and each piece of scenery, from what build_track_shapes leaves, which stays as it is;
    // dress_track puts it on. `made`: their triangles made now, not when first read.
    struct Looks {
        std::shared_ptr<const platform::Mesh> road, markings, streets, barriers, ground, hills;
        std::vector<std::shared_ptr<const platform::Mesh>> scenery;  // in the track file's order
    };
    Looks make_looks(bool made) const {
        Looks l;
        l.road = road_surface_mesh(road_mesh);
        l.markings = road_markings_mesh(path, track->road_width);
        if (!track->streets.empty()) l.streets = street_surface_mesh(track->streets);
        if (!barrier_blocks.empty()) l.barriers = barrier_mesh(barrier_blocks);
        l.hills = hills_mesh(*track, path);
        for (const SceneryItem& item : track->scenery) l.scenery.push_back(scenery_mesh(item));
        // The ground's triangles are asked for only when drawn: a headless build never waits for
        // their heights. The last made, as they come last from their worker.
        l.ground = ground_surface_mesh(*track, [shape = ground_shape] { return shape->mesh(); });
        if (made) {
            for (const auto* mesh : {&l.road, &l.markings, &l.streets, &l.barriers, &l.hills, &l.ground})
                if (*mesh) (*mesh)->vertices();
            for (const auto& mesh : l.scenery) mesh->vertices();
        }
        return l;
    }

    void dress_track() {
        const Looks& l = looks->get();
        ground->get<platform::Collider>()->set_mesh(ground_shape);
        // The road, its paint, the streets and the ground only take shadows: under the sun's height
        // their own fall on nothing a player sees (the ground's gentle slopes face it), and in the
        // sun's depth map they would fill every texel of every frame.
        show(*road, l.road, Surface::Asphalt, false);
        show(*road, l.markings, Surface::Marking, false);
        if (streets) show(*streets, l.streets, Surface::Asphalt, false);
        if (walls) show(*walls, l.barriers, Surface::Barrier);
        show(*ground, l.ground, Surface::Grass, false);
        show(*hills, l.hills, Surface::Hill);
        static constexpr Surface kinds[] = {Surface::Tree, Surface::Building, Surface::Rock, Surface::Stand};
        for (std::size_t i = 0; i < scenery.size(); ++i) show(*scenery[i], l.scenery[i], kinds[int(track->scenery[i].kind)]);
    }

    void build_scenery() {
        SceneObject& root = scene->add_object("Scenery");
        int n = 0;
        for (const SceneryItem& item : track->scenery) {
            static const char* const names[] = {"Tree", "Building", "Rock", "Stand"};
            SceneObject& o = root.add_child(std::string(names[int(item.kind)]) + " " + std::to_string(n++), "scenery");
            const float ground_y = ground_height(*track, *path, item.position.x, item.position.z);
            o.set_pose(Vec3(item.position.x, ground_y + item.position.y + item.size.y / 2, item.position.z),
                       platform::euler_degrees(0.0f, item.heading, 0.0f));
            o.add<platform::Collider>().set_box(item.size);
            scenery.push_back(&o);
        }
    }

    SceneObject& add_volume(SceneObject& parent, std::string name, std::string tag, const TrackSample& at, Vec3 size,
                            Vec3 centre) {
        SceneObject& o = parent.add_child(std::move(name), std::move(tag));
        o.set_pose(at.position, at.heading());
        o.add<platform::Collider>().set_box(size, centre).set_trigger(true);
        return o;
    }

    // Drivers that chase a waypoint some way ahead cut every bend towards its inside; waypoints
    // moved towards the outside of the bend coming up bring their line back to the middle of the
    // road. Metres to the right of the centre line.
    float racing_line_offset(float d) const {
        constexpr float behind = 10.0f, ahead = 40.0f;  // metres of road that decide the bend
        constexpr float full_turn = 60.0f;              // degrees of turn that take the whole offset
        const float turn = platform::signed_angle(path->at_distance(d - behind).forward,
                                                  path->at_distance(d + ahead).forward, platform::world_up);
        const float most = std::max(0.0f, track->road_width / 2 - 2.0f);
        // A right-hand bend (positive about up) puts its outside on the left.
        return -std::clamp(turn / full_turn, -1.0f, 1.0f) * most;
    }

    void build_gates_and_route() {
        // Gates 1 to 4 in driving order, then the lap gate on the start line; wide enough to take
        // in the barriers, so no car slips past one.
        SceneObject& gates = scene->add_object("Checkpoints");
        const Vec3 gate_size(track->road_width + 2.0f, gate_height, gate_depth);
        const Vec3 gate_centre(0.0f, gate_height / 2 - 1.0f, 0.0f);
        for (int g = 0; g < 4; ++g) {
            SceneObject& gate = add_volume(gates, "Checkpoint" + std::to_string(g + 1), "", path->at_fraction(track->gates[g]),
                                           gate_size, gate_centre);
            gate.add<race::Checkpoints>().CheckPointNumber = g + 1;
            show(gate, gate_mesh(track->road_width, false, g + 1), Surface::Gate);
        }
        lap_gate = &add_volume(gates, "FinishLine", "", path->at_distance(0.0f), gate_size, gate_centre);
        show(*lap_gate, gate_mesh(track->road_width, true), Surface::FinishGate);
        lap_gate->add<race::Checkpoints>().CheckPointNumber = race::Checkpoints::lap_gate;

        // Two loops that start ahead of the grid. The driving line lies on the road, for drivers
        // that chase a point close ahead (the autopilot). The bot chases its waypoint until within
        // reach of it, so it always aims that far ahead: a waypoint on the road would pull it across
        // the inside of every bend. Each of its waypoints stands where the bot should aim once it has
        // reached that waypoint's point of the road: on down the road from there, turned in by what
        // the bend asks of its steering. In a bend that is beyond the outer kerb.
        SceneObject& line = scene->add_object("DrivingLine");
        waypoints = &scene->add_object("Waypoints");
        float first = track->waypoint_spacing;
        for (const GridSlot& slot : track->grid) first = std::max(first, slot.distance + track->waypoint_spacing);
        const int count = std::max(4, int(path->length() / track->waypoint_spacing));
        const float spacing = path->length() / float(count);
        for (int i = 0; i < count; ++i) {
            const float d = first + spacing * float(i);
            const TrackSample s = path->at_distance(d);
            line.add_child("Point " + std::to_string(i)).set_pose(s.beside(racing_line_offset(d), waypoint_lift), s.heading());
            const Vec3 from = s.beside(0.0f, waypoint_lift);
            const Vec3 aim = glm::normalize(path->at_distance(d + track->bot_lead).beside(0.0f, waypoint_lift) - from);
            waypoints->add_child("Waypoint " + std::to_string(i))
                .set_pose(from + aim * bot_aim_distance, platform::look_rotation(Vec3(aim.x, 0.0f, aim.z)));
        }

        // Pickups stand at chassis height: a trigger sees only a car's body, never its wheels.
        SceneObject& pickups = scene->add_object("NitroPickups");
        for (std::size_t i = 0; i < track->nitro.size(); ++i) {
            const TrackMarker& m = track->nitro[i];
            const TrackSample s = path->at_fraction(m.at);
            SceneObject& p = pickups.add_child("Nitro " + std::to_string(i), "Nitro");
            p.set_pose(s.beside(m.offset, 1.0f), s.heading());
            p.add<platform::Collider>().set_box(Vec3(3.0f, 2.0f, 3.0f)).set_trigger(true);
            show(p, nitro_mesh(), Surface::Nitro);
        }
    }

    void build_race_logic() {
        lap_checker = &scene->add_object("LapChecker").add<race::LapChecker>();
        lap_checker->TotalLaps = track->laps;
        lap_checker->OnePlayerMode = !two_players();
        finish = &lap_gate->add<race::FinishLine>();
        video_ad = &scene->add_object("VideoAd").add<ads::VideoAd>();
        countdown = &scene->add_object("Countdown").add<race::Countdown>();
        auto& beeps = countdown->object().add<race::CountdownBeeps>();
        beeps.countdown = countdown;
        beeps.source = &countdown->object().add<platform::AudioSource>();
        // The clock, the ghost's recorder and the records, in that order on the counters' object:
        // the recorder and the ghost read the step the timer has just counted.
        lap_timer = &lap_checker->object().add<race::LapTimer>();
        lap_timer->Countdown = countdown;
        ghost_recorder = &lap_checker->object().add<race::GhostRecorder>();
        ghost_recorder->Timer = lap_timer;
        records = &lap_checker->object().add<race::RaceRecords>();
        records->Timer = lap_timer;
        records->Track = info.track;
        records->Mode = seat_mode();
        pause = &scene->add_object("Pause").add<race::Pause>();
        // A one-player race is played on a phone held sideways.
        if (!two_players()) scene->add_object("ScreenSetting").add<menus::ScreenSetting>();
        SceneObject& music_object = scene->add_object("Music");
        auto& m = music_object.add<platform::AudioSource>();
        m.clip = "race_music";
        m.loop = true;
        music = &m;
        // The player's music setting, as in the menu: both options toggles show and store it.
        music_setting = &music_object.add<menus::musiccontroller>();
        music_setting->source = music;
        // Birdsong, wind, a horn and a bell now and then, over the music.
        SceneObject& ambience = scene->add_object("AmbientSounds");
        auto& sounds = ambience.add<platform::AudioSource>();
        sounds.loop = false;
        sounds.volume = 0.5f;
        ambience.add<vehicles::ZididozSoundController>().ZididozSounds = ambient_clips();
    }

    // The on-screen driving controls of a seat: what a thumb holds feeds that seat's axis, and the
    // nitro and pause buttons are pressed by fingers, both players' at once.
    void add_touch_control(SceneObject& parent, std::string name, std::string text, std::pair<Vec2, Vec2> rect,
                           std::string axis, float value) {
        add_button(parent, std::move(name), std::move(text), rect.first, rect.second)
            .object()
            .add<platform::TouchControl>(std::move(axis), value);
    }

    // `half` is the seat's canvas: a half of the screen for two players, else null and the seat
    // lays out on the race's full-screen canvas. Rectangles are in the canvas's own coordinates.
    // A seat's widgets: named with its player's prefixes ("P1", "Player1"), placed by rectangles
    // given corner by corner in their canvas's coordinates.
    using Rect = std::pair<Vec2, Vec2>;
    static std::string seat_prefix(int seat) { return seat == 0 ? "P1" : "P2"; }
    static std::string seat_player(int seat) { return seat == 0 ? "Player1" : "Player2"; }
    static Rect rect(float x0, float y0, float x1, float y1) { return {Vec2(x0, y0), Vec2(x1, y1)}; }
    static SceneObject& widget_at(SceneObject& parent, std::string name, Rect at) {
        return add_widget(parent, std::move(name), at.first, at.second).object();
    }
    static platform::Button* button_at(SceneObject& parent, std::string name, std::string text, Rect at) {
        return &add_button(parent, std::move(name), std::move(text), at.first, at.second);
    }
    static platform::TextLabel* label_at(SceneObject& parent, std::string name, std::string text, Rect at) {
        return &add_label(parent, std::move(name), std::move(text), at.first, at.second);
    }

    void build_seat_ui(SceneObject& canvas, int seat, const platform::CanvasTransform* half) {
        SeatUi& ui = seats[seat];
        const std::string p = seat_prefix(seat), player = seat_player(seat);

        ui.root = &widget_at(canvas, player + "UI", rect(0, 0, 1, 1));
        if (half) {
            ui.canvas = &ui.root->add<platform::Canvas>();
            ui.canvas->set_viewport(half->viewport_min, half->viewport_max).set_rotation(half->rotation);
        } else {
            ui.canvas = screen_canvas;
        }
        // What a result takes away from both seats, so a finger on the result panel meets its
        // buttons and nothing of the race beneath.
        ui.driving = &ui.root->add_child(player + "Driving");
        // The controls' parent is what a finished player loses; the countdown only toggles the two
        // driving controls inside it, so a finished player's controls stay hidden.
        ui.controls = &widget_at(*ui.driving, player + "Controls", rect(0, 0, 1, 0.4f));
        ui.horizontal = &widget_at(*ui.controls, player + "Horizontal", rect(0.02f, 0.02f, 0.35f, 0.3f));
        ui.vertical = &widget_at(*ui.controls, player + "Vertical", rect(0.75f, 0.02f, 0.98f, 0.35f));
        // The nitro button belongs to the driving controls the countdown hands over, so no boost
        // jumps the start.
        ui.nitro = &button_at(*ui.vertical, p + "NitroButton", "NITRO", rect(0.55f, 0.02f, 0.72f, 0.2f))->object();
        const std::string suffix = seat == 0 ? "" : "1";  // player 2's axes: "Horizontal1", "Vertical1"
        add_touch_control(*ui.horizontal, p + "SteerLeft", "<", rect(0.02f, 0.02f, 0.18f, 0.3f), "Horizontal" + suffix, -1.0f);
        add_touch_control(*ui.horizontal, p + "SteerRight", ">", rect(0.19f, 0.02f, 0.35f, 0.3f), "Horizontal" + suffix, 1.0f);
        add_touch_control(*ui.vertical, p + "Throttle", "GO", rect(0.75f, 0.19f, 0.98f, 0.35f), "Vertical" + suffix, 1.0f);
        add_touch_control(*ui.vertical, p + "Brake", "BRAKE", rect(0.75f, 0.02f, 0.98f, 0.17f), "Vertical" + suffix, -1.0f);
        // Hidden until the countdown hands them over, so they never show in the scene's first frame.
        ui.horizontal->set_active(false);
        ui.vertical->set_active(false);
        ui.laps = label_at(*ui.root, p + "LapLabel", "Laps 0/" + std::to_string(track->laps), rect(0.02f, 0.9f, 0.3f, 0.98f));
        // The place on the grid until the first position check says otherwise.
        ui.position = label_at(*ui.root, p + "PositionLabel", grid_place(seat), rect(0.35f, 0.9f, 0.65f, 0.98f));
        ui.speed = label_at(*ui.root, p + "SpeedLabel", "0 KPH", rect(0.68f, 0.9f, 0.88f, 0.98f));
        ui.pause = button_at(*ui.driving, p + "PauseButton", "II", rect(0.9f, 0.9f, 0.98f, 0.98f));
        // A player home first waits for the other with this in their half; the result takes it.
        ui.finished = &add_label(*ui.driving, p + "FinishedText", "Finished: 1st", hud::finished_min, hud::finished_max).object();
        ui.finished->set_active(false);
        // Under the lap label, the lap times; in the corner under the speed, the map. Both go with
        // the driving controls at the result, whose panel lists the laps instead.
        ui.times = &add_label(*ui.driving, p + "LapTimes", "Lap 0:00.00", hud::lap_times_min, hud::lap_times_max);
        ui.map = &ui.driving->add_child(p + "TrackMap").add<platform::Sketch>();
        ui.map->set_rect(hud::track_map_min, hud::track_map_max);
        ui.pause->object().add<platform::TouchControl>().presses_button(*ui.pause);
        auto& nitro_button = *ui.nitro->get<platform::Button>();
        ui.nitro->add<platform::TouchControl>().presses_button(nitro_button);
    }

    // A seat's pause and options panels, over everything the race shows in its half before them
    // (the count, the hint, the offer), each on a backdrop that takes the presses over it.
    void build_seat_panels(int seat) {
        SeatUi& ui = seats[seat];
        const std::string p = seat_prefix(seat), player = seat_player(seat);
        auto panel = [&](std::string name) -> SceneObject& {
            auto& w = add_widget(*ui.root, std::move(name), Vec2(0.25f, 0.24f), Vec2(0.75f, 0.82f));
            w.blocks_presses = true;
            return w.object();
        };

        ui.pause_panel = &panel(player + "PausePanel");
        label_at(*ui.pause_panel, p + "PauseTitle", "Paused", rect(0.3f, 0.7f, 0.7f, 0.78f));
        ui.resume = button_at(*ui.pause_panel, p + "ResumeButton", "Resume", rect(0.3f, 0.58f, 0.7f, 0.66f));
        ui.restart = button_at(*ui.pause_panel, p + "RestartButton", "Restart", rect(0.3f, 0.48f, 0.7f, 0.56f));
        ui.options = button_at(*ui.pause_panel, p + "OptionsButton", "Options", rect(0.3f, 0.38f, 0.7f, 0.46f));
        ui.menu = button_at(*ui.pause_panel, p + "MenuButton", "Menu", rect(0.3f, 0.28f, 0.7f, 0.36f));
        ui.pause_panel->set_active(false);

        ui.options_panel = &panel(player + "OptionsPanel");
        label_at(*ui.options_panel, p + "OptionsTitle", "Options", rect(0.3f, 0.7f, 0.7f, 0.78f));
        label_at(*ui.options_panel, p + "MusicLabel", "Music", rect(0.3f, 0.5f, 0.52f, 0.58f));
        auto& music_toggle = ui.options_panel->add_child(p + "MusicToggle").add<platform::Toggle>();
        music_toggle.set_rect({0.54f, 0.5f}, {0.7f, 0.58f});
        ui.music = &music_toggle;
        label_at(*ui.options_panel, p + "GhostLabel", "Ghost car", rect(0.3f, 0.39f, 0.52f, 0.47f));
        ui.ghost = &ui.options_panel->add_child(p + "GhostToggle").add<platform::Toggle>();
        ui.ghost->set_rect({0.54f, 0.39f}, {0.7f, 0.47f});
        ui.options_back = button_at(*ui.options_panel, p + "OptionsBackButton", "Back", rect(0.3f, 0.28f, 0.7f, 0.36f));
        ui.options_panel->set_active(false);
    }

    // `paid`: the result pays a player's win, and says so.
    SceneObject& build_result_panel(SceneObject& canvas, std::string name, std::string prefix, std::string text,
                                    bool advert_first, bool paid) {
        // On a backdrop that keeps its text readable over the race and takes the presses over it.
        auto& backdrop = add_widget(canvas, std::move(name), {0.15f, 0.2f}, {0.85f, 0.8f});
        backdrop.blocks_presses = true;
        SceneObject& panel = backdrop.object();
        // Glides up into place each time it is shown, from below the screen.
        panel.set_position(Vec3(0.0f, -1.0f, 0.0f));
        panel.add<vehicles::CarAnimation>().finalPosition = Vec3(0.0f);
        add_label(panel, prefix + "Title", std::move(text), {0.2f, 0.62f}, {0.8f, 0.74f});
        // What a player's win paid, over the title.
        if (paid)
            add_label(panel, prefix + "CoinsText", "+" + std::to_string(race::FinishLine::win_coins) + " coins", {0.3f, 0.74f},
                      {0.7f, 0.8f});
        // Every lap and the total of each racer between the title and the buttons, and a new best,
        // when the race set one, along the panel's foot.
        records->FirstLines.push_back(&add_label(panel, prefix + "FirstLaps", "", {0.17f, 0.556f}, {0.83f, 0.618f}));
        records->SecondLines.push_back(&add_label(panel, prefix + "SecondLaps", "", {0.17f, 0.493f}, {0.83f, 0.555f}));
        records->NewBestLines.push_back(&add_label(panel, prefix + "NewBest", "", {0.17f, 0.2f}, {0.83f, 0.265f}));
        auto& restart = add_button(panel, prefix + "RestartButton", "Race again", {0.2f, 0.39f}, {0.48f, 0.49f});
        auto& menu = add_button(panel, prefix + "MenuButton", "Menu", {0.52f, 0.39f}, {0.8f, 0.49f});
        if (advert_first) {
            // A finished race: the leave buttons give the race-end interstitial one more chance if
            // it loaded late, and leave at once when it is used up or never came.
            platform::bind_button(restart, *video_ad, "ShowTheAdRestart");
            platform::bind_button(menu, *video_ad, "ShowTheAdBackToMenu");
            add_next_track_button(panel, prefix);
        } else {
            auto& leave = panel.add<race::FinishPanel>();
            platform::bind_button(restart, leave, "RestartTheScene");
            platform::bind_button(menu, leave, "BackTomenu");
        }
        panel.set_active(false);
        return panel;
    }

    // A finished race offers the next track of the same kind, round to the first after the last.
    // NextTrack leaves the time scale alone and a result stands at 0, so the press thaws the game
    // first: the next race must not open frozen.
    void add_next_track_button(SceneObject& panel, const std::string& prefix) {
        const std::string next = next_track(info.name);
        if (next.empty()) return;
        auto& button = add_button(panel, prefix + "NextTrackButton", "Next track", {0.35f, 0.27f}, {0.65f, 0.37f});
        SceneObject& holder = panel.add_child(prefix + "NextTrack");
        auto& loader = holder.add<state::NextTrack>();
        platform::Engine* game = &engine;
        button.set_on_click([game, &loader, next] {
            game->clock().set_time_scale(1.0f);
            loader.LoadScene(next);
        });
    }

    void build_ui() {
        SceneObject& canvas = scene->add_object("RaceUI");
        screen_canvas = &canvas.add<platform::Canvas>();
        if (two_players()) {
            // Player 1 sits across the phone: their half is the top one, turned upside down, as
            // their camera rolls its picture.
            const platform::CanvasTransform top{{0.0f, 0.5f}, {1.0f, 1.0f}, platform::CanvasRotation::UpsideDown};
            const platform::CanvasTransform bottom{{0.0f, 0.0f}, {1.0f, 0.5f}, platform::CanvasRotation::Upright};
            build_seat_ui(canvas, 0, &top);
            build_seat_ui(canvas, 1, &bottom);
        } else {
            build_seat_ui(canvas, 0, nullptr);
        }

        // Two players sit across the phone from each other, so what the race shows them both goes
        // into each half, the right way up for its player: player 1's half holds what the race's
        // components show and hide, player 2's a copy that follows it in and out of view. One
        // player has it all on their one canvas. Either way it goes with the seat's HUD, which the
        // city's car pickers take away while they stand.
        const bool two = two_players();
        SceneObject& originals = *seats[0].root;
        SceneObject& count = build_countdown(originals);
        countdown->CountText = &count;
        countdown->countdownText = count.find("CountdownLabel")->get<platform::TextLabel>();
        if (two) {
            SceneObject& copy = build_countdown(*seats[1].root);
            copy.find("CountdownLabel")->add<race::LabelMirror>().Source = countdown->countdownText;
            follow(count, copy);
        }
        // Offered before the start only; the countdown withdraws it. The advert brings back both
        // nitro buttons, once per race.
        auto& nitro_ad = scene->add_object("NitroAd").add<ads::GetNitroAd>();
        const auto ad_button = [&](SceneObject& parent) -> platform::Button& {
            // Under the car, between where the steering and the pedals come.
            auto& b = add_button(parent, "RewardedAdButton", "Watch an ad: nitro", hud::offer_min, hud::offer_max);
            platform::bind_button(b, nitro_ad, "ShowAd");
            return b;
        };
        platform::Button& offer = ad_button(originals);
        countdown->RewardedAdButton = &offer.object();
        if (two) follow(offer.object(), ad_button(*seats[1].root).object());
        nitro_ad.adButtonObject = countdown->RewardedAdButton;
        nitro_ad.adButton = &offer;
        nitro_ad.Player1NitroButton = seats[0].nitro;
        nitro_ad.Player2NitroButton = two ? seats[1].nitro : nullptr;
        // How a lap is counted, shown until the first car is through gate 1 (build_hazards).
        // Above the car, never across it.
        const char* const how = "Gates 1, 2, 3, 4, then the line";
        gate_hint = &add_label(originals, "GateHint", how, hud::hint_min, hud::hint_max).object();
        if (two) follow(*gate_hint, add_label(*seats[1].root, "GateHint", how, hud::hint_min, hud::hint_max).object());
        // After the count, GO for a second.
        SceneObject& go = add_label(originals, "GoText", "GO!", hud::count_min, hud::count_max).object();
        auto& sign = go.parent()->add<GoSign>();
        sign.countdown = countdown;
        sign.sign = &go;
        go.set_active(false);
        if (two) {
            SceneObject& copy = add_label(*seats[1].root, "GoText", "GO!", hud::count_min, hud::count_max).object();
            copy.set_active(false);
            follow(go, copy);
        }

        // The panels come last, so each is drawn over what the race shows before it.
        build_seat_panels(0);
        if (two) build_seat_panels(1);
        nitro_ad.Player1PausePanel = seats[0].pause_panel;
        nitro_ad.Player2PausePanel = two ? seats[1].pause_panel : nullptr;
        const auto result_panel = [&](const char* name, const char* prefix, const char* text, bool advert_first, bool paid) {
            SceneObject& panel = build_result_panel(originals, name, prefix, text, advert_first, paid);
            if (two) follow(panel, build_result_panel(*seats[1].root, name, prefix, text, advert_first, paid));
            return &panel;
        };
        // A player's win at the line pays into the shared balance; the bot's win and a
        // disqualification pay nothing.
        p1won = result_panel("P1WonPanel", "P1Won", two ? "Player 1 wins!" : "You win!", true, true);
        p2won = result_panel("P2WonPanel", "P2Won", two ? "Player 2 wins!" : "The bot wins", true, two);
        p1_out = result_panel("P2OutPanel", "P2Out", two ? "Player 2 is out: Player 1 wins!" : "Out of the race", false, false);
        p2_out = result_panel("P1OutPanel", "P1Out", two ? "Player 1 is out: Player 2 wins!" : "Out of the race", false, false);

        // A result, whichever panel shows it, takes every seat's driving controls away, as the
        // countdown keeps them away before the start.
        result_hides_driving = &canvas.add<race::ActiveFollower>();
        result_hides_driving->Leaders = {p1won, p2won, p1_out, p2_out};
        result_hides_driving->Inverted = true;
        // The hint, standing until gate 1, goes for good with a result (player 2's copy with it).
        auto& hint_goes = canvas.add<HiddenOnceShown>();
        hint_goes.Leaders = result_hides_driving->Leaders;
        hint_goes.Followers = {gate_hint};
        for (const SeatUi& seat : seats)
            if (seat.driving) result_hides_driving->Followers.push_back(seat.driving);
    }

    // The count and the track's title, shown until the start. A seat's canvas is laid out the same
    // whether it is a half or the whole screen: the count big over the middle, where the car stands;
    // the title under the top row, left of the corner kept for a map of the track.
    SceneObject& build_countdown(SceneObject& parent) {
        SceneObject& count = add_widget(parent, "CountText", hud::count_min, hud::title_max).object();
        add_label(count, "CountdownLabel", "3", hud::count_min, hud::count_max);
        add_label(count, "TrackTitle", track->title, hud::title_min, hud::title_max);
        return count;
    }

    // Player 2's copy of something in player 1's half: shown exactly while the original is.
    void follow(SceneObject& original, SceneObject& copy) {
        auto& f = scene->find("RaceUI")->add<race::ActiveFollower>();
        f.Leaders = {&original};
        f.Followers = {&copy};
    }

    // A position check: one volume whose PositionCheck hands each player's label to the PosUp or
    // PosDown of their true place as their car comes through; the writer speaks as the car leaves.
    void add_position_check(SceneObject& parent, std::string name, float distance) {
        const Vec3 size(track->road_width + 2.0f, gate_height, gate_depth);
        const Vec3 centre(0.0f, gate_height / 2 - 1.0f, 0.0f);
        SceneObject& check = add_volume(parent, std::move(name), "", path->at_distance(distance), size, centre);
        check.add<race::PositionCheck>();
        for (const SeatUi& seat : seats) {
            if (!seat.position) continue;
            SceneObject* display = &seat.position->object();
            const bool p1 = &seat == &seats[0];
            auto& up = check.add<race::PosUp>();
            auto& down = check.add<race::PosDown>();
            (p1 ? up.P1PosDisplay : up.P2PosDisplay) = display;
            (p1 ? down.P1PosDisplay : down.P2PosDisplay) = display;
        }
    }

    void build_hazards() {
        SceneObject& root = scene->add_object("Hazards");
        // Just past every gate, so each player's place shows as soon as they are through it.
        SceneObject& positions = scene->add_object("PositionChecks");
        constexpr float past_gate = 4.0f;  // metres: clear of the gate's own volume
        add_position_check(positions, "PositionCheck Lap", past_gate);
        for (int g = 0; g < 4; ++g)
            add_position_check(positions, "PositionCheck " + std::to_string(g + 1),
                               track->gates[g] * path->length() + past_gate);
        // The start hint goes once the first car is through gate 1.
        add_volume(root, "GateHintOff", "", path->at_fraction(track->gates[0]), Vec3(track->road_width + 2.0f, gate_height, gate_depth),
                   Vec3(0.0f, gate_height / 2 - 1.0f, 0.0f))
            .add<race::DisablePlane>()
            .plane = gate_hint;
        int n = 0;
        for (const Hazard& h : track->hazards) {
            const std::string id = std::to_string(n++);
            const float d = h.place.at * path->length();
            if (h.kind == HazardKind::Position) {
                add_position_check(root, "PositionCheck " + id, d);
            } else {
                const TrackSample s = path->at_distance(d);
                auto& out = add_volume(root, "Disqualify " + id, "", s, h.size, Vec3(0.0f))
                                .add<race::DisqualifationScript>();
                out.object().set_position(s.beside(h.place.offset, h.size.y / 2 - h.drop));
                out.P1Panel = p1_out;
                out.P2Panel = p2_out;
            }
        }
    }

    // The free-roam city picks its cars on arrival, over the frozen game, instead of taking the
    // menu's choice: its seats are the in-scene pickers' cars, not car holders.
    bool picks_on_arrival() const { return info.track == "city"; }

    void build_legacy_pickers() {
        LegacyPickerSetup setup;
        setup.two_players = two_players();
        setup.cameras = cameras;
        setup.nitro_p1 = seats[0].nitro;
        setup.nitro_p2 = two_players() ? seats[1].nitro : nullptr;
        setup.waypoints = waypoints;
        setup.rewarded_ad_button = countdown->RewardedAdButton;
        setup.bot_speed = track->bot_speed_kmh * 10.0f;
        // Two columns per seat, rows back from the grid, so no two cars overlap.
        setup.place = [this](int seat, int slot) {
            const GridSlot& g = track->grid[seat];
            const TrackSample s = path->at_distance(g.distance - 7.0f * float(slot / 2));
            return std::pair{s.beside(g.offset + (slot % 2 == 0 ? -1.5f : 1.5f), grid_lift), s.heading()};
        };
        const LegacyPickerCars cars = add_legacy_pickers(*scene, setup);
        // While the players pick, each camera already looks down the street at its seat's place on
        // the grid, not at the underside of the ground from where it was made.
        for (int seat = 0; seat < (two_players() ? 2 : 1); ++seat) {
            SceneObject* camera = seat == 0 ? cameras.player1 : cameras.player2;
            auto* motor = camera ? camera->get<CameraMotor>() : nullptr;
            if (!motor) continue;
            const auto [at, heading] = setup.place(seat, 0);
            motor->rest_behind(at, heading);
        }
        holders[0] = cars.player1;
        holders[1] = cars.player2;
        // While the players pick, the game stands frozen behind the overlay and nothing of the race
        // can be used: the HUD, the count and the hint would only stand over the pickers, a pause
        // and resume would run the game behind them, and the nitro offer belongs to the start,
        // which comes once the overlay goes.
        auto& picking_hides = scene->find("RaceUI")->add<race::ActiveFollower>();
        picking_hides.Leaders = {cars.overlay};
        picking_hides.Inverted = true;
        for (const SeatUi& seat : seats)
            if (seat.root) picking_hides.Followers.push_back(seat.root);
    }

    void build_seat(int seat) {
        if (picks_on_arrival()) {
            if (seat == 0) build_legacy_pickers();
            return;
        }
        const TrackSample s = path->at_distance(track->grid[seat].distance);
        const Vec3 at = s.beside(track->grid[seat].offset, grid_lift);
        if (seat == 1 && !two_players()) {
            BotTuning tuning;
            tuning.max_speed = track->bot_speed_kmh * 10.0f;
            tuning.bend_slowing = track->bot_bend_slowing;
            bot = &add_bot_car(*scene, waypoints, at, s.heading(), tuning);
            return;
        }
        SeatWiring wiring;
        wiring.follow_camera = seat == 0 ? cameras.player1 : cameras.player2;
        wiring.nitro_button = seats[seat].nitro;
        const Seat kind = !two_players() ? Seat::SinglePlayer : seat == 0 ? Seat::Player1 : Seat::Player2;
        holders[seat] = &add_car_holder(*scene, kind, at, s.heading(), wiring);
    }

    // Two players who chose the same car can still tell theirs apart: player 2's drives in a second
    // paint. The choice is made in the menu and stands for the race.
    void paint_player2_apart() {
        if (!holders[0] || !holders[1]) return;
        platform::SettingsStore& store = engine.store();
        const auto chosen = [&](std::string_view key) {
            const int index = store.get_int(key);
            return index >= 0 && std::size_t(index) < holders[1]->child_count() ? std::size_t(index) : std::size_t(0);
        };
        const std::size_t car = chosen(state::keys::SelectedCar);
        if (car != chosen(state::keys::SelectedCarP2) || car >= car_catalogue().size()) return;
        SceneObject* body = holders[1]->child(car).find("Body");
        auto* shell = body ? body->get<platform::MeshRenderer>() : nullptr;
        if (!shell) return;
        CarSpec repainted = car_catalogue()[car];
        repainted.paint = second_paint(repainted.paint);
        shell->material = paint_material(repainted);
    }

    void wire_seat(int seat, race::OpenOptions& options) {
        SeatUi& ui = seats[seat];
        auto pause_op = [&](platform::Button* b, const char* op) { platform::bind_button(*b, *pause, op); };
        pause_op(ui.pause, seat == 0 ? "Player1Paused" : "Player2Paused");
        pause_op(ui.resume, seat == 0 ? "Player1Resumed" : "Player2Resumed");
        pause_op(ui.restart, "Restart");
        pause_op(ui.menu, "GoToMenu");
        options.OptionsPanel = ui.options_panel;
        options.PausePanel = ui.pause_panel;
        platform::bind_button(*ui.options, options, "OpenOptionsPanel");
        platform::bind_button(*ui.options_back, options, "BackToPauseMenu");
        // The options panel's one setting: the player's music setting, stored for every scene.
        (seat == 0 ? music_setting->togP1 : music_setting->togP2) = ui.music;
        menus::musiccontroller* setting = music_setting;
        ui.music->on_value_changed = [setting](bool on) { setting->DisablMusic(on); };
        // The nitro button boosts whichever of the holder's cars is the chosen one while it is held,
        // so a player can ration the budget; the speed label reads whichever is driven.
        if (SceneObject* holder = holders[seat]) {
            set_speed_label(*holder, ui.speed);
            auto& nitro_button = *ui.nitro->get<platform::Button>();
            nitro_button.set_on_click([holder] {
                if (auto* nitro = active_nitro(*holder)) nitro->NitroPressed();
            });
            nitro_button.set_on_release([holder] {
                if (auto* nitro = active_nitro(*holder)) nitro->NitroReleased();
            });
        }
        // The seat's camera draws into the seat's canvas.
        if (SceneObject* camera = seat == 0 ? cameras.player1 : cameras.player2)
            if (auto* c = camera->get<platform::Camera>()) c->set_canvas(*ui.canvas);
    }

    void wire() {
        lap_checker->LapShower = seats[0].laps;
        lap_checker->Player1ControlsUI = seats[0].controls;
        countdown->player1vertical = seats[0].vertical;
        countdown->player1horizontal = seats[0].horizontal;
        countdown->music = music;
        pause->Player1PausePanel = seats[0].pause_panel;
        SceneObject& options_holder = *scene->find("Pause");
        wire_seat(0, options_holder.add<race::OpenOptions>());
        if (two_players()) {
            lap_checker->LapShowerP2 = seats[1].laps;
            lap_checker->Player2ControlsUI = seats[1].controls;
            countdown->player2vertical = seats[1].vertical;
            countdown->player2horizontal = seats[1].horizontal;
            pause->Player2PausePanel = seats[1].pause_panel;
            wire_seat(1, options_holder.add<race::OpenOptionsP2>());
        }
        paint_player2_apart();
        finish->p1won = p1won;
        finish->p2won = p2won;
        if (two_players()) {
            finish->Player1FinishedText = seats[0].finished;
            finish->Player2FinishedText = seats[1].finished;
        }
        wire_times();
        if (picks_on_arrival()) build_city();
    }

    // The track's outline for the maps: its centre line, a point every few metres.
    std::vector<Vec2> map_outline() const {
        const auto& samples = path->samples();
        const std::size_t every = std::max<std::size_t>(1, samples.size() / 160);
        std::vector<Vec2> outline;
        for (std::size_t i = 0; i < samples.size(); i += every)
            outline.emplace_back(samples[i].position.x, samples[i].position.z);
        return outline;
    }

    // The stored ghost of this track and mode, on a see-through car; one line and no ghost when
    // what is stored cannot be read (the race's best lap then replaces it).
    void build_ghost() {
        const std::string key = race::ghost_key(info.track, seat_mode());
        const std::string text = engine.store().get_string(key);
        if (text.empty()) return;
        std::string why;
        std::optional<race::GhostLap> lap = race::GhostLap::decode(text, key, &why);
        if (!lap) {
            engine.log().write("the stored ghost \"" + key + "\" is ignored: " + why);
            return;
        }
        SceneObject& car = add_ghost_car(*scene, lap->car);
        ghost_player = &lap_checker->object().add<race::GhostPlayer>();
        ghost_player->Timer = lap_timer;
        ghost_player->Car = &car;
        ghost_player->lap = std::move(*lap);
    }

    void wire_times() {
        for (int seat = 0; seat < (two_players() ? 2 : 1); ++seat) {
            auto& block = seats[seat].times->object().add<race::TimeBlock>();
            block.Timer = lap_timer;
            block.Racer = seat;
            block.Shower = seats[seat].times;
        }
        // The city's cars are the pickers' and not the catalogue's: no ghost is kept of them.
        if (!picks_on_arrival()) {
            ghost_recorder->Player1Car = holders[0];
            ghost_recorder->Player2Car = two_players() ? holders[1] : nullptr;
            records->Recorder = ghost_recorder;
            build_ghost();
        }
        const std::vector<Vec2> outline = map_outline();
        std::vector<platform::Toggle*> switches;
        for (int seat = 0; seat < 2; ++seat) {
            SeatUi& ui = seats[seat];
            if (!ui.map) continue;
            auto& map = ui.map->object().add<race::TrackMap>();
            map.Map = ui.map;
            map.Outline = outline;
            map.Cars = {holders[0], two_players() ? holders[1] : bot};
            map.Own = seat;
            if (ui.ghost) switches.push_back(ui.ghost);
        }
        // Either half's switch shows and hides the ghost, stores the setting and turns the other.
        platform::SettingsStore* store = &engine.store();
        race::GhostPlayer* player = ghost_player;
        for (platform::Toggle* toggle : switches) {
            toggle->set_is_on(store->get_int(race::HideGhostKey) != 1);
            toggle->on_value_changed = [store, player, switches](bool on) {
                store->set_int(race::HideGhostKey, on ? 0 : 1);
                if (player) player->Shown = on;
                for (platform::Toggle* other : switches) other->set_is_on(on);
            };
        }
    }

    // What only the free-roam city holds: traffic a spawner drops in a side street, each car with a
    // roof guard that sets it back on its wheels when it lands on its back (the drivers' cars have
    // their fall guard instead), a getaway car to catch in the one-player city, and menu buttons
    // that show the advert a city visit never gets from a race end.
    void build_city() {
        SceneObject& city = scene->add_object("City");
        auto& spawner = city.add_child("CarSpawner").add<race::CarSpawner>();
        spawner.object().set_pose(Vec3(0.0f, 1.5f, 0.0f), platform::euler_degrees(0.0f, 0.0f, 0.0f));
        spawner.spacing = 7.0f;  // parked in a row up the street, not heaped on one spot
        for (int car : {2, 9, 16}) {
            spawner.Cars.push_back([parked = parked_car_template(car)](platform::Scene& s, Vec3 at, platform::Quat turn) -> SceneObject& {
                SceneObject& copy = parked(s, at, turn);
                SceneObject& roof = copy.add_child("FlipChecker");
                // Astride the cabin roof: it touches the road only when the car lies on its back.
                roof.add<platform::Collider>().set_box(Vec3(1.4f, 0.3f, 2.0f), Vec3(0.0f, 1.6f, -0.2f)).set_trigger(true);
                roof.add<race::FlipChecker>().Car = &copy;
                return copy;
            });
        }

        // Free roam: no laps to count, time or be told how to count, so their HUD goes; the map
        // takes the corner they leave, since the other holds the one-player pickers' live picture.
        gate_hint->set_active(false);
        for (const SeatUi& ui : seats) {
            if (ui.laps) ui.laps->object().set_active(false);
            if (ui.times) ui.times->object().set_active(false);
            if (ui.map) ui.map->set_rect(hud::city_map_min, hud::city_map_max);
        }

        auto& back = city.add_child("VideoAdBackMenu").add<ads::VideoAdBackMenu>();
        for (const SeatUi& ui : seats)
            if (ui.menu) platform::bind_button(*ui.menu, back, "BackToMenuShowAd", platform::SceneCatalogue::loading_scene);

        if (two_players()) return;
        // The chase: run into the getaway car parked at a crossing across town.
        SceneObject& canvas = *seats[0].root;
        // Just under the car, clear of the count, the title and the hint above it.
        SceneObject& timer = add_label(canvas, "CatchTimerText", "Catch the getaway car!", {0.3f, 0.33f}, {0.7f, 0.395f}).object();
        auto& backdrop = add_widget(canvas, "CatchWinPanel", {0.2f, 0.28f}, {0.8f, 0.76f});
        backdrop.blocks_presses = true;
        SceneObject& win = backdrop.object();
        add_label(win, "CatchWinTitle", "Caught it!", {0.3f, 0.6f}, {0.7f, 0.7f});
        auto& leave = win.add<race::FinishPanel>();
        platform::bind_button(add_button(win, "CatchWinRestartButton", "Again", {0.25f, 0.35f}, {0.45f, 0.45f}), leave,
                              "RestartTheScene");
        platform::bind_button(add_button(win, "CatchWinMenuButton", "Menu", {0.55f, 0.35f}, {0.75f, 0.45f}), leave,
                              "BackTomenu");
        win.set_active(false);
        result_hides_driving->Leaders.push_back(&win);
        SceneObject& getaway = city.add_child("GetawayCar");
        getaway.set_pose(Vec3(90.0f, 0.0f, 45.0f), platform::euler_degrees(0.0f, 90.0f, 0.0f));
        getaway.add<platform::Collider>().set_box(Vec3(2.0f, 1.4f, 4.4f), Vec3(0.0f, 0.7f, 0.0f));
        auto& chase = getaway.add<race::Catch>();
        chase.Win = &win;
        chase.CatchTimerText = &timer;
    }
};

}  // namespace

std::unique_ptr<platform::SceneBuild> make_race_scene_build(platform::Engine& engine, std::string_view name,
                                                            int build_index) {
    const RaceSceneInfo* info = find_race_scene(name);
    if (!info) throw std::invalid_argument("no race scene is called \"" + std::string(name) + "\"");
    std::unique_ptr<platform::Scene> scene = engine.make_scene(info->name, build_index);
    auto self = std::make_shared<RaceBuild>(engine, *info, *scene);
    auto build = std::make_unique<platform::StagedSceneBuild>(std::move(scene));
    RaceBuild::stage_all(*build, self);
    return build;
}

std::unique_ptr<platform::Scene> build_race_scene(platform::Engine& engine, std::string_view name, int build_index) {
    std::unique_ptr<platform::SceneBuild> build = make_race_scene_build(engine, name, build_index);
    while (!build->step()) {
    }
    return build->take();
}

}  // namespace splitrace::scenes
