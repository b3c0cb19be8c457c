// The game's sound through SDL2: each car's engine note from its rpm (a rasp whose pitch is the
// firing rate, two pulses a turn, voiced where a phone's speaker plays: EngineTone), tyre noise from wheel slip, a music loop for each playing,
// unmuted music source, and every one-shot an audio source plays: the clips made in code (the
// tracks' ambience) mixed out from their samples, the countdown's beeps synthesized by name. A
// one-shot follows its source's volume and mute while it plays, and ends with the source (disabled,
// inactive or its scene closed). The main thread hands the mixer what to play once a frame; the
// device's thread mixes it. With no sound device the game goes on silently. Main thread only, but
// the mixing.
// A recording (SDL's disk driver) has no listener to keep up with, so it keeps the game's clock
// rather than the wall clock's: a buffer is mixed once the game has played past its end, and each
// one-shot starts at the sample of the game time it was played at. A run faster or slower than
// real time, or held up by a busy machine, then records the same sound.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/math.h"

namespace splitrace::platform {
class AudioSource;
class Engine;
class SceneObject;
}  // namespace splitrace::platform

namespace splitrace::device {

// The timbre of one engine note, as a small phone speaker can play it: each firing a short pop (a
// pulse a fixed 0.4 ms wide, so its harmonics reach far above the firing rate at any revs) through
// a resonance that rises from about 550 Hz at idle with the revs, over a quiet buzz at the firing
// rate itself for a speaker that has the bass. The pitch a listener hears is the firing rate,
// carried by the harmonics' spacing, so it still rises with the revs; most of the energy lies
// above 300 Hz, where the speaker plays. Per voice; `next` gives one sample.
class EngineTone {
public:
    static constexpr float pop_seconds = 0.0004f;
    // The resonance's centre at a firing rate of `pitch` Hz.
    static float resonance(float pitch) { return 500.0f + 1.5f * pitch; }
    // `phase` in [0, 1) of the firing cycle, `pitch` Hz, `rate` samples a second.
    float next(double phase, float pitch, float rate);

private:
    void tune(float pitch, float rate);
    float tuned_pitch_ = -1.0f;
    float b0_ = 0.0f, b2_ = 0.0f, a1_ = 0.0f, a2_ = 0.0f;  // band-pass, b1 = 0
    float x1_ = 0.0f, x2_ = 0.0f, y1_ = 0.0f, y2_ = 0.0f;
    float soft_ = 0.0f;  // a gentle roll-off over the resonance, so the rasp is not a hiss
};

class SdlAudio {
public:
    static constexpr int sample_rate = 44100;
    // One-shots heard at once; past that the oldest gives way.
    static constexpr std::size_t max_voices = 32;

    // Opens the default sound device, or gives null and one line saying why.
    static std::unique_ptr<SdlAudio> open(platform::Engine& engine, std::string& why);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Reads the scene's cars and audio sources into what the mixer plays next.
    void update(platform::Engine& engine);

    // The engine note's pitch, Hz, at `rpm`.
    static float engine_pitch(float rpm);

private:
    struct EngineNote {
        const void* car;
        float pitch;  // Hz
        float gain;
    };
    struct Music {
        int tune;  // 0 the menu's, 1 a race's
        float gain;
    };
    // What a source's one-shots play at now: its volume, or 0 while muted.
    struct SourceGain {
        const void* source;
        float gain;
    };
    // A one-shot as the main thread hands it over: a clip's samples (kept alive by the main
    // thread while the mixer may read them), or a tone when there are none.
    struct Shot {
        const void* source = nullptr;
        unsigned scene = 0;                  // the scene it was played in
        const platform::AudioClip* clip = nullptr;
        const float* samples = nullptr;
        std::size_t count = 0;
        double step = 1.0;                   // clip samples a device sample
        float pitch = 0.0f, seconds = 0.0f;  // the tone's, with no samples
        double at = 0.0;                     // unscaled game seconds it was played at
    };
    struct Voice {
        Shot shot;
        double position = 0.0;  // clip samples, or seconds of a tone
        float gain = -1.0f;     // smoothed towards its source's; below 0 before the first sample
        float target = 0.0f;    // its source's gain in this buffer
        bool ending = false;    // its source is gone: it fades out and is dropped
    };
    struct Mix {
        std::vector<EngineNote> engines;
        std::vector<Music> music;
        std::vector<SourceGain> sources;
        float tyres = 0.0f;  // 0 to 1
        unsigned scene = 0;
    };
    struct EngineVoice {
        const void* car;
        double phase = 0.0;
        float gain = 0.0f;  // smoothed, so notes fade in and out
        float pitch = 0.0f;
        float target_gain = 0.0f, target_pitch = 0.0f;
        EngineTone tone;
    };

    // Where the scene is heard from, and its tyres' slip, gathered over its objects.
    struct Hearing {
        platform::Vec3 ear{0.0f};
        bool have_ear = false;
        float slip = 0.0f;  // m/s, summed over the grounded wheels
        int wheels = 0;
    };

    SdlAudio();
    // The main thread's side of update.
    void keep(const platform::SharedClip& clip);
    void hear_sources(platform::SceneObject& object, bool active, double now);
    void hear_drivers(platform::SceneObject& object, Hearing& hearing);
    void hand_over(double now);
    // The device's thread's side: a buffer mixed.
    static void callback(void* self, unsigned char* stream, int bytes);
    void fill(float* out, int count);
    double take_mix(int count);
    void follow_mix();
    void add_engines(float& sample, double dt);
    void add_voices(float& sample, double at, double dt);
    void add_music(float& sample, double dt);
    void take_voices();

    unsigned device_ = 0;
    bool on_game_clock_ = false;     // a recording: mixed no faster than the game plays
    std::mutex mutex_;
    std::condition_variable played_; // the game has played on, or the device is closing
    Mix next_;                       // under mutex_
    std::vector<Shot> new_shots_;    // under mutex_
    std::vector<const platform::AudioClip*> clips_mixed_;  // under mutex_: what the mixer's voices read
    double game_seconds_ = 0.0;      // under mutex_: unscaled seconds the game has played
    bool closing_ = false;           // under mutex_

    // The main thread's.
    Mix building_;
    std::vector<Shot> shots_building_;
    std::vector<platform::SharedClip> clips_kept_;  // every clip the mixer may still read
    std::unordered_map<const platform::AudioSource*, int> shots_heard_;
    const void* heard_scene_ = nullptr;  // the scene shots_heard_ is of
    unsigned scene_serial_ = 0;          // counts scene changes, so a voice knows its scene closed

    // The mixer's own state, on the device's thread; sized up front, so a buffer allocates nothing.
    Mix mix_;
    double mixed_seconds_ = 0.0;
    std::vector<Voice> voices_;
    std::vector<EngineVoice> engines_;
    double music_time_ = 0.0;
    float tyre_gain_ = 0.0f;
    float noise_state_ = 0.0f;
    unsigned noise_seed_ = 12345u;
};

}  // namespace splitrace::device
