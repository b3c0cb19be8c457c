#include "vehicles/CarAIMovement.h"

#include <functional>

#include "platform/math.h"
#include "platform/scene_object.h"
#include "platform/wheel_collider.h"

namespace splitrace::vehicles {

std::vector<platform::SceneObject*> CarAIMovement::collect_waypoints(const platform::SceneObject& path) {
    std::vector<platform::SceneObject*> found;
    if (!path.active_in_hierarchy()) return found;
    const std::function<void(const platform::SceneObject&)> walk = [&](const platform::SceneObject& o) {
        for (const auto& child : o.children()) {
            if (!child->active_self()) continue;
            found.push_back(child.get());
            walk(*child);
        }
    };
    walk(path);
    return found;
}

void CarAIMovement::start() {
    nodes = path ? collect_waypoints(*path) : std::vector<platform::SceneObject*>{};
    currentNode = 0;
}

void CarAIMovement::physics_tick() {
    if (nodes.empty()) return;
    ApplySteer();
    Drive();
    CheckWaypointDistance();
}

void CarAIMovement::ApplySteer() {
    const platform::Vec3 r = object().inverse_transform_point(nodes[static_cast<std::size_t>(currentNode)]->position());
    const float length = glm::length(r);
    if (length <= 0.0f) return;  // on top of the waypoint: keep the last angle
    const float steer = r.x / length * maxSteerAngle;
    if (wheelFL) wheelFL->steer_angle = steer;
    if (wheelFR) wheelFR->steer_angle = steer;
}

void CarAIMovement::Drive() {
    if (wheelFL) currentSpeed = wheelFL->radius * 6.2831855f * wheelFL->rpm() * 60.0f / 100.0f;
    const float torque = currentSpeed < maxSpeed ? maxMotorTorque : 0.0f;
    for (platform::WheelCollider* wheel : {wheelFL, wheelFR, wheelBL, wheelBR})
        if (wheel) wheel->motor_torque = torque;
}

float CarAIMovement::engine_rpm() const { return wheelFL ? wheelFL->rpm() : 0.0f; }

void CarAIMovement::CheckWaypointDistance() {
    const platform::Vec3 target = nodes[static_cast<std::size_t>(currentNode)]->position();
    if (glm::distance(object().position(), target) >= reach_distance) return;
    currentNode = currentNode == static_cast<int>(nodes.size()) - 1 ? 0 : currentNode + 1;
}

const platform::TypeInfo& CarAIMovement::type_info() const {
    static const platform::TypeInfo info = platform::describe<CarAIMovement>("CarAIMovement")
                                               .field("path", &CarAIMovement::path)
                                               .field("maxSteerAngle", &CarAIMovement::maxSteerAngle)
                                               .field("wheelFL", &CarAIMovement::wheelFL)
                                               .field("wheelFR", &CarAIMovement::wheelFR)
                                               .field("wheelBL", &CarAIMovement::wheelBL)
                                               .field("wheelBR", &CarAIMovement::wheelBR)
                                               .field("maxMotorTorque", &CarAIMovement::maxMotorTorque)
                                               .field("currentSpeed", &CarAIMovement::currentSpeed)
                                               .field("maxSpeed", &CarAIMovement::maxSpeed);
    return info;
}

}  // namespace splitrace::vehicles
