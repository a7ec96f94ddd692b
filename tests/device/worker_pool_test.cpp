/*
 * Runs jobs of many sizes on several thread counts and tallies in atomic counters how often an
 * index reaches the work function, so a skipped or doubled item shows up as a wrong count. The
 * settings in WorkerPool are shared state and must be in place before RunInParallel or ThreadsFor
 * is called.
 */
#include "device/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "support/fresh_system.h"

namespace {

class WorkerPoolTest : public FreshSystem {};

// Counts how often each item was handed out.
void CountItems(void* context, std::int32_t first, std::int32_t last) {
  auto& seen = *static_cast<std::vector<std::atomic<int>>*>(context);
  // The range is half open, and the increment is atomic because ranges may run on different
  // threads at once.
  for (std::int32_t i = first; i < last; ++i) seen[static_cast<std::size_t>(i)]++;
}

TEST_F(WorkerPoolTest, EveryItemIsDoneExactlyOnce) {
  WorkerPool.ParallelFrom = 1;
  for (const int threads : {1, 2, 3, 8, 0}) {
    WorkerPool.Threads = threads;
    // Includes fewer items than threads (2 on 8) and uneven splits (100003 on 8 leaves 3 over).
    for (const std::int32_t count : {1, 2, 7, 64, 1000, 100003}) {
      std::vector<std::atomic<int>> seen(static_cast<std::size_t>(count));
      RunInParallel(count, CountItems, &seen);
      for (std::int32_t i = 0; i < count; ++i)
        ASSERT_EQ(seen[static_cast<std::size_t>(i)].load(), 1)
            << "item " << i << " of " << count << " on " << threads << " threads";
    }
  }
}

TEST_F(WorkerPoolTest, SmallJobsAndNestedJobsRunOnTheCaller) {
  WorkerPool.Threads = 4;
  EXPECT_EQ(ThreadsFor(WorkerPool.ParallelFrom - 1), 1);
  EXPECT_EQ(ThreadsFor(WorkerPool.ParallelFrom), 4);
  WorkerPool.ParallelFrom = 1;
  // A job whose items run jobs of their own: the inner ones must not wait for the busy pool.
  std::vector<std::atomic<int>> seen(100);
  struct Outer {
    std::vector<std::atomic<int>>* seen;
    std::atomic<int> innerThreads{0};
  } outer{&seen};
  RunInParallel(
      10,
      [](void* context, std::int32_t first, std::int32_t last) {
        auto& o = *static_cast<Outer*>(context);
        for (std::int32_t i = first; i < last; ++i) {
          // Inside a running item this must yield 1, so ten items sum to 10; four threads each
          // would give 40.
          o.innerThreads += ThreadsFor(10);
          RunInParallel(
              10,
              [](void* c, std::int32_t f, std::int32_t l) {
                auto& s = *static_cast<std::vector<std::atomic<int>>*>(c);
                for (std::int32_t j = f; j < l; ++j) s[static_cast<std::size_t>(j)]++;
              },
              o.seen);
        }
      },
      &outer);
  EXPECT_EQ(outer.innerThreads.load(), 10);
  // Ten outer items each pass over the same ten counters.
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(seen[i].load(), 10) << i;
}

}  // namespace
