// The threads one job runs its builds' items on, made once when the job
// starts. Starting threads in the middle of a conversion is slow exactly
// when it matters: while other threads of the process fault in memory,
// every new thread's stack waits for the same lock. One pool shared by the
// builds also lets the work the job is waiting for go first: the scenario
// build's items are done before the pictures the image build will want
// only later.
#pragma once

#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "job/conversion_settings.h"

namespace job {

class WorkerPool {
 public:
  // Items of one loop of a build, in whatever order the batch hands them out.
  class Batch {
   public:
    // Claims one item and does it, on pool thread `worker` (0 to size() -
    // 1); false when the batch has nothing more to give (all claimed,
    // cancelled or stopping), and then for good. Every thread is asked
    // until it has been told false itself, so a batch learns on each
    // thread that it is done there, and can free what it keeps for that
    // thread on the thread itself.
    virtual bool RunOne(unsigned worker) = 0;

   protected:
    ~Batch() = default;
  };

  // Higher priorities are served first; the rest fill the gaps.
  static constexpr int kBackground = 0;
  static constexpr int kUrgent = 1;

  explicit WorkerPool(unsigned threads);
  // Every batch must have been removed.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned size() const { return static_cast<unsigned>(threads_.size()); }

  // The pool's threads take items from the batch of highest priority that
  // has any, among equals the one added first, one item at a time, so a
  // batch added later gets the next free thread.
  void Add(Batch& batch, int priority);
  // Takes the batch out of the pool once no thread is inside its RunOne.
  void Remove(Batch& batch);
  // Says that no batch will be added any more. From then on a thread ends
  // as soon as no batch has an item left for it, rather than waiting for
  // more work until the pool is destroyed: the threads end while the
  // others finish their last items, and the end of the job does not wait
  // for them to be woken and to end one after another.
  void Close();

 private:
  struct Entry {
    Batch* batch;
    int priority;
    std::vector<bool> exhausted_for;  // per thread: RunOne said false there
    unsigned running = 0;             // threads inside batch->RunOne
  };
  void Run(unsigned worker);

  std::mutex mutex_;
  std::condition_variable work_added_;
  std::condition_variable batch_left_;
  std::list<Entry> batches_;  // by priority, then in the order added
  bool stopping_ = false;
  bool closed_ = false;
  std::vector<std::thread> threads_;
};

// Threads a job uses: the setting, or one per core. With one, every build
// does its items in turn on the job's thread and no pool is made.
unsigned WorkerThreadCount(const ConversionSettings& settings);

// The pool a build runs its items on: the job's when it is given one, else
// one of the build's own when the settings ask for more than one thread,
// else none.
class BuildPool {
 public:
  BuildPool(const ConversionSettings& settings, WorkerPool* given);
  WorkerPool* get() { return pool_; }

 private:
  std::optional<WorkerPool> own_;
  WorkerPool* pool_;
};

}  // namespace job
