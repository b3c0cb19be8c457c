#include "app/page_hooks.h"

#include <nlohmann/json.hpp>

#include <string>

#include "platform/canvas.h"
#include "platform/engine.h"
#include "platform/reflection.h"
#include "platform/saved_store.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "platform/text_label.h"
#include "platform/button.h"
#include "platform/widget.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace splitrace::app {

namespace {

platform::Engine* page_engine = nullptr;

}  // namespace

void set_page_engine(platform::Engine* engine) { page_engine = engine; }

#ifdef __EMSCRIPTEN__

std::unique_ptr<platform::SettingsStore> page_store(std::unique_ptr<platform::SettingsStore> store) {
    // The page's glue copies the store's folder to IndexedDB, one copy at a time, the latest last.
    return platform::save_after_writes(std::move(store), [] { EM_ASM(if (Module.splitraceSave) Module.splitraceSave();); });
}

namespace {

std::string answer;  // what the last call gave the page, kept until the next

const char* give(const nlohmann::json& value) {
    answer = value.dump();
    return answer.c_str();
}

}  // namespace

extern "C" {

// {"scene": name, "screen": [w, h] in pixels, "orientation": ...}, or null before the game starts.
EMSCRIPTEN_KEEPALIVE const char* splitrace_page_state() {
    if (!page_engine) return give(nullptr);
    platform::Screen& screen = platform::screen(*page_engine);
    platform::Scene* scene = page_engine->scene();
    return give({{"scene", scene ? scene->name() : std::string()},
                 {"screen", {screen.size().x, screen.size().y}},
                 {"orientation", std::string(platform::orientation_name(screen.orientation()))},
                 {"coins", page_engine->store().get_int("Coins")}});
}

// An object of the scene by name or path: whether it is shown, where it is in the world, the middle
// of its widget in screen pixels as its player sees it (through its canvas's turn), its text, and
// every component's fields as the inspector shows them. Null when the scene has no such object.
EMSCRIPTEN_KEEPALIVE const char* splitrace_page_object(const char* name) {
    platform::Scene* scene = page_engine ? page_engine->scene() : nullptr;
    platform::SceneObject* object = scene ? scene->find(name) : nullptr;
    if (!object) return give(nullptr);
    const platform::Vec3 p = object->position();
    nlohmann::json found = {{"active", object->active_in_hierarchy()}, {"position", {p.x, p.y, p.z}}};
    if (const auto* widget = object->get<platform::Widget>()) {
        const platform::Vec2 at = platform::canvas_transform_of(*widget).to_pixels(
            (widget->anchor_min + widget->anchor_max) * 0.5f, platform::screen(*page_engine).size());
        found["pixel"] = {at.x, at.y};
    }
    if (const auto* label = object->get<platform::TextLabel>()) found["text"] = label->text;
    if (const auto* button = object->get<platform::Button>()) found["text"] = button->text;
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& component : object->components()) {
        const platform::TypeInfo& info = component->type_info();
        for (const platform::FieldInfo& field : info.fields())
            fields[info.name() + "." + field.name] = platform::describe_value(field.get(*component));
    }
    found["fields"] = std::move(fields);
    return give(found);
}

}  // extern "C"

#else

std::unique_ptr<platform::SettingsStore> page_store(std::unique_ptr<platform::SettingsStore> store) { return store; }

#endif

}  // namespace splitrace::app
