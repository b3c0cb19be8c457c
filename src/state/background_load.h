// The waiting routine shared by the three loaders (the loading screen and both track pickers):
// show the overlay, wait 0.05 s of game time, start the background load, then move the progress bar
// once a frame until the load is done. It never hides the overlay or resets the bar: the opened scene
// replaces everything.
#pragma once

#include <string>
#include <variant>

#include "platform/routine.h"

namespace splitrace::platform {
class Component;
class ProgressBar;
class SceneObject;
}  // namespace splitrace::platform

namespace splitrace::state {

// A scene name (the pickers) or a build index (the loading screen).
using SceneTarget = std::variant<std::string, int>;

// The bar reads full once the loader's progress reaches 0.9.
float progress_bar_value(float load_progress);

// `owner` runs the routine; `overlay` (may be null) is shown first; `slider` (may be null) follows
// the load.
platform::Routine load_in_background(platform::Component* owner, platform::SceneObject* overlay,
                                     platform::ProgressBar* slider, SceneTarget target);

}  // namespace splitrace::state
