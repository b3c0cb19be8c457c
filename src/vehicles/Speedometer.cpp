/*
 * Looks up the rigid body once at start, then on each physics tick turns the length of its
 * velocity into km/h and from that into the label's text.
 */
#include "vehicles/Speedometer.h"

#include <cmath>

#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/text_label.h"

namespace splitrace::vehicles {

std::string Speedometer::format(float kmh) {
    // NaN and infinity show as 0, since converting either to an integer is undefined.
    const double rounded = std::isfinite(kmh) ? std::round(static_cast<double>(kmh)) : 0.0;
    return std::to_string(static_cast<long long>(rounded)) + " KPH";
}

void Speedometer::start() { rb = object().get<platform::RigidBody>(); }

void Speedometer::physics_tick() {
    if (!rb) return;
    // Updated even when no label is set.
    a = glm::length(rb->velocity()) * platform::kmh_per_ms;
    if (txt) txt->text = format(a);
}

const platform::TypeInfo& Speedometer::type_info() const {
    static const platform::TypeInfo info =
        platform::describe<Speedometer>("Speedometer").field("txt", &Speedometer::txt).field("a", &Speedometer::a);
    return info;
}

}  // namespace splitrace::vehicles
