// A ghost lap: a car's pose along one lap, sampled every few physics steps, and the text it is
// kept in. Kept compactly: positions quantized to 16 bits per axis over the lap's own bounding box
// (about a centimetre on our tracks), rotations to three 10-bit components, ten bytes a sample,
// behind a header and ahead of a checksum, in base64 so the settings store holds it as text. A
// lap long enough to need more samples than `max_samples` is thinned to every other one as it is
// recorded, so a ghost never passes `max_text_size`. Plain data; no engine objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace splitrace::race {

struct GhostPose {
    platform::Vec3 position{0.0f};
    platform::Quat rotation = platform::identity_rotation();
};

class GhostLap {
public:
    static constexpr std::size_t max_samples = 1024;  // about 20 s at the physics rate, then thinned
    static constexpr std::size_t max_text_size = 64 * 1024;  // bytes of the stored text, the cap
    static constexpr std::uint8_t version = 1;

    int car = 0;           // the catalogue index of the car that drove it
    int lap_steps = 0;     // physics steps of the lap
    int sample_steps = 1;  // physics steps between samples; the last sample is the lap's end
    // Sample i stands at step min(i * sample_steps, lap_steps) into the lap.
    std::vector<GhostPose> samples;

    // Before recording: room for every sample, so that recording a lap never grows the list.
    void reserve() { samples.reserve(max_samples + 1); }
    void clear();
    // Records the pose `step` physics steps into the lap: kept when it falls on the sample grid.
    // Thins the samples to every other one when the list is full.
    void record(int step, const GhostPose& pose);
    // Ends the lap at `steps` with the car's pose then.
    void finish(int steps, const GhostPose& pose);
    bool empty() const { return samples.size() < 2 || lap_steps <= 0; }

    // The pose `step` physics steps into the lap, between the samples about it; held at the ends.
    GhostPose at_step(float step) const;

    // The stored text, marked with `track` (its key) so that a ghost of another track or mode is refused.
    std::string encode(std::string_view track) const;
    // The ghost in `text`, or none with the reason in `why` (one line): not a ghost of ours, of
    // another track, cut short or damaged.
    static std::optional<GhostLap> decode(std::string_view text, std::string_view track, std::string* why = nullptr);
};

}  // namespace splitrace::race
