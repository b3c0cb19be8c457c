// Keeps a car on its wheels: every physics step a roll or pitch beyond 80 degrees either way is set
// back to 0, keeping the heading. Only the rotation changes; position and velocities stay.
#pragma once

#include "platform/component.h"

namespace splitrace::race {

class FallDetector : public platform::Component {
public:
    static constexpr float limit = 80.0f;  // degrees of roll or pitch

    const platform::TypeInfo& type_info() const override;

protected:
    void physics_tick() override;
};

}  // namespace splitrace::race
