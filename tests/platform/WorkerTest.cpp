// Jobs for worker threads: the result or the failure reaches get(), work no worker has begun is done
// by whoever asks, a job that goes away first waits for a worker at its work, never for one that
// has not started, and the same few threads serve every job, even jobs handed out by jobs.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/worker.h"

namespace splitrace::platform {
namespace {

TEST(Job, GetPassesOnTheResultOrTheFailure) {
    Job<std::string> made([] { return std::string(100, 'x'); });
    EXPECT_EQ(made.get(), std::string(100, 'x'));
    EXPECT_EQ(made.get(), std::string(100, 'x'));  // and again
    Job<int> failed([]() -> int { throw std::runtime_error("no room"); });
    EXPECT_THROW(failed.get(), std::runtime_error);
    EXPECT_TRUE(failed.done());
}

TEST(Job, WorkNoWorkerHasBegunIsDoneByTheAsker) {
    Job<std::thread::id> asked([] { return std::this_thread::get_id(); }, Job<std::thread::id>::Start::when_asked);
    EXPECT_FALSE(asked.done());
    EXPECT_EQ(asked.get(), std::this_thread::get_id());
    // A worker started after someone took the work does nothing.
    std::atomic<int> runs = 0;
    Job<void> taken([&] { ++runs; }, Job<void>::Start::when_asked);
    taken.run_here();
    std::atomic<bool> then_ran = false;
    taken.start_worker([&] { then_ran = true; });
    taken.get();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(then_ran);
}

TEST(Job, TheWorkersThenFollowsItsWork) {
    std::atomic<int> step = 0;
    std::atomic<int> then_saw = -1;
    {
        Job<void> job([&] { step = 1; }, Job<void>::Start::when_asked);
        job.start_worker([&] { then_saw = step.load(); });
        // However the work was shared out, it ran once; the job's end waits for `then` if the
        // worker did it.
        job.get();
    }
    EXPECT_EQ(step, 1);
    EXPECT_TRUE(then_saw == -1 || then_saw == 1);
}

// Jobs over work on the stack, dropped at once or taken at once, many times: no work runs after its
// job is gone (the sanitized runs see any that did), and each that ran, ran once.
TEST(Job, JobsDroppedAtOnceNeverRunTheirWorkLater) {
    for (int i = 0; i < 300; ++i) {
        std::vector<int> cells(64, 0);
        {
            std::vector<std::unique_ptr<Job<void>>> jobs;
            for (int k = 0; k < 4; ++k) jobs.push_back(std::make_unique<Job<void>>([&cells, k] { ++cells[std::size_t(k)]; }));
            if (i % 2) jobs[0]->get();
        }
        for (int k = 0; k < 4; ++k) EXPECT_LE(cells[std::size_t(k)], 1);
        if (i % 2) {
            EXPECT_EQ(cells[0], 1);
        }
    }
}

// More jobs than workers, each handing out a job of its own and waiting for it: all finish, and a
// handful of threads did whatever the askers did not, the same ones round after round rather than
// one started per job.
TEST(Job, AFewThreadsServeEveryJobEvenJobsHandedOutByJobs) {
    const std::thread::id asker = std::this_thread::get_id();
    std::mutex mutex;
    std::set<std::thread::id> workers;
    const auto note = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        if (std::this_thread::get_id() != asker) workers.insert(std::this_thread::get_id());
    };
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> finished = 0;
        std::vector<std::unique_ptr<Job<void>>> jobs;
        for (int i = 0; i < 12; ++i)
            jobs.push_back(std::make_unique<Job<void>>([&] {
                note();
                Job<int> inner([&] {
                    note();
                    return 7;
                });
                if (inner.get() == 7) ++finished;
            }));
        for (auto& job : jobs) job->get();
        EXPECT_EQ(finished, 12);
    }
    EXPECT_LE(workers.size(), 3u);
}

}  // namespace
}  // namespace splitrace::platform
