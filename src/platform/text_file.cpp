/*
 * Opens the path once, then checks and reads through that one descriptor, so the file checked is
 * the file read even if the path is replaced meanwhile. The size is tested before reading and
 * again after each chunk. A failure midway drops the bytes gathered and returns only a fault.
 */
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace splitrace::platform {

namespace {

constexpr std::uintmax_t default_max_bytes = 1 << 20;

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is something other";
}

std::string too_big(std::uintmax_t size, std::uintmax_t max_bytes) {
    return "holds " + std::to_string(size) + " bytes, more than the " + std::to_string(max_bytes) + " it may hold";
}

}  // namespace

ReadText read_text_file(const std::filesystem::path& file, std::uintmax_t max_bytes) {
    // Not blocking: opening a named pipe would otherwise wait for a writer that never comes.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {std::nullopt, "cannot be read"};
    // Declared after the open succeeded, so it never closes -1; it covers each return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return {std::nullopt, "cannot be read"};
    if (!S_ISREG(info.st_mode)) return {std::nullopt, std::string(kind_of(info.st_mode)) + ", not a regular file"};
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    // Exactly max_bytes passes: with 1048576, the first size refused is 1048577.
    if (size > max_bytes) return {std::nullopt, too_big(size, max_bytes)};
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    char buffer[16384];
    // The size above only reserves memory; end of file ends the loop, so a file that shrank just
    // gives fewer bytes.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {std::nullopt, "cannot be read"};
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // A file that grows while it is read is held to the same bound.
        if (text.size() > max_bytes) return {std::nullopt, too_big(text.size(), max_bytes)};
    }
    return {std::move(text), {}};
}

// Drops the fault: callers cannot tell missing from too big, but an empty file still gives an
// empty string, not nullopt.
std::optional<std::string> read_text_file(const std::filesystem::path& file) {
    return read_text_file(file, default_max_bytes).text;
}

}  // namespace splitrace::platform
