// The platform log: plain one-line messages, no level or prefix, echoed to standard error. It keeps
// only a bounded tail in memory (for tests), so a component that logs every frame cannot grow it.
// Owned by the engine for the whole run. Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace splitrace::platform {

class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    explicit Log(std::size_t tail_capacity = 512) : tail_capacity_(tail_capacity) {}

    // Line breaks and other control characters in `message` become spaces: one message, one line.
    void write(std::string_view message);

    // Lines echo to standard error unless turned off (quiet benchmarks).
    void set_echo(bool echo) { echo_ = echo; }

    const std::deque<std::string>& tail() const { return tail_; }
    std::size_t tail_capacity() const { return tail_capacity_; }
    // Every line ever written, including those that fell out of the tail.
    std::size_t lines_written() const { return lines_written_; }
    // True when `line` is one of the lines still held in the tail.
    bool contains(std::string_view line) const;

    // A sink sees every line as it is written; the id removes it again.
    int add_sink(Sink sink);
    void remove_sink(int id);

private:
    std::size_t tail_capacity_;
    std::deque<std::string> tail_;
    std::size_t lines_written_ = 0;
    bool echo_ = true;
    int next_sink_id_ = 1;
    std::vector<std::pair<int, Sink>> sinks_;
};

// `text` with every line break and other control character turned into a space, so a message that
// quotes a file's content stays one line of the log.
std::string one_line(std::string_view text);

}  // namespace splitrace::platform
