#include "platform/worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace splitrace::platform {

namespace {

// Three: a scene build hands out at most that many pieces at once (the ground, the road, the drawn
// meshes), and more would only sleep.
constexpr int worker_count = 3;

class Workers {
public:
    // Starts what threads it can; none at all leaves every job to whoever asks for it.
    Workers() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        return;  // a single-threaded page: every job is done by whoever asks for it
#endif
        for (int i = 0; i < worker_count; ++i) {
            try {
                std::thread([this] { serve(); }).detach();
                ++threads_;
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    bool hand(std::function<void()> task) {
        if (threads_ == 0) return false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        ready_.notify_one();
        return true;
    }

private:
    [[noreturn]] void serve() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
    int threads_ = 0;
};

Workers& workers() {
    // Never destroyed: its threads sleep on it until the process ends, and a job made during
    // another object's destruction at exit can still be handed out.
    static Workers* const all = new Workers;
    return *all;
}

}  // namespace

void start_workers() { workers(); }

bool hand_to_worker(std::function<void()> task) {
    try {
        return workers().hand(std::move(task));
    } catch (const std::bad_alloc&) {  // no room to queue it: whoever asks does the work
        return false;
    }
}

}  // namespace splitrace::platform
