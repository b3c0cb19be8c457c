// A material: the surface description shared by every object drawn with it. Objects hold it by
// shared pointer, so changing its main colour recolours all of them at once. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/math.h"

namespace splitrace::platform {

class Material {
public:
    explicit Material(std::string name, Vec4 main_color = Vec4(1.0f)) : name_(std::move(name)), main_color_(main_color) {}

    const std::string& name() const { return name_; }
    // Red, green, blue, alpha, each in [0, 1]; multiplies each vertex's colour.
    Vec4 main_color() const { return main_color_; }
    void set_main_color(Vec4 color) { main_color_ = color; }

    // Lit by the scene's light, or shown in its own colours (the sky, painted markings at night).
    bool lit = true;
    // Drawn behind everything else, without depth test or depth writes (the sky).
    bool background = false;
    // How shiny, 0 (chalk) to 1 (chrome): the back end's specular share.
    float shininess = 0.2f;

private:
    std::string name_;
    Vec4 main_color_;
};

inline std::shared_ptr<Material> make_material(std::string name, Vec4 main_color = Vec4(1.0f)) {
    return std::make_shared<Material>(std::move(name), main_color);
}

}  // namespace splitrace::platform
