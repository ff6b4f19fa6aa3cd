// Work on items 0 to count - 1 done by the threads of a WorkerPool ahead of
// one consumer that takes the results in item order. The consumer (the
// job's thread) tells the user about each item as it takes it, so what the
// user sees, and in what order, is that of doing the items in turn; only
// the work itself moves off the job's thread. A result is kept only until
// it is taken.
//
// Each pool thread owns one State per batch, made on that thread the first
// time it takes an item, for what its items can reuse (planes, scratch
// buffers), and freed on that thread once the batch has nothing more to
// give it. Threads stop claiming items once the cancel flag is set: a
// cancel costs at most the item each has in hand.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "job/worker_pool.h"

namespace job {

template <typename Result, typename State>
class OrderedWorkers : private WorkerPool::Batch {
 public:
  using MakeState = std::function<State()>;
  // Called on pool threads, several at once on different items: may touch
  // only what its item and its State own, and what nobody changes while
  // the batch runs.
  using Work = std::function<Result(std::size_t item, State& state)>;

  OrderedWorkers(WorkerPool& pool, int priority, const std::atomic<int>& cancel, std::size_t count,
                 MakeState make_state, Work work)
      : pool_(pool), cancel_(cancel), count_(count), make_state_(std::move(make_state)), work_(std::move(work)),
        states_(pool.size()) {
    pool_.Add(*this, priority);
  }
  // Waits for the items the pool has in hand; the rest are never done.
  ~OrderedWorkers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    pool_.Remove(*this);
  }
  OrderedWorkers(const OrderedWorkers&) = delete;
  OrderedWorkers& operator=(const OrderedWorkers&) = delete;

  // Blocks until item i, the next one in order, is done and hands its
  // result over; nothing when the cancel flag was set before any thread
  // took item i.
  std::optional<Result> Take(std::size_t i) {
    std::unique_lock lock(mutex_);
    result_ready_.wait(lock, [&] { return Ready(i) || (cancel_.load() != 0 && i >= next_); });
    if (!Ready(i)) return std::nullopt;
    Result done = std::move(*slots_.front());
    slots_.pop_front();
    ++taken_base_;
    return done;
  }

 private:
  bool Ready(std::size_t i) const { return i == taken_base_ && !slots_.empty() && slots_.front().has_value(); }

  bool RunOne(unsigned worker) override {
    std::unique_lock lock(mutex_);
    if (stopping_ || cancel_.load() != 0 || next_ >= count_) {
      // The consumer may be waiting for an item nobody will do now.
      result_ready_.notify_all();
      lock.unlock();
      // Freed here, while the other threads finish their items: freed one
      // after another when the batch ends, the large blocks of every
      // thread's state (each free of which stalls all running threads of
      // the process) would add to the time the consumer waits.
      states_[worker].reset();
      return false;
    }
    const std::size_t i = next_++;
    if (slots_.size() < next_ - taken_base_) slots_.resize(next_ - taken_base_);
    lock.unlock();
    // Only this thread ever touches its own state.
    std::optional<State>& state = states_[worker];
    if (!state) state.emplace(make_state_());
    Result done = work_(i, *state);
    lock.lock();
    slots_[i - taken_base_] = std::move(done);
    // The consumer only ever waits for the first item not yet taken; one
    // that finishes ahead of it is found when the consumer comes to it.
    if (i == taken_base_) result_ready_.notify_all();
    return true;
  }

  WorkerPool& pool_;
  const std::atomic<int>& cancel_;
  const std::size_t count_;
  const MakeState make_state_;
  const Work work_;
  std::vector<std::optional<State>> states_;  // per pool thread
  std::mutex mutex_;
  std::condition_variable result_ready_;
  std::deque<std::optional<Result>> slots_;  // items taken_base_ onwards
  std::size_t taken_base_ = 0;
  std::size_t next_ = 0;
  bool stopping_ = false;
};

}  // namespace job
