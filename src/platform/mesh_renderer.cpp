/*
 * Builds the renderer's type description once, on the first call, listing its two flags as fields
 * but not its mesh or material.
 */
#include "platform/mesh_renderer.h"

namespace splitrace::platform {

const TypeInfo& MeshRenderer::type_info() const {
    static const TypeInfo info = describe<MeshRenderer>("MeshRenderer")
                                     .field("castsShadow", &MeshRenderer::casts_shadow)
                                     .field("followsCamera", &MeshRenderer::follows_camera);
    return info;
}

}  // namespace splitrace::platform
