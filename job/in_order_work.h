// One loop's work on items 0 to count - 1, taken by the job's thread in
// item order. Without a pool each item is done on the job's thread when
// the job takes it, reporting to the job's host as it goes. With one, the
// pool's threads do the items ahead of the job, each reporting to a DeferredHost
// of its own, and what an item's work reported is told to the job's host
// when the job takes that item: the user sees the same calls in the same
// order either way, and the host is only ever called from the job's thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

#include "job/deferred_host.h"
#include "job/host.h"
#include "job/ordered_workers.h"
#include "job/worker_pool.h"

namespace job {

// For work that keeps nothing from item to item.
struct NoWorkerState {};

template <typename Result, typename State = NoWorkerState>
class InOrderWork {
 public:
  // Given the item, the thread's state, and the host to report to. Called
  // on several threads at once when there are workers: see
  // OrderedWorkers::Work for what it may touch.
  using Work = std::function<Result(std::size_t item, State& state, Host& reports)>;

  // pool: nullptr to do every item on the job's thread.
  InOrderWork(WorkerPool* pool, int priority, const std::atomic<int>& cancel, std::size_t count, Work work)
      : work_(std::move(work)) {
    if (pool == nullptr || count <= 1) return;
    workers_.emplace(*pool, priority, cancel, count, [] { return State{}; }, [this](std::size_t i, State& state) {
      Deferred done;
      done.result = work_(i, state, done.reports);
      return done;
    });
  }

  // Item i's result, the next item in order, after telling host what its
  // work reported; nothing when the cancel flag was set before a worker
  // took the item.
  std::optional<Result> Take(std::size_t i, Host& host) {
    if (!workers_) return work_(i, own_state_, host);
    std::optional<Deferred> done = workers_->Take(i);
    if (!done) return std::nullopt;
    done->reports.ReplayTo(host);
    return std::move(done->result);
  }

 private:
  struct Deferred {
    Result result;
    DeferredHost reports;
  };

  const Work work_;
  State own_state_;
  // Last: its destructor waits for the workers, which use work_.
  std::optional<OrderedWorkers<Deferred, State>> workers_;
};

}  // namespace job
