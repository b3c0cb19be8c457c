/*
 * Swaps two panels by hiding one and showing the other, and describes both switches as named
 * operations. The clock is not touched, so the time scale stays as it was.
 */
#include "race/OpenOptions.h"

#include "platform/scene_object.h"

namespace splitrace::race {

void OpenOptions::OpenOptionsPanel() {
    // Each panel is tested separately: with one unset, the other still changes.
    if (PausePanel) PausePanel->set_active(false);
    if (OptionsPanel) OptionsPanel->set_active(true);
}

void OpenOptions::BackToPauseMenu() {
    // The reverse order of the same swap: the panel being left is hidden before the other is
    // shown.
    if (OptionsPanel) OptionsPanel->set_active(false);
    if (PausePanel) PausePanel->set_active(true);
}

const platform::TypeInfo& OpenOptions::type_info() const {
    static const platform::TypeInfo info = platform::describe<OpenOptions>("OpenOptions")
                                               .field("OptionsPanel", &OpenOptions::OptionsPanel)
                                               .field("PausePanel", &OpenOptions::PausePanel)
                                               .operation("OpenOptionsPanel", &OpenOptions::OpenOptionsPanel)
                                               .operation("BackToPauseMenu", &OpenOptions::BackToPauseMenu);
    return info;
}

}  // namespace splitrace::race
