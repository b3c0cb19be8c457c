// The two ways out of a race that every leave button shares: back to the menu and the same race
// again. Both set the time scale to 1 first, so the next scene never starts frozen, then open their
// scene at once.
#pragma once

namespace splitrace::platform {
class Engine;
}

namespace splitrace::state {

// Time scale 1, then the loading scene (build index 0), which goes on to the menu.
void leave_to_menu(platform::Engine& engine);

// Time scale 1, then the active scene again by its build index: the race starts afresh.
void restart_scene(platform::Engine& engine);

}  // namespace splitrace::state
