// Sets graphics quality level 2 when its scene opens; a GraphicsController in the same scene
// overrides it from its first frame tick.
#pragma once

#include "platform/component.h"

namespace splitrace::menus {

class SetGraphics : public platform::Component {
public:
    static constexpr int level = 2;

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
};

}  // namespace splitrace::menus
