#include "scenes/ambient_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>

#include "platform/worker.h"

namespace splitrace::scenes {

namespace {

constexpr int rate = 22050;  // samples per second: plenty for ambience, half the memory
constexpr double two_pi = 2.0 * std::numbers::pi;

// sin(2 pi f t + phase) at t = 0, 1 / rate, 2 / rate, ... by turning a unit vector a fixed angle each
// sample: a race's first open makes these clips, and a sine call per sample was most of its time.
// Kept in double, the vector stays on the unit circle to within a float's rounding over minutes.
class Sine {
public:
    explicit Sine(double hz, double phase = 0.0)
        : step_cos_(std::cos(two_pi * hz / rate)), step_sin_(std::sin(two_pi * hz / rate)),
          cos_(std::cos(phase)), sin_(std::sin(phase)) {}

    float next() {
        const double value = sin_;
        const double c = cos_ * step_cos_ - sin_ * step_sin_;
        sin_ = sin_ * step_cos_ + cos_ * step_sin_;
        cos_ = c;
        return static_cast<float>(value);
    }

private:
    double step_cos_, step_sin_;
    double cos_, sin_;
};

// exp(-k t) at the same instants, one multiplication a sample.
class Decay {
public:
    explicit Decay(double per_second) : step_(std::exp(-per_second / rate)) {}
    float next() {
        const double value = now_;
        now_ *= step_;
        return static_cast<float>(value);
    }

private:
    double step_;
    double now_ = 1.0;
};

// Fills `seconds` of samples from `sample(i, t)`, called once per sample in order (i the sample's
// number, t its time), with 10 ms fades at both ends so no clip clicks.
platform::SharedClip make_clip(std::string name, float seconds, auto&& sample) {
    auto clip = std::make_shared<platform::AudioClip>();
    clip->name = std::move(name);
    clip->sample_rate = rate;
    const int n = static_cast<int>(seconds * rate);
    const float fade = 0.01f * rate;
    clip->samples.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / rate;
        const bool fading = static_cast<float>(i) < fade || static_cast<float>(n - 1 - i) < fade;
        const float edge = fading ? std::min(static_cast<float>(i) / fade, static_cast<float>(n - 1 - i) / fade) : 1.0f;
        clip->samples[static_cast<std::size_t>(i)] = std::clamp(sample(i, t) * edge, -1.0f, 1.0f);
    }
    return clip;
}

// Three chirps falling from 4.2 to 2.8 kHz, each a quick swell: the pitch falls evenly, so the
// phase grows by a turn that itself turns back a fixed step each sample.
platform::SharedClip birdsong() {
    constexpr int period = 6615;      // samples: 0.3 s from chirp to chirp
    constexpr int chirp = 2646;       // samples: 0.12 s of each sounds
    constexpr double start_hz = 4200.0, fall_hz = 1400.0;  // over the chirp's length
    // Phase n samples in: a n + b n^2, so from n to n + 1 it grows by a + b (2 n + 1).
    const double a = two_pi * start_hz / rate, b = -two_pi * fall_hz / (2.0 * chirp * rate);
    const double first_cos = std::cos(a + b), first_sin = std::sin(a + b);  // the turn from sample 0 to 1
    const double back_cos = std::cos(2.0 * b), back_sin = std::sin(2.0 * b);  // how the turn turns
    const Sine swell_start(rate / (2.0 * chirp));  // up and down once over the chirp
    double re = 0.0, im = 0.0, turn_re = 0.0, turn_im = 0.0;
    Sine swell = swell_start;
    return make_clip("Birdsong", 0.9f, [=](int i, float) mutable {
        const int local = i % period;
        if (local > chirp) return 0.0f;
        if (local == 0) re = 1.0, im = 0.0, turn_re = first_cos, turn_im = first_sin, swell = swell_start;
        const float value = 0.35f * static_cast<float>(im) * swell.next();
        const double next_re = re * turn_re - im * turn_im;
        im = re * turn_im + im * turn_re, re = next_re;
        const double next_turn_re = turn_re * back_cos - turn_im * back_sin;
        turn_im = turn_re * back_sin + turn_im * back_cos, turn_re = next_turn_re;
        return value;
    });
}

// Noise through a slowly swelling low-pass: a gust.
platform::SharedClip wind() {
    constexpr float length = 2.5f;
    std::uint32_t state = 12345u;
    float low = 0.0f;
    Sine swell(0.5 / length);
    return make_clip("Wind", length, [state, low, swell](int, float) mutable {
        state = state * 1664525u + 1013904223u;  // a fixed sequence: the clip is the same every run
        const float white = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        low += 0.04f * (white - low);
        return 1.2f * low * swell.next();
    });
}

// Two notes of a distant horn, soft square-ish tones.
platform::SharedClip horn() {
    constexpr double first = 392.0, second = 330.0;
    constexpr float change = 0.55f;  // seconds: the second note
    // Each note's tone and its third harmonic, the second note in phase with a clock started at 0.
    const double second_from = std::ceil(change * rate) / rate;  // its first sample's time
    Sine low(first), high(3.0 * first);
    Sine low2(second, two_pi * second * second_from), high2(3.0 * second, two_pi * 3.0 * second * second_from);
    return make_clip("Horn", 1.2f, [low, high, low2, high2](int, float t) mutable {
        const float s = t < change ? low.next() + 0.3f * high.next() : low2.next() + 0.3f * high2.next();
        const float gap = std::abs(t - 0.575f) < 0.025f ? 0.0f : 1.0f;
        return 0.18f * s * gap;
    });
}

// A bell: a few inharmonic partials dying away.
platform::SharedClip bell() {
    constexpr double f = 523.0;
    Sine p1(f), p2(2.76 * f), p3(5.4 * f);
    Decay d2(2.0), whole(1.8);
    return make_clip("Bell", 2.0f, [p1, p2, p3, d2, whole](int, float) mutable {
        const float fast = d2.next();  // exp(-2 t); its square dies twice as fast
        const float s = p1.next() + 0.6f * p2.next() * fast + 0.4f * p3.next() * (fast * fast);
        return 0.3f * s * whole.next();
    });
}

std::vector<platform::SharedClip> make_clips() { return {birdsong(), wind(), horn(), bell()}; }

// Made once for the run, by a worker when the first race build starts it early enough.
platform::Job<std::vector<platform::SharedClip>>& clips() {
    static platform::Job<std::vector<platform::SharedClip>> made(make_clips);
    return made;
}

}  // namespace

void start_ambient_clips() { clips(); }

const std::vector<platform::SharedClip>& ambient_clips() { return clips().get(); }

}  // namespace splitrace::scenes
