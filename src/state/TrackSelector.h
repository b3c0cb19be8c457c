// The two-player track picker: each track button opens its race scene in the background behind the
// loading overlay. The menu's orientation (portrait) is left as it is.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/routine.h"

namespace splitrace::platform {
class ProgressBar;
}

namespace splitrace::state {

class TrackSelector : public platform::Component {
public:
    platform::SceneObject* loadingscreen = nullptr;  // the overlay, inactive until a track is chosen
    platform::ProgressBar* slider = nullptr;

    void Track1();
    void Track2();
    void Track3();
    void Track4();
    void Track5();  // "Drift Track"
    void Track6();  // "Sprint Track"
    void Track7();
    void Track8();
    void Track9();
    void Track10();
    void CityMap();

    // The waiting routine for the named scene (the parameter is a name, whatever it is called); it
    // does nothing until started.
    platform::Routine LoadTheMenu(std::string sceneIndex);

    const platform::TypeInfo& type_info() const override;

private:
    void load(const char* scene_name);
};

}  // namespace splitrace::state
