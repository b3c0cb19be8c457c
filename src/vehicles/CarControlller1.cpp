/*
 * Gives the inherited nitro behaviour its own type entry under this class name.
 */
#include "vehicles/CarControlller1.h"

namespace splitrace::vehicles {

const platform::TypeInfo& CarControlller1::type_info() const {
    static const platform::TypeInfo info = describe_fields("CarControlller1");
    return info;
}

}  // namespace splitrace::vehicles
