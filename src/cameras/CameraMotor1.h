// The upright follow camera: player 2 in the two-player race, the player in a one-player race and
// the bot camera of the legacy picker. Identical to CameraMotor but for world up as its up.
#pragma once

#include "cameras/CameraMotor.h"

namespace splitrace {

class CameraMotor1 : public CameraMotor {
public:
    CameraMotor1() : CameraMotor(platform::world_up) {}

    const platform::TypeInfo& type_info() const override;
};

}  // namespace splitrace
