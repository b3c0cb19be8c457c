/*
 * Each layer steps through its states on the boolean parameters, and one object is eased towards
 * the sum of the layers' poses. Waking stores the rest pose and starts each layer at its first
 * state; late ticks then take transitions, blend and write the result. The offset is added to the
 * stored rest pose, not the current one, so it cannot build up over frames.
 */
#include "platform/animator.h"

#include <cmath>

#include "platform/render_service.h"
#include "platform/scene_object.h"

namespace splitrace::platform {

void Animator::set_bool(std::string_view parameter, bool value) {
    if (auto it = parameters_.find(parameter); it != parameters_.end())
        it->second = value;
    else
        parameters_.emplace(std::string(parameter), value);
}

bool Animator::get_bool(std::string_view parameter) const {
    const auto it = parameters_.find(parameter);
    return it != parameters_.end() && it->second;
}

const std::string& Animator::current_state(std::size_t layer) const {
    static const std::string none;
    if (layer >= layers.size() || layers[layer].states.empty()) return none;
    const std::size_t at = layer < current_.size() ? current_[layer] : 0;
    return layers[layer].states[at].name;
}

SceneObject& Animator::posed() const { return target ? *target : object(); }

void Animator::wake() {
    // Read once from whatever `target` is now; a target assigned later would be posed around this
    // object's rest pose.
    rest_position_ = posed().local_position();
    rest_rotation_ = posed().local_rotation();
    current_.assign(layers.size(), 0);
}

void Animator::take_transition(std::size_t layer) {
    const AnimationLayer& l = layers[layer];
    const std::string& now = l.states[current_[layer]].name;
    for (const AnimationTransition& t : l.transitions) {
        // Skipping `to == now` keeps an empty `from` from re-entering its own state and blocking
        // the transitions after it.
        if (t.to == now || (!t.from.empty() && t.from != now) || get_bool(t.parameter) != t.when) continue;
        for (std::size_t i = 0; i < l.states.size(); ++i)
            if (l.states[i].name == t.to) {
                current_[layer] = i;
                // One step per layer and tick: a chain A to B to C needs two frames.
                return;
            }
    }
}

void Animator::late_frame_tick() {
    if (!presenting(engine())) return stop_late_ticks();  // it poses only what a picture shows
    current_.resize(layers.size(), 0);
    AnimationPose wanted;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].states.empty()) continue;
        if (current_[i] >= layers[i].states.size()) current_[i] = 0;
        take_transition(i);
        const AnimationPose& p = layers[i].states[current_[i]].pose;
        wanted.position += p.position;
        wanted.euler += p.euler;
    }
    // Exponential easing: about 95% of the way within blend_seconds, whatever the frame rate.
    const float dt = delta_time();
    // With blend_seconds 0.25 and dt 0.05, t = 1 - exp(-0.6), about 0.45. Zero or less snaps and
    // avoids the division.
    const float t = blend_seconds > 0.0f ? 1.0f - std::exp(-3.0f * dt / blend_seconds) : 1.0f;
    shown_.position = lerp(shown_.position, wanted.position, t);
    shown_.euler = lerp(shown_.euler, wanted.euler, t);
    posed().set_local_position(rest_position_ + shown_.position);
    posed().set_local_rotation(rest_rotation_ * euler_degrees(shown_.euler));
}

const TypeInfo& Animator::type_info() const {
    static const TypeInfo info = describe<Animator>("Animator")
                                     .field("target", &Animator::target)
                                     .field("blendSeconds", &Animator::blend_seconds);
    return info;
}

}  // namespace splitrace::platform
