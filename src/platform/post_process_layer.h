// The camera's full-screen effects (colour grading, bloom, vignette). Enabling and disabling the
// component switches them on and off; the windowed renderer runs them for an enabled layer on an
// active camera object, headless nothing is drawn. The graphics setting decides it per level.
#pragma once

#include "platform/component.h"

namespace splitrace::platform {

class PostProcessLayer : public Component {
public:
    float bloom_intensity = 0.6f;    // 0 (none) to about 2
    float vignette_intensity = 0.3f;  // 0 (none) to 1 (black corners)

    const TypeInfo& type_info() const override;
};

}  // namespace splitrace::platform
