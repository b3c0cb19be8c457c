// A data folder held by one copy of the game at a time. Two copies on one folder would each keep
// their own picture of the store and pay a price twice; the first copy takes the lock and keeps it
// for its whole run, and a second one is refused at start. The lock is the system's: it goes with
// the process that held it, however that process ends, so a killed game never leaves it behind.
// In the browser every tab has its own copy of the folder and the lock always succeeds: there the
// page takes a lock of the browser's for the tab before the game starts, to the same end.
#pragma once

#include <filesystem>
#include <string>

namespace splitrace::platform {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // The file in `dir` whose lock stands for the folder's.
    static std::filesystem::path file_in(const std::filesystem::path& dir);

    struct Taken;
    // Takes the lock of `dir`, which must exist. The answer holds the lock, or says in one line why
    // not: `busy` when another copy holds it.
    static Taken take(const std::filesystem::path& dir);

    bool held() const { return fd_ >= 0; }

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

struct FolderLock::Taken {
    FolderLock lock;
    bool busy = false;
    std::string message;  // empty when the lock is held
};

}  // namespace splitrace::platform
