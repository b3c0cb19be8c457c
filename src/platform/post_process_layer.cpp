/*
 * Builds the layer's reflection table on the first type_info call and returns that same static
 * table afterwards, exposing both intensities by name.
 */
#include "platform/post_process_layer.h"

namespace splitrace::platform {

const TypeInfo& PostProcessLayer::type_info() const {
    static const TypeInfo info = describe<PostProcessLayer>("PostProcessLayer")
                                     .field("bloomIntensity", &PostProcessLayer::bloom_intensity)
                                     .field("vignetteIntensity", &PostProcessLayer::vignette_intensity);
    return info;
}

}  // namespace splitrace::platform
