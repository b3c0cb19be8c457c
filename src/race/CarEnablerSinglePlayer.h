// The one player's car set-up in the race against the bot: "SelectedCar", an upright follow camera.
#pragma once

#include "race/CarEnabler.h"

namespace splitrace::race {

class CarEnablerSinglePlayer : public CarEnablerOf<CameraMotor1> {
public:
    CarEnablerSinglePlayer();
    const platform::TypeInfo& type_info() const override;
};

}  // namespace splitrace::race
