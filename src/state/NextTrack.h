// A button's way to open a scene by name at once: no overlay, no progress bar, no change of the
// time scale.
#pragma once

#include <string>

#include "platform/component.h"

namespace splitrace::state {

class NextTrack : public platform::Component {
public:
    void LoadScene(std::string SceneName);

    const platform::TypeInfo& type_info() const override;
};

}  // namespace splitrace::state
