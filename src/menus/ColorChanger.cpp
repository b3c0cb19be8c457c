/*
 * Gives each colour button a handler that passes a fixed colour to one shared paint step, which
 * writes it to the assigned material.
 */
#include "menus/ColorChanger.h"

namespace splitrace::menus {

// Channels are red, green, blue and alpha, from 0 to 1; the handlers all pass alpha 1. With no
// material assigned, a press does nothing.
void ColorChanger::paint(platform::Vec4 colour) {
    if (CarMaterial) CarMaterial->set_main_color(colour);
}

void ColorChanger::RedSelected() { paint({1.0f, 0.0f, 0.0f, 1.0f}); }
void ColorChanger::BlueSelected() { paint({0.0f, 0.0f, 1.0f, 1.0f}); }
// (255, 235, 4) of 255: the engine's own yellow, a touch warmer than pure.
void ColorChanger::YellowSelected() { paint({1.0f, 0.92156863f, 0.015686275f, 1.0f}); }
void ColorChanger::GreenSelected() { paint({0.0f, 1.0f, 0.0f, 1.0f}); }
void ColorChanger::BlackSelected() { paint({0.0f, 0.0f, 0.0f, 1.0f}); }
// Green at 0.41 is about 105 of 255 (0.41 x 255 = 104.55), between red's 0 and yellow's 235.
void ColorChanger::OrangeSelected() { paint({1.0f, 0.41f, 0.0f, 1.0f}); }
void ColorChanger::WhiteSelected() { paint({1.0f, 1.0f, 1.0f, 1.0f}); }

const platform::TypeInfo& ColorChanger::type_info() const {
    using C = ColorChanger;
    // Built once, on the first call; the returned reference stays valid afterwards.
    static const platform::TypeInfo info = platform::describe<C>("ColorChanger")
                                               .operation("RedSelected", &C::RedSelected)
                                               .operation("BlueSelected", &C::BlueSelected)
                                               .operation("YellowSelected", &C::YellowSelected)
                                               .operation("GreenSelected", &C::GreenSelected)
                                               .operation("BlackSelected", &C::BlackSelected)
                                               .operation("OrangeSelected", &C::OrangeSelected)
                                               .operation("WhiteSelected", &C::WhiteSelected);
    return info;
}

}  // namespace splitrace::menus
