/*
 * Runs the items of several batches on a fixed set of threads. The batch list is shared under one
 * mutex, which a thread lets go while it is inside RunOne. After each item a thread searches the
 * list afresh from the front, so an urgent batch is picked up between two items.
 */
#include "job/worker_pool.h"

#include <algorithm>

namespace job {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned t = 0; t < threads; ++t) threads_.emplace_back([this, t] { Run(t); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_added_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::Add(Batch& batch, int priority) {
  {
    std::lock_guard lock(mutex_);
    // Inserting before the first lower priority keeps equals in order: a new 1 added to 1, 0
    // becomes the second of 1, 1, 0.
    const auto later = std::find_if(batches_.begin(), batches_.end(),
                                    [priority](const Entry& e) { return e.priority < priority; });
    batches_.insert(later, Entry{&batch, priority, std::vector<bool>(threads_.size(), false)});
  }
  work_added_.notify_all();
}

void WorkerPool::Remove(Batch& batch) {
  std::unique_lock lock(mutex_);
  const auto it = std::find_if(batches_.begin(), batches_.end(), [&](const Entry& e) { return e.batch == &batch; });
  if (it == batches_.end()) return;
  // Threads can still enter RunOne during this wait, so the batch should already be refusing
  // items.
  batch_left_.wait(lock, [&] { return it->running == 0; });
  batches_.erase(it);
}

void WorkerPool::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  work_added_.notify_all();
}

void WorkerPool::Run(unsigned worker) {
  std::unique_lock lock(mutex_);
  for (;;) {
    auto it = batches_.end();
    work_added_.wait(lock, [&] {
      it = std::find_if(batches_.begin(), batches_.end(), [worker](const Entry& e) { return !e.exhausted_for[worker]; });
      return stopping_ || closed_ || it != batches_.end();
    });
    // A thread told to stop or close still serves the batches left until each has told it false.
    if (it == batches_.end()) return;  // stopping or closed, nothing left
    ++it->running;
    lock.unlock();
    // The entry outlives this unlocked call: list iterators survive changes to other entries, and
    // Remove waits while running is above zero.
    const bool more = it->batch->RunOne(worker);
    lock.lock();
    --it->running;
    if (!more) it->exhausted_for[worker] = true;
    if (it->running == 0) batch_left_.notify_all();
  }
}

unsigned WorkerThreadCount(const ConversionSettings& settings) {
  if (settings.worker_threads != 0) return settings.worker_threads;
  return std::max(1u, std::thread::hardware_concurrency());
}

BuildPool::BuildPool(const ConversionSettings& settings, WorkerPool* given) : pool_(given) {
  if (pool_ == nullptr && WorkerThreadCount(settings) > 1) pool_ = &own_.emplace(WorkerThreadCount(settings));
}

}  // namespace job
