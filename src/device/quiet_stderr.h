// Standard error silenced for a scope: device libraries (ALSA, Wayland probing) print their own
// complaints while SDL looks for a display or a sound card, and the game reports the one line that
// matters itself.
#pragma once

namespace splitrace::device {

class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace splitrace::device
