// A volume on a car's roof: when it touches the track the car is lying on its back, so the car is set
// upright where it stands, always facing world -x (a heading of -90 degrees).
#pragma once

#include "platform/component.h"

namespace splitrace::race {

class FlipChecker : public platform::Component {
public:
    platform::SceneObject* Car = nullptr;  // the car to set upright

    const platform::TypeInfo& type_info() const override;

protected:
    void trigger_enter(platform::Collider& other) override;
};

}  // namespace splitrace::race
