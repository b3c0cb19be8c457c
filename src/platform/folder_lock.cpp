#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace splitrace::platform {

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::filesystem::path FolderLock::file_in(const std::filesystem::path& dir) { return dir / "splitrace.lock"; }

FolderLock::Taken FolderLock::take(const std::filesystem::path& dir) {
    const std::filesystem::path file = file_in(dir);
    // The file itself holds nothing; it is never removed, so that every copy locks the same one.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return {FolderLock(), false, "cannot open the lock file " + file.string() + ": " + std::strerror(errno)};
    // flock rather than a POSIX record lock: it belongs to this open file, so SQLite opening and
    // closing the store beside it never drops it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return {FolderLock(), true, "another copy of the game is using the data folder " + dir.string() + "; close it first"};
        return {FolderLock(), false, "cannot lock " + file.string() + ": " + std::strerror(error)};
    }
    return {FolderLock(fd), false, {}};
}

}  // namespace splitrace::platform
