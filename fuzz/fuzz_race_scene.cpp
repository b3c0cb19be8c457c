// A whole race scene built from a track file, as the loader builds it: road, ground, gates,
// waypoints, hazards, cars, and a few physics steps of the finished scene. Every input builds or
// is one TrackError line naming the file.
#include <memory>

#include "fuzz_input.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "scenes/game_boot.h"
#include "scenes/race_scene.h"
#include "scenes/track_data.h"

using namespace splitrace;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::Engine* engine = [] {
        auto* e = new platform::Engine(platform::open_memory_settings_store());
        e->log().set_echo(false);
        scenes::install_game(*e);
        scenes::set_track_directory(fuzz::scratch());
        return e;
    }();
    const std::filesystem::path file = fuzz::as_file(data, size, "track1.json");
    try {
        engine->open_scene(scenes::build_race_scene(*engine, "Track1P1"));
        for (int i = 0; i < 3; ++i) engine->run_frame(0.02f);
    } catch (const scenes::TrackError& e) {
        fuzz::expect_one_line(e.what(), file.string());
    }
    return 0;
}
