// The tracks' ambient sounds, made in code: four short clips (birdsong, a gust of wind, a far-off
// horn, a church bell) that ZididozSoundController rings at random. Made once, on first use, and
// shared by every race scene for the run. Main thread only.
#pragma once

#include <vector>

#include "platform/audio_clip.h"

namespace splitrace::scenes {

const std::vector<platform::SharedClip>& ambient_clips();

}  // namespace splitrace::scenes
