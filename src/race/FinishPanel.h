// The result panels' two buttons: back to the menu (through the loading scene, the screen turned
// upright for the menu) and race again. Both unfreeze the game first.
#pragma once

#include "platform/component.h"

namespace splitrace::race {

class FinishPanel : public platform::Component {
public:
    void BackTomenu();
    void RestartTheScene();

    const platform::TypeInfo& type_info() const override;
};

}  // namespace splitrace::race
