/*
 * Opens a one-player race scene in the background after turning the screen to landscape. The
 * button methods supply only the scene name; load does the turn and starts the shared routine,
 * which is handed this component's overlay and bar and drives them until the load is done.
 */
#include "state/TrackSelectorP1.h"

#include "platform/progress_bar.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "state/background_load.h"

namespace splitrace::state {

void TrackSelectorP1::load(const char* scene_name) {
    // The turn comes before the routine starts because the routine's first step shows the overlay,
    // which could otherwise appear in the old orientation.
    platform::screen(engine()).set_orientation(platform::ScreenOrientation::LandscapeLeft);
    start_routine(LoadTheMenu(scene_name));
}

void TrackSelectorP1::Track1() { load("Track1P1"); }
void TrackSelectorP1::Track2() { load("Track2P1"); }
void TrackSelectorP1::Track3() { load("Track3P1"); }
void TrackSelectorP1::Track4() { load("Track4P1"); }
void TrackSelectorP1::CityMap1() { load("FreePlayCity 1"); }

platform::Routine TrackSelectorP1::LoadTheMenu(std::string sceneIndex) {
    // The string is moved into the routine's by-value target, which keeps the name alive across
    // the waits.
    return load_in_background(this, loadingscreen, slider, std::move(sceneIndex));
}

const platform::TypeInfo& TrackSelectorP1::type_info() const {
    static const platform::TypeInfo info = platform::describe<TrackSelectorP1>("TrackSelectorP1")
                                               .field("slider", &TrackSelectorP1::slider)
                                               .field("loadingscreen", &TrackSelectorP1::loadingscreen)
                                               .operation("Track1", &TrackSelectorP1::Track1)
                                               .operation("Track2", &TrackSelectorP1::Track2)
                                               .operation("Track3", &TrackSelectorP1::Track3)
                                               .operation("Track4", &TrackSelectorP1::Track4)
                                               .operation("CityMap1", &TrackSelectorP1::CityMap1);
    return info;
}

}  // namespace splitrace::state
