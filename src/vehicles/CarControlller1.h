// The nitro of the cars that carry the other class name; the same budget, push and pickups.
#pragma once

#include "vehicles/CarControlller.h"

namespace splitrace::vehicles {

class CarControlller1 : public CarControlller {
public:
    const platform::TypeInfo& type_info() const override;
};

}  // namespace splitrace::vehicles
