/*
 * Gives a sketch its type description, which names only `aspect`.
 */
#include "platform/sketch.h"

namespace splitrace::platform {

const TypeInfo& Sketch::type_info() const {
    // Built once, at the first call.
    static const TypeInfo info = describe<Sketch>("Sketch").field("aspect", &Sketch::aspect);
    return info;
}

}  // namespace splitrace::platform
