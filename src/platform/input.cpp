#include "platform/input.h"

#include <algorithm>
#include <cmath>

namespace splitrace::platform {

void AxisFrame::feed(std::string_view axis, float value) {
    value = std::clamp(std::isfinite(value) ? value : 0.0f, -1.0f, 1.0f);
    auto it = values_.find(axis);
    if (it == values_.end()) {
        values_.emplace(std::string(axis), value);
    } else if (std::abs(value) > std::abs(it->second)) {
        it->second = value;
    }
}

void AxisFrame::set(std::string_view axis, float value) {
    values_[std::string(axis)] = std::clamp(std::isfinite(value) ? value : 0.0f, -1.0f, 1.0f);
}

void AxisFrame::erase(std::string_view axis) {
    if (auto it = values_.find(axis); it != values_.end()) values_.erase(it);
}

float AxisFrame::get(std::string_view axis) const {
    auto it = values_.find(axis);
    return it == values_.end() ? 0.0f : it->second;
}

void Input::hold_axis(std::string_view name, float value) {
    held_.set(name, value);
    update();
}

void Input::release_axis(std::string_view name) {
    held_.erase(name);
    update();
}

void Input::add_source(AxisSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void Input::remove_source(AxisSource* source) { std::erase(sources_, source); }

void Input::update() {
    current_ = held_;
    for (AxisSource* source : sources_) source->feed_axes(current_);
}

}  // namespace splitrace::platform
