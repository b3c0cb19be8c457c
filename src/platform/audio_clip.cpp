#include "platform/audio_clip.h"

#include <utility>

namespace splitrace::platform {

AudioClip::AudioClip(std::string name, int sample_rate, std::vector<float> samples)
    : name_(std::move(name)), sample_rate_(sample_rate), count_(samples.size()), samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, int sample_rate, std::size_t count, Generator generate)
    : name_(std::move(name)), sample_rate_(sample_rate), count_(count), generate_(std::move(generate)) {}

const std::vector<float>& AudioClip::samples() const {
    std::call_once(made_, [this] {
        if (!generate_) return;
        samples_.assign(count_, 0.0f);
        generate_(samples_);
        samples_.resize(count_);  // a generator cannot change the length the clip was made with
        generate_ = nullptr;      // its captures go with it
    });
    return samples_;
}

}  // namespace splitrace::platform
