// A mesh renderer: makes its object visible by drawing a shared mesh with a shared material at the
// object's world pose (interpolated between physics steps for drawing). Drawn while enabled and
// active in the hierarchy, by every camera that sees it.
#pragma once

#include <memory>

#include "platform/component.h"
#include "platform/material.h"
#include "platform/mesh.h"

namespace splitrace::platform {

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> shape, std::shared_ptr<Material> paint)
        : mesh(std::move(shape)), material(std::move(paint)) {}

    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Material> material;
    bool casts_shadow = true;
    // Drawn round each camera's eye instead of at the object's position, never culled (the sky).
    bool follows_camera = false;

    const TypeInfo& type_info() const override;
};

}  // namespace splitrace::platform
