// Player 2's car set-up in the two-player race: "SelectedCarP2", an upright follow camera.
#pragma once

#include "race/CarEnabler.h"

namespace splitrace::race {

class CarEnablerP2 : public CarEnablerOf<CameraMotor1> {
public:
    CarEnablerP2();
    const platform::TypeInfo& type_info() const override;
};

}  // namespace splitrace::race
