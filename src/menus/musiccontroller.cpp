/*
 * Keeps a stored string in step with a sound source and two toggles by polling: the frame tick
 * reads the key and pushes the result out, while DisablMusic only writes the key, so the store is
 * the one link between them.
 */
#include "menus/musiccontroller.h"

#include "platform/audio_source.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "platform/toggle.h"
#include "state/progress_keys.h"

namespace splitrace::menus {

void musiccontroller::start() {
    // Read once and dropped: the frame tick applies the key.
    (void)store().get_string(state::keys::Music, state::values::music_playing);
}

void musiccontroller::frame_tick() {
    const auto apply = [this](bool on) {
        if (source) source->mute = !on;
        if (togP1) togP1->set_is_on(on);
        if (togP2) togP2->set_is_on(on);
    };
    // A missing key counts as playing. A stored value equal to neither constant fails both tests,
    // so the source and the toggles stay as they were that frame.
    if (!store().has_key(state::keys::Music) || store().get_string(state::keys::Music) == state::values::music_playing) apply(true);
    if (store().get_string(state::keys::Music) == state::values::music_muted) apply(false);
}

void musiccontroller::DisablMusic(bool muted) {
    store().set_string(state::keys::Music, muted ? state::values::music_playing : state::values::music_muted);
}

const platform::TypeInfo& musiccontroller::type_info() const {
    using C = musiccontroller;
    static const platform::TypeInfo info = platform::describe<C>("musiccontroller")
                                               .field("source", &C::source)
                                               .field("togP2", &C::togP2)
                                               .field("togP1", &C::togP1)
                                               .operation("DisablMusic", &C::disabl_music_flag);
    return info;
}

}  // namespace splitrace::menus
