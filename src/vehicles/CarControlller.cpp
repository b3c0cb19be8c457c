#include "vehicles/CarControlller.h"

#include <charconv>

#include "platform/collider.h"
#include "platform/log.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"

namespace splitrace::vehicles {

namespace {
// Taking 0.02 s off 5 in 32-bit floats 250 times leaves about 4e-6, not 0; a remainder that small
// is rounding, not budget, and must not buy a 251st step of boost.
constexpr float spent = 1e-4f;
}  // namespace

void CarControlller::start() {
    rb = object().get<platform::RigidBody>();
    isNitro = false;
}

void CarControlller::NitroPressed() {
    if (NitroButton) NitroButton->set_active(false);
    isNitro = true;
}

void CarControlller::NitroReleased() { isNitro = false; }

void CarControlller::physics_tick() {
    if (!isNitro) return;
    // Along the car's own forward axis, in its frame, so the push follows the car's heading.
    if (rb) rb->add_relative_force(platform::Vec3(0.0f, 0.0f, 1.0f) * NitroSpeed * 10.0f);
    NitroValue -= delta_time();
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, NitroValue);
    log().write(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
    if (NitroValue <= spent) isNitro = false;
}

void CarControlller::trigger_enter(platform::Collider& other) {
    if (other.object().tag() != "Nitro") return;
    if (NitroButton) NitroButton->set_active(true);
    NitroValue = full_budget;
}

platform::TypeInfo CarControlller::describe_fields(std::string name) {
    return platform::describe<CarControlller>(std::move(name))
        .field("isNitro", &CarControlller::isNitro)
        .field("NitroValue", &CarControlller::NitroValue)
        .field("NitroSpeed", &CarControlller::NitroSpeed)
        .field("NitroButton", &CarControlller::NitroButton)
        .operation("NitroPressed", &CarControlller::NitroPressed)
        .operation("NitroReleased", &CarControlller::NitroReleased);
}

const platform::TypeInfo& CarControlller::type_info() const {
    static const platform::TypeInfo info = describe_fields("CarControlller");
    return info;
}

}  // namespace splitrace::vehicles
