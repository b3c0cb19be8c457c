/*
 * Reuses the base class's field table under this class's own name.
 */
#include "cameras/CameraMotor1.h"

namespace splitrace {

const platform::TypeInfo& CameraMotor1::type_info() const {
    static const platform::TypeInfo info = describe_fields("CameraMotor1");
    return info;
}

}  // namespace splitrace
