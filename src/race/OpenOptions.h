// Switches one player's pause panel for their options panel and back. The game stays frozen
// throughout: only the panels change.
#pragma once

#include "platform/component.h"

namespace splitrace::race {

class OpenOptions : public platform::Component {
public:
    platform::SceneObject* OptionsPanel = nullptr;
    platform::SceneObject* PausePanel = nullptr;  // the same panel as this player's one in Pause

    void OpenOptionsPanel();
    void BackToPauseMenu();

    const platform::TypeInfo& type_info() const override;
};

}  // namespace splitrace::race
