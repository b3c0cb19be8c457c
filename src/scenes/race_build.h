// Inside the race scene's build: the state its stages fill in and share, and the stages, each job's
// in a file of its own (the track, the HUD and panels, the race's logic and wiring, the seats and
// their cars). Seen by those files only.
#pragma once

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

#include "scenes/race_scene.h"

namespace splitrace::scenes {

using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;

namespace race_detail {

struct RaceSceneInfo {
    std::string name;
    std::string track;  // file name in the track directory, without ".json"
    bool two_players;
};

inline constexpr float gate_depth = 2.0f;       // metres along the road
inline constexpr float gate_height = 5.0f;      // metres, from just under the road up past any roof
inline constexpr float grid_lift = 0.05f;       // metres above the road a car is set down at the start
inline constexpr float waypoint_lift = 0.5f;    // metres above the road
// Metres from a bot waypoint's point of the road to the waypoint: inside the bot's reach, so it
// moves on from each waypoint as it passes that point, even a few metres off its line.
inline constexpr float bot_aim_distance = vehicles::CarAIMovement::reach_distance - 5.0f;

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

    static void stage_all(platform::StagedSceneBuild& build, const std::shared_ptr<RaceBuild>& self);

    bool two_players() const { return info.two_players; }
    race::SeatMode seat_mode() const { return two_players() ? race::SeatMode::TwoPlayers : race::SeatMode::OnePlayer; }

    std::string grid_place(int seat) const;

    void load_track();

    SceneObject& static_mesh(SceneObject& parent, std::string name, std::string tag,
                             std::shared_ptr<const platform::TriangleMesh> mesh, float friction);

    static std::shared_ptr<const platform::TriangleMesh> shared(platform::TriangleMesh mesh);

    static void show(SceneObject& o, std::shared_ptr<const platform::Mesh> mesh, Surface surface, bool casts_shadow = true);

    void build_track_shapes();

    // How the track looks: the road over its own triangles with the markings, the streets, one
    // mesh for the whole wall (hundreds of blocks, one draw), the ground, the hills on the horizon
    // and each piece of scenery, from what build_track_shapes leaves, which stays as it is;
    // dress_track puts it on. `made`: their triangles made now, not when first read.
    struct Looks {
        std::shared_ptr<const platform::Mesh> road, markings, streets, barriers, ground, hills;
        std::vector<std::shared_ptr<const platform::Mesh>> scenery;  // in the track file's order
    };
    Looks make_looks(bool made) const;

    void dress_track();

    void build_scenery();

    SceneObject& add_volume(SceneObject& parent, std::string name, std::string tag, const TrackSample& at, Vec3 size,
                            Vec3 centre);

    float racing_line_offset(float d) const;

    void build_gates_and_route();

    void build_race_logic();

    void add_touch_control(SceneObject& parent, std::string name, std::string text, std::pair<Vec2, Vec2> rect,
                           std::string axis, float value);

    // `half` is the seat's canvas: a half of the screen for two players, else null and the seat
    // lays out on the race's full-screen canvas. Rectangles are in the canvas's own coordinates.
    // A seat's widgets: named with its player's prefixes ("P1", "Player1"), placed by rectangles
    // given corner by corner in their canvas's coordinates.
    using Rect = std::pair<Vec2, Vec2>;
    static std::string seat_prefix(int seat) { return seat == 0 ? "P1" : "P2"; }
    static std::string seat_player(int seat) { return seat == 0 ? "Player1" : "Player2"; }
    static Rect rect(float x0, float y0, float x1, float y1) { return {Vec2(x0, y0), Vec2(x1, y1)}; }
    static SceneObject& widget_at(SceneObject& parent, std::string name, Rect at);
    static platform::Button* button_at(SceneObject& parent, std::string name, std::string text, Rect at);
    static platform::TextLabel* label_at(SceneObject& parent, std::string name, std::string text, Rect at);

    void build_seat_ui(SceneObject& canvas, int seat, const platform::CanvasTransform* half);

    void build_seat_panels(int seat);

    SceneObject& build_result_panel(SceneObject& canvas, std::string name, std::string prefix, std::string text,
                                    bool advert_first, bool paid);

    void add_next_track_button(SceneObject& panel, const std::string& prefix);

    ads::GetNitroAd& build_start_signs();

    void build_results(SceneObject& canvas);

    void build_ui();

    SceneObject& build_countdown(SceneObject& parent);

    void follow(SceneObject& original, SceneObject& copy);

    void add_position_check(SceneObject& parent, std::string name, float distance);

    void build_hazards();

    // The free-roam city picks its cars on arrival, over the frozen game, instead of taking the
    // menu's choice: its seats are the in-scene pickers' cars, not car holders.
    bool picks_on_arrival() const { return info.track == "city"; }

    void build_legacy_pickers();

    void build_seat(int seat);

    void paint_player2_apart();

    void wire_seat(int seat, race::OpenOptions& options);

    void wire();

    std::vector<Vec2> map_outline() const;

    void build_ghost();

    void wire_times();

    void build_city();
};

}  // namespace race_detail

}  // namespace splitrace::scenes
