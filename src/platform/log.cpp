/*
 * Flattens each message to one line, then passes that same line to standard error, the bounded
 * tail and the sinks, in that order.
 */
#include "platform/log.h"

#include <algorithm>
#include <cstdio>

namespace splitrace::platform {

void Log::write(std::string_view message) {
    // A message that quotes a file, a command line or an ad network stays one line of the log,
    // whoever wrote it.
    std::string flattened;
    std::string_view line = message;
    if (std::any_of(message.begin(), message.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
        flattened = one_line(message);
        // The view points into flattened, which is declared outside this block to outlive the uses
        // below.
        line = flattened;
    }
    if (echo_) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    ++lines_written_;
    if (tail_capacity_ > 0) {
        // Dropping the oldest line first keeps the tail within its capacity.
        if (tail_.size() == tail_capacity_) tail_.pop_front();
        tail_.emplace_back(line);
    }
    // The view is good only during the call, and a sink must not add or remove sinks while this
    // loop runs.
    for (auto& [id, sink] : sinks_) sink(line);
}

bool Log::contains(std::string_view line) const {
    return std::find(tail_.begin(), tail_.end(), line) != tail_.end();
}

int Log::add_sink(Sink sink) {
    sinks_.emplace_back(next_sink_id_, std::move(sink));
    return next_sink_id_++;
}

void Log::remove_sink(int id) {
    std::erase_if(sinks_, [id](const auto& entry) { return entry.first == id; });
}

std::string one_line(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    return line;
}

}  // namespace splitrace::platform
