// The race scene's seats: each seat's car holder and pickers, the bot, and the free-roam city's
// parked cars and chase.
#include "scenes/race_build.h"

namespace splitrace::scenes::race_detail {

void RaceBuild::build_legacy_pickers() {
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

void RaceBuild::build_seat(int seat) {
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
void RaceBuild::paint_player2_apart() {
    if (!holders[0] || !holders[1]) return;
    platform::SettingsStore& store = engine.store();
    const auto chosen = [&](std::string_view key) {
        const int index = store.get_int(key);
        return index >= 0 && std::size_t(index) < holders[1]->child_count() ? std::size_t(index) : std::size_t(0);
    };
    const std::size_t car = chosen(state::keys::SelectedCar);
    if (car != chosen(state::keys::SelectedCarP2) || car >= car_catalogue().size()) return;
    if (car_catalogue()[car].body == "bike") {
        paint_bike_apart(holders[1]->child(car));
        return;
    }
    SceneObject* body = holders[1]->child(car).find("Body");
    auto* shell = body ? body->get<platform::MeshRenderer>() : nullptr;
    if (!shell) return;
    CarSpec repainted = car_catalogue()[car];
    repainted.paint = second_paint(repainted.paint);
    shell->material = paint_material(repainted);
}

// What only the free-roam city holds: traffic a spawner drops in a side street, each car with a
// roof guard that sets it back on its wheels when it lands on its back (the drivers' cars have
// their fall guard instead), a getaway car to catch in the one-player city, and menu buttons
// that show the advert a city visit never gets from a race end.
void RaceBuild::build_city() {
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

}  // namespace splitrace::scenes::race_detail
