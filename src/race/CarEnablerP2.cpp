/*
 * Binds the shared per-frame car set-up to player 2's key; the base template does the rest.
 */
#include "race/CarEnablerP2.h"

#include "state/progress_keys.h"

namespace splitrace::race {

CarEnablerP2::CarEnablerP2() : CarEnablerOf(state::keys::SelectedCarP2) {}

const platform::TypeInfo& CarEnablerP2::type_info() const {
    static const platform::TypeInfo info = describe_fields("CarEnablerP2");
    return info;
}

}  // namespace splitrace::race
