// How a car looks: a body shape for each car class (light hatch, heavy four-by-four, grippy sports
// car, drifty coupe) painted in the car's colour, with glass, lights and bumpers, and one wheel with
// spokes, so a spinning and steering wheel shows it. Meshes are made once and shared by every car.
#pragma once

#include <memory>
#include <string_view>

#include "platform/mesh.h"
#include "platform/scene_object.h"
#include "vehicles/car_catalogue.h"

namespace splitrace::scenes {

// The painted shell and the trim of a class, in the axes of the car's "Body" object (which sits at
// the chassis centre). An unknown class gets the light one.
std::shared_ptr<const platform::Mesh> car_shell_mesh(std::string_view car_class);
std::shared_ptr<const platform::Mesh> car_trim_mesh(std::string_view car_class);
// A wheel of `radius` metres round its own centre, axle along x.
std::shared_ptr<const platform::Mesh> wheel_mesh();

// Gives the car's "Body" object its shell (in the car's paint) and trim, and each wheel model its
// wheel.
void dress_body(platform::SceneObject& body, const CarSpec& spec);
void dress_wheel(platform::SceneObject& wheel_model);

}  // namespace splitrace::scenes
