// The race scene's track: its file read, the road, ground, barriers and scenery, the gates, the
// route the bots drive, the hazards.
#include "scenes/race_build.h"

namespace splitrace::scenes::race_detail {

void RaceBuild::load_track() {
    track = std::make_shared<const TrackData>(scenes::load_track(track_directory() / (info.track + ".json")));
    auto made = std::make_shared<TrackPath>(*track);
    made->check_placements(*track);
    path = std::move(made);
}

SceneObject& RaceBuild::static_mesh(SceneObject& parent, std::string name, std::string tag,
                         std::shared_ptr<const platform::TriangleMesh> mesh, float friction) {
    SceneObject& o = parent.add_child(std::move(name), std::move(tag));
    auto& c = o.add<platform::Collider>();
    c.set_mesh(std::move(mesh));
    c.prepare_mesh();
    c.friction = friction;
    return o;
}

std::shared_ptr<const platform::TriangleMesh> RaceBuild::shared(platform::TriangleMesh mesh) {
    return std::make_shared<const platform::TriangleMesh>(std::move(mesh));
}

void RaceBuild::show(SceneObject& o, std::shared_ptr<const platform::Mesh> mesh, Surface surface, bool casts_shadow) {
    o.add<platform::MeshRenderer>(std::move(mesh), material(surface)).casts_shadow = casts_shadow;
}

// The static shapes first, so their bounding-volume trees (the ground's takes a millisecond
// or more) are made on worker threads while the rest of the scene is built; the ground's
// worker works out its heights first. dress_track puts the drawn meshes on at the end. The
// road, the streets and the ground all count as "track" for the flip guard.
void RaceBuild::build_track_shapes() {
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

RaceBuild::Looks RaceBuild::make_looks(bool made) const {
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

void RaceBuild::dress_track() {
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

void RaceBuild::build_scenery() {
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

SceneObject& RaceBuild::add_volume(SceneObject& parent, std::string name, std::string tag, const TrackSample& at, Vec3 size,
                        Vec3 centre) {
    SceneObject& o = parent.add_child(std::move(name), std::move(tag));
    o.set_pose(at.position, at.heading());
    o.add<platform::Collider>().set_box(size, centre).set_trigger(true);
    return o;
}

// Drivers that chase a waypoint some way ahead cut every bend towards its inside; waypoints
// moved towards the outside of the bend coming up bring their line back to the middle of the
// road. Metres to the right of the centre line.
float RaceBuild::racing_line_offset(float d) const {
    constexpr float behind = 10.0f, ahead = 40.0f;  // metres of road that decide the bend
    constexpr float full_turn = 60.0f;              // degrees of turn that take the whole offset
    const float turn = platform::signed_angle(path->at_distance(d - behind).forward,
                                              path->at_distance(d + ahead).forward, platform::world_up);
    const float most = std::max(0.0f, track->road_width / 2 - 2.0f);
    // A right-hand bend (positive about up) puts its outside on the left.
    return -std::clamp(turn / full_turn, -1.0f, 1.0f) * most;
}

void RaceBuild::build_gates_and_route() {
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

void RaceBuild::build_hazards() {
    SceneObject& root = scene->add_object("Hazards");
    // Just past every gate, so each player's place shows as soon as they are through it.
    SceneObject& positions = scene->add_object("PositionChecks");
    constexpr float past_gate = 4.0f;  // metres: clear of the gate's own volume
    add_position_check(positions, "PositionCheck Lap", past_gate);
    for (int g = 0; g < 4; ++g)
        add_position_check(positions, "PositionCheck " + std::to_string(g + 1),
                           track->gates[g] * path->length() + past_gate);
    // The count holds the player only, and the bot sets off at once: one more check just ahead of
    // the grid puts the player behind as soon as the bot is through it, so the label is true from
    // the start instead of reading the grid's place until gate 1.
    if (!two_players()) {
        float front = 0.0f;
        for (const GridSlot& slot : track->grid) front = std::max(front, slot.distance);
        constexpr float clear_of_grid = 4.0f;  // metres from a car's centre: past its nose
        add_position_check(positions, "PositionCheck Start", front + clear_of_grid);
    }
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

// A position check: one volume whose PositionCheck hands each player's label to the PosUp or
// PosDown of their true place as their car comes through; the writer speaks as the car leaves.
void RaceBuild::add_position_check(SceneObject& parent, std::string name, float distance) {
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

}  // namespace splitrace::scenes::race_detail
