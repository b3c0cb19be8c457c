/*
 * Gives the inherited panel switch a type description of its own; the behaviour all comes from
 * OpenOptions.
 */
#include "race/OpenOptionsP2.h"

namespace splitrace::race {

const platform::TypeInfo& OpenOptionsP2::type_info() const {
    // The panels are declared in the base, so these member pointers have the base class's type;
    // the field type is therefore spelled out.
    static const platform::TypeInfo info = platform::describe<OpenOptionsP2>("OpenOptionsP2")
                                               .field<platform::SceneObject*>("OptionsPanel", &OpenOptionsP2::OptionsPanel)
                                               .field<platform::SceneObject*>("PausePanel", &OpenOptionsP2::PausePanel)
                                               .operation("OpenOptionsPanel", &OpenOptionsP2::OpenOptionsPanel)
                                               .operation("BackToPauseMenu", &OpenOptionsP2::BackToPauseMenu);
    return info;
}

}  // namespace splitrace::race
