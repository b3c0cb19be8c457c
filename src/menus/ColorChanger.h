// Recolours a car material from the colour buttons: every car drawn with the material changes.
#pragma once

#include <memory>

#include "platform/component.h"
#include "platform/material.h"

namespace splitrace::menus {

class ColorChanger : public platform::Component {
public:
    std::shared_ptr<platform::Material> CarMaterial;

    void RedSelected();
    void BlueSelected();
    void YellowSelected();
    void GreenSelected();
    void BlackSelected();
    void OrangeSelected();
    void WhiteSelected();

    const platform::TypeInfo& type_info() const override;

private:
    void paint(platform::Vec4 colour);
};

}  // namespace splitrace::menus
