// The whole game, headless, opened straight into one scene: for tests that look at a race as a
// player meets it (what is drawn, where a finger lands, what the adverts do to it).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/render_service.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "platform/widget.h"
#include "scenes/game_boot.h"

namespace splitrace::scenes::testing {

using platform::SceneObject;
using platform::Vec2;

struct Race {
    platform::Engine engine{platform::open_memory_settings_store(), 1};
    // `before` runs on the engine before the scene opens: the settings a menu would have left.
    explicit Race(const char* name, const std::function<void(platform::Engine&)>& before = {}) {
        engine.log().set_echo(false);
        install_game(engine);
        if (before) before(engine);
        engine.service<platform::SceneLoader>()->open(name);
        engine.run_frame(0.02f);
    }
    platform::Scene& scene() { return *engine.scene(); }
    SceneObject& find(std::string_view name) {
        SceneObject* o = scene().find(name);
        if (!o) throw std::runtime_error("no " + std::string(name));
        return *o;
    }
    // Runs until the countdown hands the controls over.
    void start() {
        for (int i = 0; i < 500 && !find("Player1Horizontal").active_in_hierarchy(); ++i) engine.run_frame(0.02f);
        if (!find("Player1Horizontal").active_in_hierarchy()) throw std::runtime_error("the countdown never ended");
    }
    void run(float seconds) {
        for (int i = 0; i < int(seconds / 0.02f); ++i) engine.run_frame(0.02f);
    }
    const platform::FrameView& frame() { return platform::render_service(engine).last_frame(); }
    // The chosen car of a holder: its active child.
    SceneObject& car(std::string_view holder) {
        for (const auto& c : find(holder).children())
            if (c->active_self()) return *c;
        throw std::runtime_error("no car chosen under " + std::string(holder));
    }
    // Where a finger goes to touch the middle of a widget, through its canvas.
    Vec2 pixel_of(std::string_view widget_object) {
        const platform::Widget& w = *find(widget_object).get<platform::Widget>();
        return platform::canvas_transform_of(w).to_pixels((w.anchor_min + w.anchor_max) * 0.5f,
                                                          platform::screen(engine).size());
    }
};

}  // namespace splitrace::scenes::testing
