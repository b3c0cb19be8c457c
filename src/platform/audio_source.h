// An audio source: plays one clip, paused, stopped or muted. The windowed build mixes it out;
// headless nothing is heard but the state is kept (playing, paused, position, one-shots), so tests
// and scripts can read what a player would hear. Audio runs on real time: a frozen game (time
// scale 0) does not stop the music.
#pragma once

#include <string>

#include "platform/audio_clip.h"
#include "platform/component.h"

namespace splitrace::platform {

class AudioSource : public Component {
public:
    std::string clip;             // the clip's name; sounds are generated in code from it
    float clip_seconds = 0.0f;    // the clip's length, s; 0 for an endless one (generated music)
    bool loop = true;
    bool mute = false;            // a muted source goes on playing silently
    bool play_on_awake = false;
    float volume = 1.0f;          // 0 to 1

    // Starts the clip, or carries on from where it was paused: a pause then a play in the same
    // frame sounds continuous. A play while playing changes nothing.
    void play();
    void pause();
    // Stops and rewinds to the start of the clip.
    void stop();
    // Plays `one_shot_clip` once over whatever the source plays; one-shots may overlap.
    void play_one_shot(std::string one_shot_clip);
    // The same with a clip made in code: its samples are what the audio device mixes out.
    void play_one_shot(SharedClip one_shot_clip);

    bool is_playing() const { return playing_; }
    bool is_paused() const { return paused_; }
    // Seconds into the clip.
    float time() const { return position_; }
    int one_shots_played() const { return one_shots_; }
    const std::string& last_one_shot() const { return last_one_shot_; }
    // The samples of the last one-shot, when it was given as a clip; null otherwise.
    const SharedClip& last_one_shot_clip() const { return last_one_shot_clip_; }
    // Playing and not muted: what a player hears.
    bool is_audible() const { return playing_ && !mute && volume > 0.0f; }

    const TypeInfo& type_info() const override;

protected:
    void on_enable() override;
    void on_disable() override;
    void frame_tick() override;

private:
    bool playing_ = false;
    bool paused_ = false;
    float position_ = 0.0f;
    int one_shots_ = 0;
    std::string last_one_shot_;
    SharedClip last_one_shot_clip_;
};

}  // namespace splitrace::platform
