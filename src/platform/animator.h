// An animation state machine: boolean parameters that game code sets, and layers of states joined
// by transitions on those parameters. Each state holds a pose (an offset of position and turn from
// the posed object's rest pose); the object eases towards the sum of its layers' current poses, so a
// car's body can squat under throttle in one layer and lean into a bend in another. Owned by its
// scene object; main thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace splitrace::platform {

struct AnimationPose {
    Vec3 position{0.0f};  // metres, in the posed object's parent's axes, added to its rest position
    Vec3 euler{0.0f};     // degrees (pitch, heading, roll), turned on top of its rest rotation
};

struct AnimationState {
    std::string name;
    AnimationPose pose;
};

// From state `from` (empty: from any other state) to `to`, once `parameter` reads `when`.
struct AnimationTransition {
    std::string from;
    std::string to;
    std::string parameter;
    bool when = true;
};

struct AnimationLayer {
    std::vector<AnimationState> states;  // the first is where the layer starts
    std::vector<AnimationTransition> transitions;  // tried in order; the first that holds is taken
};

class Animator : public Component {
public:
    std::vector<AnimationLayer> layers;
    SceneObject* target = nullptr;  // the object posed; null poses this component's own object
    float blend_seconds = 0.25f;    // time to ease most of the way to a new state's pose

    // A parameter never set reads false.
    void set_bool(std::string_view parameter, bool value);
    bool get_bool(std::string_view parameter) const;
    // The current state of `layer`, or the empty string for a layer that does not exist.
    const std::string& current_state(std::size_t layer = 0) const;

    const TypeInfo& type_info() const override;

protected:
    void wake() override;
    // After the frame ticks, so parameters set this frame move the machine in the same frame.
    void late_frame_tick() override;

private:
    SceneObject& posed() const;
    void take_transition(std::size_t layer);

    std::map<std::string, bool, std::less<>> parameters_;
    std::vector<std::size_t> current_;  // state index per layer
    Vec3 rest_position_{0.0f};
    Quat rest_rotation_ = identity_rotation();
    AnimationPose shown_;  // the pose eased so far
};

}  // namespace splitrace::platform
