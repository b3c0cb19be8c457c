// A sound clip as PCM samples: mono, 32-bit float in [-1, 1], at its own sample rate. Clips are made
// in code (no recorded files): given whole, or as a length and a generator that makes the samples
// the first time something reads them, so a clip nobody mixes out (every clip of a headless run)
// costs no memory. The windowed build's audio device mixes them out, the headless one only records
// that they were played. Shared, immutable once made; any thread may read one.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace splitrace::platform {

class AudioClip {
public:
    // Fills `samples`, already sized to the clip's length; called at most once.
    using Generator = std::function<void(std::vector<float>& samples)>;

    AudioClip(std::string name, int sample_rate, std::vector<float> samples);
    AudioClip(std::string name, int sample_rate, std::size_t count, Generator generate);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int sample_rate() const { return sample_rate_; }  // samples per second
    std::size_t size() const { return count_; }       // samples, made or not
    float seconds() const {
        return sample_rate_ > 0 ? static_cast<float>(count_) / static_cast<float>(sample_rate_) : 0.0f;
    }
    // Made on the first call, from whichever thread makes it.
    const std::vector<float>& samples() const;

private:
    std::string name_;
    int sample_rate_ = 22050;
    std::size_t count_ = 0;
    mutable Generator generate_;
    mutable std::once_flag made_;
    mutable std::vector<float> samples_;
};

using SharedClip = std::shared_ptr<const AudioClip>;

}  // namespace splitrace::platform
