// What the browser build's page reaches in the game, beside main: the store saved to the browser's
// storage after each write, and a few calls the page (and its tests) make by name: where a widget
// is, what the scene is, and a save when the page is hidden. On the desktop they do nothing.
#pragma once

#include <memory>

#include "platform/settings_store.h"

namespace splitrace::platform {
class Engine;
}

namespace splitrace::app {

// In the browser, `store` saved to the page's storage after every committed write; elsewhere as it is.
std::unique_ptr<platform::SettingsStore> page_store(std::unique_ptr<platform::SettingsStore> store);

// The engine the page's calls look at; null before it is made.
void set_page_engine(platform::Engine* engine);

}  // namespace splitrace::app
