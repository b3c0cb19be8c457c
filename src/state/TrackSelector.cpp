/*
 * Turns a track choice into a background scene load. The track methods differ only in the scene
 * name they pass to load, which builds the shared waiting routine through LoadTheMenu and starts
 * it on this component. The routine then shows the overlay, opens the scene and moves the bar over
 * later frames, so the choice itself returns without waiting for the load.
 */
#include "state/TrackSelector.h"

#include "platform/progress_bar.h"
#include "platform/scene_object.h"
#include "state/background_load.h"

namespace splitrace::state {

// LoadTheMenu only builds the routine, and nothing happens until start_routine takes it. The name
// is copied into a std::string on the way, so the routine does not lean on the caller's pointer.
void TrackSelector::load(const char* scene_name) { start_routine(LoadTheMenu(scene_name)); }

void TrackSelector::Track1() { load("Track1"); }
void TrackSelector::Track2() { load("Track2"); }
void TrackSelector::Track3() { load("Track3"); }
void TrackSelector::Track4() { load("Track4"); }
// Tracks 5 and 6 break the numbering, so a scene name cannot be derived from the method's number.
void TrackSelector::Track5() { load("Drift Track"); }
void TrackSelector::Track6() { load("Sprint Track"); }
void TrackSelector::Track7() { load("Track7"); }
void TrackSelector::Track8() { load("Track8"); }
void TrackSelector::Track9() { load("Track9"); }
void TrackSelector::Track10() { load("Track10"); }
void TrackSelector::CityMap() { load("FreePlayCity"); }

platform::Routine TrackSelector::LoadTheMenu(std::string sceneIndex) {
    // The overlay and bar pointers are read here, when the routine is built; changing the fields
    // later does not reach a routine already made.
    return load_in_background(this, loadingscreen, slider, std::move(sceneIndex));
}

const platform::TypeInfo& TrackSelector::type_info() const {
    static const platform::TypeInfo info = platform::describe<TrackSelector>("TrackSelector")
                                               .field("loadingscreen", &TrackSelector::loadingscreen)
                                               .field("slider", &TrackSelector::slider)
                                               .operation("Track1", &TrackSelector::Track1)
                                               .operation("Track2", &TrackSelector::Track2)
                                               .operation("Track3", &TrackSelector::Track3)
                                               .operation("Track4", &TrackSelector::Track4)
                                               .operation("Track5", &TrackSelector::Track5)
                                               .operation("Track6", &TrackSelector::Track6)
                                               .operation("Track7", &TrackSelector::Track7)
                                               .operation("Track8", &TrackSelector::Track8)
                                               .operation("Track9", &TrackSelector::Track9)
                                               .operation("Track10", &TrackSelector::Track10)
                                               .operation("CityMap", &TrackSelector::CityMap);
    return info;
}

}  // namespace splitrace::state
