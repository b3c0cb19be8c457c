// The menu scene's own panels: main menu, player count, the two car carousels, credits, music and
// graphics settings. The menu scene builds its track pickers and loading overlay itself and calls
// this to add everything else.
#pragma once

namespace splitrace::platform {
class Scene;
}

namespace splitrace::scenes {

void add_main_menu_panels(platform::Scene& scene);

}  // namespace splitrace::scenes
