// Work handed to a worker thread, for a load that can go on meanwhile (a scene build making its
// shapes and heights); the workers are a few threads kept for the whole process. Whoever needs the
// result first takes it with get(): if no worker has begun the work by then (they are all busy, a
// busy machine schedules them late, or no thread could be had), the caller does it itself rather
// than wait, so handing work out never makes a load slower than doing it in place; if a worker is
// at it, the caller waits for it. get() passes on what the work threw. Destroying a job waits for a
// worker that is at its work, and lets go of one that has not begun (it leaves the work untouched
// when it comes to it): whatever the work reads must outlive the job. Its get() is for one thread
// at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace splitrace::platform {

// Starts the process's worker threads, if they are not running yet: once, early (the engine does
// it), so that no load pays for starting a thread. A thread just started can wait a good part of a
// millisecond for the scheduler to give it a core; one that has run and sleeps wakes in microseconds.
void start_workers();
// Queues `task`, which must not throw, for the next free worker, starting the workers first if
// need be. False when no thread could be had: then nothing runs it.
bool hand_to_worker(std::function<void()> task);

template <class Result>
class Job {
public:
    enum class Start { on_worker, when_asked };
    // `when_asked`: no worker yet; done by the first run_here() or get(), or by a worker started
    // later with start_worker().
    explicit Job(std::function<Result()> work, Start start = Start::on_worker) : state_(std::make_shared<State>()) {
        state_->work = std::move(work);
        state_->result = state_->promise.get_future().share();
        if (start == Start::on_worker) start_worker();
    }
    // Hands the work to a worker thread, at most once. `then` runs on the worker after the work,
    // once its result is out, only if the worker did the work. Whatever the worker touches must be
    // in place before this is called.
    void start_worker(std::function<void()> then = {}) {
        // Busy from before it claims the work until after `then`: a job going away waits for that,
        // and not for a worker that has not got round to it. One that comes to it after the job
        // is gone finds the work claimed and leaves it. Where no worker can be had, the first
        // get() does the work.
        hand_to_worker([state = state_, then = std::move(then)] {
            state->busy.store(true);
            if (run(*state) && then) then();
            state->busy.store(false);
            state->busy.notify_all();
        });
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() {
        state_->claimed.exchange(true);  // a worker not yet begun finds the work taken, and ends
        state_->busy.wait(true);
    }

    // The result (a const reference for one that is not void), doing the work here if no worker
    // has begun it.
    decltype(auto) get() {
        run(*state_);
        return state_->result.get();
    }
    // Does the work here unless someone has begun it; does not wait for them. Any thread.
    void run_here() { run(*state_); }
    // The work is done (by whoever), with its result or its failure.
    bool done() const {
        return state_->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

private:
    struct State {
        std::atomic<bool> claimed{false};
        std::atomic<bool> busy{false};
        std::function<Result()> work;
        std::promise<Result> promise;
        std::shared_future<Result> result;
    };

    // True when it did the work, successfully or not.
    static bool run(State& s) {
        if (s.claimed.exchange(true)) return false;
        try {
            if constexpr (std::is_void_v<Result>) {
                s.work();
                s.promise.set_value();
            } else {
                s.promise.set_value(s.work());
            }
        } catch (...) {
            s.promise.set_exception(std::current_exception());
        }
        return true;
    }

    std::shared_ptr<State> state_;  // shared with the worker, which may outlive the job
};

}  // namespace splitrace::platform
