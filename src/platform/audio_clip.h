// A sound clip as PCM samples: mono, 32-bit float in [-1, 1], at its own sample rate. Clips are made
// in code (no recorded files); the windowed build's audio device mixes them out, the headless one
// only records that they were played. Shared, immutable once made; any thread may read one.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace splitrace::platform {

struct AudioClip {
    std::string name;
    int sample_rate = 22050;  // samples per second
    std::vector<float> samples;

    float seconds() const {
        return sample_rate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sample_rate) : 0.0f;
    }
};

using SharedClip = std::shared_ptr<const AudioClip>;

}  // namespace splitrace::platform
