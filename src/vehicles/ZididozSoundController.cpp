/*
 * Plays a random clip whenever game time passes timeNextRing, then draws the next due time.
 */
#include "vehicles/ZididozSoundController.h"

#include "platform/audio_source.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/scene_object.h"

namespace splitrace::vehicles {

void ZididozSoundController::start() { timeNextRing = static_cast<float>(clock().time()); }

void ZididozSoundController::frame_tick() {
    const float now = static_cast<float>(clock().time());
    // Strictly later, so nothing plays while the clock still reads the time start() stored.
    if (!(timeNextRing < now)) return;
    const int k = random().range(0, clip_choices);
    auto* source = object().get<platform::AudioSource>();
    if (source && k < static_cast<int>(ZididozSounds.size())) source->play_one_shot(ZididozSounds[static_cast<std::size_t>(k)]);
    // Counted from now, not from the missed due time, so a long frame causes no burst. It is
    // redrawn even when no clip could be played.
    timeNextRing = now + random().range(min_interval, max_interval);
}

const platform::TypeInfo& ZididozSoundController::type_info() const {
    static const platform::TypeInfo info =
        platform::describe<ZididozSoundController>("ZididozSoundController").field("timeNextRing", &ZididozSoundController::timeNextRing);
    return info;
}

}  // namespace splitrace::vehicles
