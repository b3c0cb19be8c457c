// The one-player track picker: like the two-player one, but a race against the bot is played in
// landscape, so the screen turns before the overlay shows.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/routine.h"

namespace splitrace::platform {
class ProgressBar;
}

namespace splitrace::state {

class TrackSelectorP1 : public platform::Component {
public:
    platform::ProgressBar* slider = nullptr;
    platform::SceneObject* loadingscreen = nullptr;  // the overlay, inactive until a track is chosen

    void Track1();     // "Track1P1"
    void Track2();     // "Track2P1"
    void Track3();     // "Track3P1"
    void Track4();     // "Track4P1"
    void CityMap1();   // "FreePlayCity 1"

    // The waiting routine for the named scene; it does nothing until started.
    platform::Routine LoadTheMenu(std::string sceneIndex);

    const platform::TypeInfo& type_info() const override;

private:
    void load(const char* scene_name);
};

}  // namespace splitrace::state
