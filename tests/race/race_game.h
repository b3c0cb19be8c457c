// A small game for the race components' tests: the headless engine with a scene loader over a
// three-scene catalogue (an empty loading scene, an empty menu, and a race scene that `build_race`
// fills) and the simulated ad network, so leaving, restarting and the race-end advert run for real.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ad_service.h"
#include "platform/scene_build.h"
#include "platform/scene_catalogue.h"
#include "platform/scene_loader.h"
#include "support/headless_scene.h"

namespace splitrace::race::testing {

class RaceGame {
public:
    using BuildRace = std::function<void(platform::Scene&)>;

    explicit RaceGame(BuildRace build_race, platform::AdNetworkSettings network = quick_fill()) {
        platform::SceneCatalogue catalogue;
        auto empty = [](platform::Engine& e, const platform::SceneEntry& entry) -> std::unique_ptr<platform::SceneBuild> {
            return std::make_unique<platform::StagedSceneBuild>(e.make_scene(entry.name, entry.build_index));
        };
        catalogue.add("Loading", empty);
        catalogue.add("Menu", empty);
        catalogue.add("Race", [build_race](platform::Engine& e, const platform::SceneEntry& entry) -> std::unique_ptr<platform::SceneBuild> {
            auto build = std::make_unique<platform::StagedSceneBuild>(e.make_scene(entry.name, entry.build_index));
            build->stage(build_race);
            return build;
        });
        platform::AdConfig ads;
        ads.network = std::move(network);
        ads.ad_units["race_end_interstitial"] = "test-race-end";
        game.engine().add_service(std::make_unique<platform::AdService>(game.engine(), std::move(ads)));
        loader = &game.engine().add_service(std::make_unique<platform::SceneLoader>(game.engine(), std::move(catalogue)));
        loader->open("Race");
    }

    // An advert that loads within a tenth of a second and plays for five.
    static platform::AdNetworkSettings quick_fill() {
        platform::AdNetworkSettings s;
        s.load_seconds = 0.1;
        s.ad_seconds = 5.0;
        return s;
    }

    platform::Scene& scene() { return game.scene(); }
    platform::SceneObject& find(std::string_view name) { return game.find(name); }
    // How many times the line was written (while it is still in the log's tail).
    int count_log(std::string_view line) {
        int n = 0;
        for (const std::string& l : game.log().tail()) n += l == line;
        return n;
    }

    splitrace::testing::HeadlessScene game;
    platform::SceneLoader* loader = nullptr;
};

}  // namespace splitrace::race::testing
