#include "platform/time/work_queue.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace snow::test {
namespace {

/// A clock that moves only when a job does work: no test here reads the real time.
struct HandClock {
    double now = 0.0;
    FrameBudget Budget(double ms) {
        return FrameBudget(ms, [this] { return now; });
    }
};

struct BudgetCase : NamedCase {
    double budgetMs;
    double jobMs; ///< each job's cost on the hand clock
    size_t jobs;
    size_t wantRun; ///< run within one frame's budget
};

class WorkQueueOneThread : public testing::TestWithParam<BudgetCase> {};

// Jobs run while the frame has time left, one at least when the budget has just begun, none once it is spent.
TEST_P(WorkQueueOneThread, RunsWithinTheBudget) {
    const BudgetCase& c = GetParam();
    HandClock clock;
    WorkQueue queue(false);
    std::vector<size_t> ran;
    for (size_t i = 0; i < c.jobs; ++i) {
        queue.Post([&, i] {
            clock.now += c.jobMs;
            ran.push_back(i);
            return true;
        });
    }
    const FrameBudget budget = clock.Budget(c.budgetMs);
    queue.RunWithin(budget);
    ASSERT_EQ(ran.size(), c.wantRun);
    for (size_t i = 0; i < ran.size(); ++i) {
        EXPECT_EQ(ran[i], i) << "first in, first run";
    }
    EXPECT_EQ(queue.Queued(), c.jobs - c.wantRun);
    queue.RunWithin(budget); // the same frame: its budget is spent
    EXPECT_EQ(ran.size(), c.wantRun);
    queue.RunAll();
    EXPECT_EQ(ran.size(), c.jobs);
}

INSTANTIATE_TEST_SUITE_P(
    , WorkQueueOneThread,
                         testing::Values(BudgetCase{"ThreeFitInEight", 8.0, 3.0, 5, 3},
                                         BudgetCase{"OneLongJobStillRuns", 8.0, 50.0, 3, 1},
                                         BudgetCase{"FreeJobsAllRun", 8.0, 0.0, 4, 4},
                                         BudgetCase{"NothingQueued", 8.0, 1.0, 0, 0},
                                         BudgetCase{"NoBudgetRunsNothing", 0.0, 1.0, 2, 0}),
                         CaseName{});

// A job done in steps goes on where it stopped, next frame, ahead of the jobs behind it; one posted to the front
// goes before both.
TEST(WorkQueueSteps, UnfinishedJobsGoOnFirst) {
    HandClock clock;
    WorkQueue queue(false);
    std::string order;
    int steps = 0;
    queue.Post([&] {
        clock.now += 5.0;
        order += 'L';
        return ++steps == 3;
    });
    queue.Post([&] {
        order += 'b';
        return true;
    });
    FrameBudget budget = clock.Budget(4.0);
    queue.RunWithin(budget); // one step of the long job spends the budget
    EXPECT_EQ(order, "L");
    queue.PostFront([&] {
        order += 'f';
        return true;
    });
    budget.Start();
    queue.RunWithin(budget);
    EXPECT_EQ(order, "LfL") << "the front job, then the long one again, until the budget is spent";
    queue.RunAll();
    EXPECT_EQ(order, "LfLLb");
    EXPECT_EQ(queue.Queued(), 0u);
}

// Workers run every job to its end and nothing runs on the callers thread.
TEST(WorkQueueThreads, WorkersRunEveryJob) {
    WorkQueue queue(true);
    ASSERT_TRUE(queue.Threaded());
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;
    constexpr int kJobs = 20;
    std::vector<std::atomic<int>> calls(kJobs);
    for (int i = 0; i < kJobs; ++i) {
        queue.Post(
            [&, i] {
                // Each job takes two steps: a worker calls it again until it is through.
                if (++calls[static_cast<size_t>(i)] == 1) {
                    return false;
                }
                std::lock_guard<std::mutex> lock(mutex);
                ++done;
                finished.notify_all();
                return true;
            },
            3);
    }
    HandClock clock;
    queue.RunWithin(clock.Budget(100.0)); // nothing for this thread to do
    queue.RunAll();
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [&] { return done == kJobs; });
    EXPECT_EQ(done, kJobs);
    for (const std::atomic<int>& c : calls) {
        EXPECT_EQ(c.load(), 2);
    }
}

TEST(WorkQueueStop, DropsWhatHasNotStartedAndTheQueueWorksAfterwards) {
    WorkQueue queue(false);
    int ran = 0;
    queue.Post([&] { return ++ran > 0; });
    queue.Post([&] { return ++ran > 0; });
    queue.Stop();
    EXPECT_EQ(queue.Queued(), 0u);
    queue.RunAll();
    EXPECT_EQ(ran, 0);
    queue.Post([&] { return ++ran > 0; });
    queue.RunAll();
    EXPECT_EQ(ran, 1);
}

} // namespace
} // namespace snow::test
