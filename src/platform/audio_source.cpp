/*
 * Keeps the playback state of one clip as two flags and a position, which play, pause and stop
 * change and frame_tick advances by unscaled time. Enabling can start playback; disabling goes
 * through stop, so a paused position is lost too. One-shots leave that state alone and are just
 * counted, with the last one remembered.
 */
#include "platform/audio_source.h"

#include <cmath>

#include "platform/clock.h"

namespace splitrace::platform {

void AudioSource::play() {
    if (playing_) return;
    // Must read paused_ before it is cleared below: a source paused at 1.5 s resumes there, a
    // stopped one starts at 0.
    if (!paused_) position_ = 0.0f;
    playing_ = true;
    paused_ = false;
}

void AudioSource::pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::stop() {
    playing_ = paused_ = false;
    position_ = 0.0f;
}

void AudioSource::play_one_shot(std::string one_shot_clip) {
    ++one_shots_;
    last_one_shot_ = std::move(one_shot_clip);
    // Drops an earlier clip's samples, which would not belong to the new name.
    last_one_shot_clip_.reset();
}

void AudioSource::play_one_shot(SharedClip one_shot_clip) {
    if (!one_shot_clip) return;
    ++one_shots_;
    // The name is taken before the move empties the pointer.
    last_one_shot_ = one_shot_clip->name();
    last_one_shot_clip_ = std::move(one_shot_clip);
}

void AudioSource::on_enable() {
    if (play_on_awake) play();
}

void AudioSource::on_disable() { stop(); }

void AudioSource::frame_tick() {
    if (!playing_) return;
    position_ += clock().unscaled_delta_time();
    if (clip_seconds <= 0.0f || position_ < clip_seconds) return;
    if (loop) {
        // Keeps the overshoot: a 2 s clip at 2.05 s goes on from 0.05 s.
        position_ = std::fmod(position_, clip_seconds);
    } else {
        stop();
    }
}

const TypeInfo& AudioSource::type_info() const {
    static const TypeInfo info = describe<AudioSource>("AudioSource")
                                     .field("clip", &AudioSource::clip)
                                     .field("clipSeconds", &AudioSource::clip_seconds)
                                     .field("loop", &AudioSource::loop)
                                     .field("mute", &AudioSource::mute)
                                     .field("playOnAwake", &AudioSource::play_on_awake)
                                     .field("volume", &AudioSource::volume)
                                     .field("isPlaying", &AudioSource::playing_)
                                     .operation("Play", &AudioSource::play)
                                     .operation("Pause", &AudioSource::pause)
                                     .operation("Stop", &AudioSource::stop);
    return info;
}

}  // namespace splitrace::platform
