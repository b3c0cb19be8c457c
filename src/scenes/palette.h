// The game's shared materials: one of each surface for the whole run, so every object of a kind is
// drawn with the same material (a back end batches by it) and recolouring one recolours them all,
// as the car colour picker expects. Made on first use; safe to ask from a background build.
#pragma once

#include <memory>

#include "platform/material.h"
#include "vehicles/car_catalogue.h"

namespace splitrace::scenes {

enum class Surface {
    Asphalt, Marking, Kerb, Barrier, Grass, Hill, Pavement, Building, Tree, Rock, Stand,
    Gate, FinishGate, Nitro, Sky, CarTrim, Tyre, Ghost,
};

std::shared_ptr<platform::Material> material(Surface surface);
// A car's paint: one material per car name and paint colour, shared by every copy of that car.
std::shared_ptr<platform::Material> paint_material(const CarSpec& car);
// A paint that reads as another car beside `paint`: the opposite hue, bright and strong enough to
// tell apart at a glance, for player 2 when both players drive the same car.
platform::Vec3 second_paint(platform::Vec3 paint);

}  // namespace splitrace::scenes
