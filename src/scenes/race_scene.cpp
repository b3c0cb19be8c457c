#include "scenes/race_scene.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "scenes/race_build.h"

namespace splitrace::scenes {

namespace {

using race_detail::RaceSceneInfo;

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

namespace race_detail {

// The slices, in order; weights are rough shares of the build time, so the bar moves evenly.
void RaceBuild::stage_all(platform::StagedSceneBuild& build, const std::shared_ptr<RaceBuild>& self) {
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

// "1st place" for the seat further up the grid (player 1 when side by side), as the position
// checks will write it.
std::string RaceBuild::grid_place(int seat) const {
    const float mine = track->grid[seat].distance, other = track->grid[1 - seat].distance;
    return mine > other || (mine == other && seat == 0) ? "1st place" : "2nd place";
}

}  // namespace race_detail

std::unique_ptr<platform::SceneBuild> make_race_scene_build(platform::Engine& engine, std::string_view name,
                                                            int build_index) {
    const RaceSceneInfo* info = find_race_scene(name);
    if (!info) throw std::invalid_argument("no race scene is called \"" + std::string(name) + "\"");
    std::unique_ptr<platform::Scene> scene = engine.make_scene(info->name, build_index);
    auto self = std::make_shared<race_detail::RaceBuild>(engine, *info, *scene);
    auto build = std::make_unique<platform::StagedSceneBuild>(std::move(scene));
    race_detail::RaceBuild::stage_all(*build, self);
    return build;
}

std::unique_ptr<platform::Scene> build_race_scene(platform::Engine& engine, std::string_view name, int build_index) {
    std::unique_ptr<platform::SceneBuild> build = make_race_scene_build(engine, name, build_index);
    while (!build->step()) {
    }
    return build->take();
}

}  // namespace splitrace::scenes
