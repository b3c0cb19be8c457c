// The catcher of the chase map: player 1's car running into it ends the chase: the catch timer goes,
// the game freezes and the win panel shows. Only a solid collision counts, not a trigger.
#pragma once

#include "platform/component.h"

namespace splitrace::race {

class Catch : public platform::Component {
public:
    platform::SceneObject* Win = nullptr;             // the win panel
    platform::SceneObject* CatchTimerText = nullptr;  // the catch timer display

    const platform::TypeInfo& type_info() const override;

protected:
    void collision_enter(const platform::Collision& collision) override;
};

}  // namespace splitrace::race
