// Keeps objects shown in step with others: the followers are active exactly while any leader is
// active in the hierarchy, or with Inverted exactly while none is. A two-player race uses it for
// the copy of a panel in the other player's half, and to take both seats' driving controls away
// while a result stands. With OnlyHides it takes followers away while a leader shows and never
// brings them back, for what has no place once a result stands (the gate hint). It sits on an
// object that stays active, never on a follower.
#pragma once

#include <vector>

#include "platform/component.h"

namespace splitrace::race {

class ActiveFollower : public platform::Component {
public:
    std::vector<platform::SceneObject*> Leaders;    // set by the scene; null entries are skipped
    std::vector<platform::SceneObject*> Followers;  // set by the scene; null entries are skipped
    bool Inverted = false;
    bool OnlyHides = false;  // hide the followers while led; never show them

    const platform::TypeInfo& type_info() const override;

protected:
    // After the frame ticks that show and hide panels, so a follower changes in the frame its
    // leader did, before anything is drawn or touched.
    void late_frame_tick() override;
};

}  // namespace splitrace::race
