#include "scenes/game_boot.h"

#include <memory>

#include "platform/ad_service.h"
#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/render_service.h"
#include "platform/scene_loader.h"
#include "platform/touch_router.h"
#include "scenes/scene_registry.h"

namespace splitrace::scenes {

std::filesystem::path default_assets_dir() { return platform::assets_dir(); }

void install_game(platform::Engine& engine, const std::filesystem::path& assets_dir) {
    engine.add_service(std::make_unique<platform::SceneLoader>(engine, game_scene_catalogue()));
    // Fingers reach the on-screen controls, and every frame is drawn (headless: only recorded).
    platform::touch_router(engine);
    platform::render_service(engine);
    platform::LoadedAdConfig ads = platform::read_ad_config(assets_dir / "ads.json");
    if (!ads.error.empty()) engine.log().write(ads.error);
    auto& service = engine.add_service(std::make_unique<platform::AdService>(engine, std::move(ads.config)));
    // The menu's placements load without initialising the network themselves.
    service.initialize({});
}

void boot_game(platform::Engine& engine) {
    if (auto* loader = engine.service<platform::SceneLoader>()) loader->open(platform::SceneCatalogue::loading_scene);
}

}  // namespace splitrace::scenes
