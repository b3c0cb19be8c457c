// The tracks' ambient sounds, made in code: four short clips (birdsong, a gust of wind, a far-off
// horn, a church bell) that ZididozSoundController rings at random. Made once and shared by every
// race scene for the run. Making them takes the better part of a millisecond, so a race build
// starts it on a worker thread as it begins and takes the clips a few stages later.
#pragma once

#include <vector>

#include "platform/audio_clip.h"

namespace splitrace::scenes {

// Starts making the clips on a worker thread, unless they are made or being made already.
void start_ambient_clips();
// The clips, made here if no worker is at it. Main thread.
const std::vector<platform::SharedClip>& ambient_clips();

}  // namespace splitrace::scenes
