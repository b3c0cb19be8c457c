#include "platform/graphics_quality.h"

#include <memory>

#include "platform/engine.h"

namespace splitrace::platform {

const std::vector<QualityPreset>& quality_presets() {
    // Sized for phones: the three lowest levels give up shadows (and pixels, and multisampling) to
    // hold the frame rate, two players included; the two highest are where the post-processing
    // layer also runs.
    static const std::vector<QualityPreset> presets = {
        {"Very Low", 0.5f, 0, ShadowQuality::Off, 0, 150.0f},
        {"Low", 0.67f, 0, ShadowQuality::Off, 0, 200.0f},
        {"Medium", 0.8f, 0, ShadowQuality::Off, 0, 300.0f},
        {"High", 1.0f, 2, ShadowQuality::Hard, 2048, 450.0f},
        {"Very High", 1.0f, 4, ShadowQuality::Soft, 2048, 600.0f},
        {"Ultra", 1.0f, 8, ShadowQuality::Soft, 4096, 1000.0f},
    };
    return presets;
}

bool GraphicsQuality::set_level(int level) {
    if (level < 0 || level >= static_cast<int>(quality_presets().size())) return false;
    level_ = level;
    return true;
}

GraphicsQuality& graphics_quality(Engine& engine) {
    if (GraphicsQuality* found = engine.service<GraphicsQuality>()) return *found;
    return engine.add_service(std::make_unique<GraphicsQuality>());
}

}  // namespace splitrace::platform
