#include "scenes/ambient_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>

namespace splitrace::scenes {

namespace {

constexpr int rate = 22050;  // samples per second: plenty for ambience, half the memory
constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;

// `seconds` of samples from `sample(t)`, with 10 ms fades at both ends so no clip clicks. They are
// made when something first mixes the clip out, not with the scene.
platform::SharedClip make_clip(std::string name, float seconds, auto&& sample) {
    const int n = static_cast<int>(seconds * rate);
    return std::make_shared<platform::AudioClip>(
        std::move(name), rate, static_cast<std::size_t>(n), [n, sample](std::vector<float>& samples) mutable {
            const float fade = 0.01f * rate;
            for (int i = 0; i < n; ++i) {
                const float t = static_cast<float>(i) / rate;
                const float edge = std::min({1.0f, static_cast<float>(i) / fade, static_cast<float>(n - 1 - i) / fade});
                samples[static_cast<std::size_t>(i)] = std::clamp(sample(t) * edge, -1.0f, 1.0f);
            }
        });
}

// Three chirps falling from 4.2 to 2.8 kHz, each a quick swell.
platform::SharedClip birdsong() {
    return make_clip("Birdsong", 0.9f, [](float t) {
        const float local = std::fmod(t, 0.3f), chirp = 0.12f;
        if (local > chirp) return 0.0f;
        const float phase = two_pi * (4200.0f * local - 700.0f * local * local / chirp);
        return 0.35f * std::sin(phase) * std::sin(std::numbers::pi_v<float> * local / chirp);
    });
}

// Noise through a slowly swelling low-pass: a gust.
platform::SharedClip wind() {
    std::uint32_t state = 12345u;
    float low = 0.0f;
    return make_clip("Wind", 2.5f, [state, low](float t) mutable {
        state = state * 1664525u + 1013904223u;  // a fixed sequence: the clip is the same every run
        const float white = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        low += 0.04f * (white - low);
        return 1.2f * low * std::sin(std::numbers::pi_v<float> * t / 2.5f);
    });
}

// Two notes of a distant horn, soft square-ish tones.
platform::SharedClip horn() {
    return make_clip("Horn", 1.2f, [](float t) {
        const float f = t < 0.55f ? 392.0f : 330.0f;
        const float s = std::sin(two_pi * f * t) + 0.3f * std::sin(3.0f * two_pi * f * t);
        // Silent between the notes, faded in and out over 10 ms so the break does not click.
        const float gap = std::clamp((std::abs(t - 0.575f) - 0.025f) / 0.01f, 0.0f, 1.0f);
        return 0.18f * s * gap;
    });
}

// A bell: a few inharmonic partials dying away.
platform::SharedClip bell() {
    return make_clip("Bell", 2.0f, [](float t) {
        const float f = 523.0f;
        const float s = std::sin(two_pi * f * t) + 0.6f * std::sin(two_pi * 2.76f * f * t) * std::exp(-2.0f * t) +
                        0.4f * std::sin(two_pi * 5.4f * f * t) * std::exp(-4.0f * t);
        return 0.3f * s * std::exp(-1.8f * t);
    });
}

}  // namespace

const std::vector<platform::SharedClip>& ambient_clips() {
    static const std::vector<platform::SharedClip> clips = {birdsong(), wind(), horn(), bell()};
    return clips;
}

}  // namespace splitrace::scenes
