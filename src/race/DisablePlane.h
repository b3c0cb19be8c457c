// A sign across the track that the first racing car through knocks away for good.
#pragma once

#include "platform/component.h"

namespace splitrace::race {

class DisablePlane : public platform::Component {
public:
    platform::SceneObject* plane = nullptr;  // switched off by the first racer; never on again

    const platform::TypeInfo& type_info() const override;

protected:
    void trigger_enter(platform::Collider& other) override;
};

}  // namespace splitrace::race
