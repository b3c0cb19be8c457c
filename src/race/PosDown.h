// A position volume across the track: a player's car leaving it has just been passed, so that
// player's position label reads "2nd place".
#pragma once

#include "platform/component.h"

namespace splitrace::race {

class PosDown : public platform::Component {
public:
    platform::SceneObject* P1PosDisplay = nullptr;
    platform::SceneObject* P2PosDisplay = nullptr;

    const platform::TypeInfo& type_info() const override;

protected:
    void trigger_exit(platform::Collider& other) override;
};

}  // namespace splitrace::race
