// The race scene's HUD and panels: each seat's controls, readouts, pause, options and result
// panels, the countdown.
#include "scenes/race_build.h"

namespace splitrace::scenes::race_detail {

// The on-screen driving controls of a seat: what a thumb holds feeds that seat's axis, and the
// nitro and pause buttons are pressed by fingers, both players' at once.
void RaceBuild::add_touch_control(SceneObject& parent, std::string name, std::string text, std::pair<Vec2, Vec2> rect,
                       std::string axis, float value) {
    add_button(parent, std::move(name), std::move(text), rect.first, rect.second)
        .object()
        .add<platform::TouchControl>(std::move(axis), value);
}

SceneObject& RaceBuild::widget_at(SceneObject& parent, std::string name, Rect at) {
    return add_widget(parent, std::move(name), at.first, at.second).object();
}

platform::Button* RaceBuild::button_at(SceneObject& parent, std::string name, std::string text, Rect at) {
    return &add_button(parent, std::move(name), std::move(text), at.first, at.second);
}

platform::TextLabel* RaceBuild::label_at(SceneObject& parent, std::string name, std::string text, Rect at) {
    return &add_label(parent, std::move(name), std::move(text), at.first, at.second);
}

void RaceBuild::build_seat_ui(SceneObject& canvas, int seat, const platform::CanvasTransform* half) {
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
void RaceBuild::build_seat_panels(int seat) {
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
SceneObject& RaceBuild::build_result_panel(SceneObject& canvas, std::string name, std::string prefix, std::string text,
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
void RaceBuild::add_next_track_button(SceneObject& panel, const std::string& prefix) {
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

// What the race shows before and at the start: the count, the nitro offer, the gate hint, GO.
ads::GetNitroAd& RaceBuild::build_start_signs() {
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
    return nitro_ad;
}

// The result panels, and what a result takes away.
void RaceBuild::build_results(SceneObject& canvas) {
    const bool two = two_players();
    SceneObject& originals = *seats[0].root;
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
    auto& hint_goes = canvas.add<race::ActiveFollower>();
    hint_goes.Leaders = result_hides_driving->Leaders;
    hint_goes.Inverted = true;
    hint_goes.OnlyHides = true;
    hint_goes.Followers = {gate_hint};
    for (const SeatUi& seat : seats)
        if (seat.driving) result_hides_driving->Followers.push_back(seat.driving);
}

void RaceBuild::build_ui() {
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

    ads::GetNitroAd& nitro_ad = build_start_signs();
    // The panels come last, so each is drawn over what the race shows before it.
    build_seat_panels(0);
    const bool two = two_players();
    if (two) build_seat_panels(1);
    nitro_ad.Player1PausePanel = seats[0].pause_panel;
    nitro_ad.Player2PausePanel = two ? seats[1].pause_panel : nullptr;
    build_results(canvas);
}

// The count and the track's title, shown until the start. A seat's canvas is laid out the same
// whether it is a half or the whole screen: the count big over the middle, where the car stands;
// the title under the top row, left of the corner kept for a map of the track.
SceneObject& RaceBuild::build_countdown(SceneObject& parent) {
    SceneObject& count = add_widget(parent, "CountText", hud::count_min, hud::title_max).object();
    add_label(count, "CountdownLabel", "3", hud::count_min, hud::count_max);
    add_label(count, "TrackTitle", track->title, hud::title_min, hud::title_max);
    return count;
}

// Player 2's copy of something in player 1's half: shown exactly while the original is.
void RaceBuild::follow(SceneObject& original, SceneObject& copy) {
    auto& f = scene->find("RaceUI")->add<race::ActiveFollower>();
    f.Leaders = {&original};
    f.Followers = {&copy};
}

}  // namespace splitrace::scenes::race_detail
