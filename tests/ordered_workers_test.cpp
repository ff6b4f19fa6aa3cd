#include "job/ordered_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "job/in_order_work.h"
#include "job/worker_pool.h"

namespace {

// A worker's state that counts how many exist and how many were ever made.
struct CountedState {
  struct Counts {
    std::atomic<int> alive{0};
    std::atomic<int> made{0};
  };
  explicit CountedState(Counts& c) : counts(&c) {
    ++counts->alive;
    ++counts->made;
  }
  CountedState(CountedState&& other) noexcept : counts(other.counts), items(other.items) { other.counts = nullptr; }
  CountedState& operator=(CountedState&&) = delete;
  ~CountedState() {
    if (counts) --counts->alive;
  }
  Counts* counts;
  int items = 0;
};

bool EventuallyNoneAlive(const CountedState::Counts& counts) {
  // The last thread lets go of its state just after handing its result
  // over, so the consumer may see the result a moment earlier.
  for (int k = 0; k < 5000 && counts.alive.load() != 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return counts.alive.load() == 0;
}

TEST(OrderedWorkers, ResultsComeInItemOrderAndStatesGoOnceNothingIsLeft) {
  struct Case {
    unsigned threads;
    std::size_t items;
  };
  for (const Case c : {Case{1, 1}, Case{2, 7}, Case{4, 3}, Case{8, 200}, Case{15, 824}}) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.items << " items");
    job::WorkerPool pool(c.threads);
    const std::atomic<int> cancel{0};
    CountedState::Counts counts;
    job::OrderedWorkers<std::size_t, CountedState> batch(
        pool, job::WorkerPool::kBackground, cancel, c.items, [&counts] { return CountedState(counts); },
        [](std::size_t i, CountedState& state) {
          ++state.items;
          return i * i + 1;
        });
    for (std::size_t i = 0; i < c.items; ++i) {
      const std::optional<std::size_t> done = batch.Take(i);
      ASSERT_TRUE(done.has_value());
      EXPECT_EQ(*done, i * i + 1);
    }
    // Each thread makes its state once at most, and frees it while the
    // batch still exists: the memory does not wait for the build's end.
    EXPECT_LE(counts.made.load(), static_cast<int>(c.threads));
    EXPECT_TRUE(EventuallyNoneAlive(counts)) << counts.alive.load() << " states still held";
  }
}

TEST(OrderedWorkers, CancelStopsClaimingAndTheRestAreNeverDone) {
  job::WorkerPool pool(4);
  std::atomic<int> cancel{0};
  std::atomic<int> started{0};
  CountedState::Counts counts;
  job::OrderedWorkers<int, CountedState> batch(
      pool, job::WorkerPool::kBackground, cancel, 1000, [&counts] { return CountedState(counts); },
      [&](std::size_t i, CountedState&) {
        ++started;
        if (i == 0) cancel.store(1);
        return static_cast<int>(i);
      });
  EXPECT_EQ(batch.Take(0).value_or(-1), 0);
  // Every item a thread had claimed before it saw the flag is still
  // handed over in order; after those, nothing.
  std::size_t taken = 1;
  while (batch.Take(taken)) ++taken;
  EXPECT_EQ(static_cast<int>(taken), started.load());
  EXPECT_LT(taken, 1000u);
}

TEST(OrderedWorkers, TheConsumerWakesForItsItemWhileEveryOtherThreadIsStillBusy) {
  // Two threads, three items: thread A does item 0 and then claims item 2;
  // items 1 and 2 wait until item 0 has been taken. No thread runs out of
  // items or finishes another one first, so only item 0's own completion
  // can wake the consumer.
  job::WorkerPool pool(2);
  const std::atomic<int> cancel{0};
  std::atomic<bool> first_taken{false};
  std::atomic<int> waits_timed_out{0};
  job::OrderedWorkers<std::size_t, job::NoWorkerState> batch(
      pool, job::WorkerPool::kBackground, cancel, 3, [] { return job::NoWorkerState{}; },
      [&](std::size_t i, job::NoWorkerState&) {
        // Item 0 takes a moment, so that the consumer is already waiting.
        if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (i > 0) {
          // Bounded, so that a consumer that is never woken fails the test
          // rather than hanging it.
          const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
          while (!first_taken.load() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          if (!first_taken.load()) ++waits_timed_out;
        }
        return i + 1;
      });
  EXPECT_EQ(batch.Take(0).value_or(0), 1u);
  first_taken = true;
  EXPECT_EQ(batch.Take(1).value_or(0), 2u);
  EXPECT_EQ(batch.Take(2).value_or(0), 3u);
  EXPECT_EQ(waits_timed_out.load(), 0) << "the consumer slept through the completion of the item it waited for";
}

// Counts pool threads that did an item and have ended since: a thread's
// copy of the watch is destroyed as the thread ends.
std::atomic<int> g_threads_working{0};
std::atomic<int> g_threads_ended{0};
struct ThreadEndWatch {
  bool armed = false;
  void Arm() {
    if (!armed) ++g_threads_working;
    armed = true;
  }
  ~ThreadEndWatch() {
    if (armed) ++g_threads_ended;
  }
};
thread_local ThreadEndWatch t_thread_end;

TEST(OrderedWorkers, AClosedPoolDoesEveryItemItHasAndItsThreadsEndOnceNoneIsLeft) {
  g_threads_working = 0;
  g_threads_ended = 0;
  job::WorkerPool pool(6);
  const std::atomic<int> cancel{0};
  const auto work = [](std::size_t i, job::NoWorkerState&) {
    t_thread_end.Arm();
    return i + 1;
  };
  // Two batches, as a job has while the scenario's work comes first; the
  // pool is closed before anything is taken.
  job::OrderedWorkers<std::size_t, job::NoWorkerState> first(pool, job::WorkerPool::kUrgent, cancel, 300,
                                                            [] { return job::NoWorkerState{}; }, work);
  job::OrderedWorkers<std::size_t, job::NoWorkerState> second(pool, job::WorkerPool::kBackground, cancel, 500,
                                                             [] { return job::NoWorkerState{}; }, work);
  pool.Close();
  for (std::size_t i = 0; i < 300; ++i) ASSERT_EQ(first.Take(i).value_or(0), i + 1);
  for (std::size_t i = 0; i < 500; ++i) ASSERT_EQ(second.Take(i).value_or(0), i + 1);
  // The threads end on their own while the pool and its batches still
  // exist, not when the pool is destroyed.
  for (int k = 0; k < 5000 && g_threads_ended.load() < g_threads_working.load(); ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GT(g_threads_working.load(), 0);
  EXPECT_EQ(g_threads_ended.load(), g_threads_working.load());
}

}  // namespace
