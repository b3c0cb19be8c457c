// The race scene's logic and its wiring: laps, the countdown, pause and finish, the ghost and the
// lap times, joined to the seats' panels once everything exists.
#include "scenes/race_build.h"

namespace splitrace::scenes::race_detail {

void RaceBuild::build_race_logic() {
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

void RaceBuild::wire_seat(int seat, race::OpenOptions& options) {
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

void RaceBuild::wire() {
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
std::vector<Vec2> RaceBuild::map_outline() const {
    const auto& samples = path->samples();
    const std::size_t every = std::max<std::size_t>(1, samples.size() / 160);
    std::vector<Vec2> outline;
    for (std::size_t i = 0; i < samples.size(); i += every)
        outline.emplace_back(samples[i].position.x, samples[i].position.z);
    return outline;
}

// The stored ghost of this track and mode, on a see-through car; one line and no ghost when
// what is stored cannot be read (the race's best lap then replaces it).
void RaceBuild::build_ghost() {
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

void RaceBuild::wire_times() {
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

}  // namespace splitrace::scenes::race_detail
