// The loading scene's one component: it unfreezes the game (a race left at time scale 0 must not
// carry that into the menu) and loads the menu in the background behind the progress bar.
#pragma once

#include "platform/component.h"
#include "platform/routine.h"

namespace splitrace::platform {
class ProgressBar;
}

namespace splitrace::state {

class LoadingScreen : public platform::Component {
public:
    platform::ProgressBar* slider = nullptr;

    // The waiting routine for the scene with that build index; it does nothing until started.
    platform::Routine LoadTheMenu(int sceneIndex);

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
};

}  // namespace splitrace::state
