/*
 * Binds the shared car set-up to the same key CarEnabler uses, so both read one stored choice.
 */
#include "race/CarEnablerSinglePlayer.h"

#include "state/progress_keys.h"

namespace splitrace::race {

CarEnablerSinglePlayer::CarEnablerSinglePlayer() : CarEnablerOf(state::keys::SelectedCar) {}

const platform::TypeInfo& CarEnablerSinglePlayer::type_info() const {
    static const platform::TypeInfo info = describe_fields("CarEnablerSinglePlayer");
    return info;
}

}  // namespace splitrace::race
