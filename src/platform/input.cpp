/*
 * Builds the axis values of a frame: update copies the held values, then lets the sources feed on
 * top of them in the order they were added. Feeding keeps the stronger value, while setting
 * replaces it. Clearing only marks slots absent, so a stored value means nothing unless its slot
 * is present.
 */
#include "platform/input.h"

#include <algorithm>
#include <cmath>

namespace splitrace::platform {

namespace {
// NaN and infinities become 0, not full deflection; the test comes first because clamping does not
// remove NaN.
float sanitized(float value) { return std::clamp(std::isfinite(value) ? value : 0.0f, -1.0f, 1.0f); }
}  // namespace

AxisFrame::Axis* AxisFrame::find(std::string_view axis) {
    for (Axis& a : axes_)
        if (a.name == axis) return &a;
    return nullptr;
}

const AxisFrame::Axis* AxisFrame::find(std::string_view axis) const {
    for (const Axis& a : axes_)
        if (a.name == axis) return &a;
    return nullptr;
}

AxisFrame::Axis& AxisFrame::slot(std::string_view axis) {
    if (Axis* a = find(axis)) return *a;
    return axes_.emplace_back(Axis{std::string(axis)});
}

void AxisFrame::feed(std::string_view axis, float value) {
    value = sanitized(value);
    Axis& a = slot(axis);
    // On equal magnitudes the first feed stays: 0.5 and then -0.5 leaves 0.5.
    if (!a.present || std::abs(value) > std::abs(a.value)) a.value = value;
    a.present = true;
}

void AxisFrame::set(std::string_view axis, float value) {
    Axis& a = slot(axis);
    a.value = sanitized(value);
    a.present = true;
}

void AxisFrame::erase(std::string_view axis) {
    if (Axis* a = find(axis)) a->present = false;
}

float AxisFrame::get(std::string_view axis) const {
    const Axis* a = find(axis);
    return a && a->present ? a->value : 0.0f;
}

void AxisFrame::clear() {
    for (Axis& a : axes_) a.present = false;
}

void AxisFrame::assign(const AxisFrame& other) {
    clear();
    for (const Axis& a : other.axes_)
        if (a.present) set(a.name, a.value);
}

void Input::hold_axis(std::string_view name, float value) {
    held_.set(name, value);
    // Gathers again at once, so the held value can be read before the next frame.
    update();
}

void Input::add_source(AxisSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void Input::remove_source(AxisSource* source) { std::erase(sources_, source); }

void Input::update() {
    current_.assign(held_);
    for (AxisSource* source : sources_) source->feed_axes(current_);
}

}  // namespace splitrace::platform
