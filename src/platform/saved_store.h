// A settings store whose every committed write is followed by a save of where it lives: the browser
// build keeps the store's folder in the browser's storage, which holds only what was last saved, so
// a coin the game has shown must be saved before the next frame. Reads, and writes that fail, save
// nothing. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/settings_store.h"

namespace splitrace::platform {

// `store` with `save` called after each write it committed.
[[nodiscard]] std::unique_ptr<SettingsStore> save_after_writes(std::unique_ptr<SettingsStore> store,
                                                               std::function<void()> save);

}  // namespace splitrace::platform
