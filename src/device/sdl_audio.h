// The game's sound through SDL2, all of it synthesized: each car's engine note from its rpm (a
// buzzing saw whose pitch is the firing rate, two pulses a turn), tyre noise from wheel slip,
// one-shots of audio sources (the countdown's beeps), and a music loop for each playing, unmuted
// music source. The main thread hands the mixer what to play once a frame; the device's thread
// mixes it. With no sound device the game goes on silently. Main thread only, but the mixing.
// A recording (SDL's disk driver) has no listener to keep up with, so it keeps the game's clock
// rather than the wall clock's: a buffer is mixed once the game has played past its end. A run
// faster or slower than real time, or held up by a busy machine, then records the same sound.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace splitrace::platform {
class AudioSource;
class Engine;
}  // namespace splitrace::platform

namespace splitrace::device {

class SdlAudio {
public:
    static constexpr int sample_rate = 44100;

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
        const void* source;
        int tune;  // 0 the menu's, 1 a race's
        float gain;
    };
    struct OneShot {
        float pitch;
        float seconds;
        float gain;
        float age = 0.0f;
    };
    struct Mix {
        std::vector<EngineNote> engines;
        std::vector<Music> music;
        float tyres = 0.0f;  // 0 to 1
    };

    SdlAudio() = default;
    static void callback(void* self, unsigned char* stream, int bytes);
    void fill(float* out, int count);

    unsigned device_ = 0;
    bool on_game_clock_ = false;     // a recording: mixed no faster than the game plays
    std::mutex mutex_;
    std::condition_variable played_; // the game has played on, or the device is closing
    Mix next_;                       // under mutex_
    std::vector<OneShot> new_shots_; // under mutex_
    double game_seconds_ = 0.0;      // under mutex_: unscaled seconds the game has played
    bool closing_ = false;           // under mutex_
    std::unordered_map<const platform::AudioSource*, int> shots_heard_;  // main thread
    const void* heard_scene_ = nullptr;  // the scene shots_heard_ is of

    // The mixer's own state, on the device's thread.
    Mix mix_;
    double mixed_seconds_ = 0.0;
    std::vector<OneShot> shots_;
    std::unordered_map<const void*, double> engine_phase_;
    std::unordered_map<const void*, float> engine_gain_;  // smoothed, so notes fade in and out
    std::unordered_map<const void*, float> engine_pitch_;
    double music_time_ = 0.0;
    float tyre_gain_ = 0.0f;
    float noise_state_ = 0.0f;
    unsigned noise_seed_ = 12345u;
};

}  // namespace splitrace::device
