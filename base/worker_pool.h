#pragma once
// A fixed set of threads for the reader's and the writer's pipelines: their
// blocks go to threads started once, not to a new thread each.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvo {

class WorkerPool {
 public:
  // Starts up to `threads` threads: as many as the system gives. With none,
  // Submit runs each task on the caller's thread.
  explicit WorkerPool(unsigned threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Runs what is still queued, then joins: declare the pool after whatever
  // its tasks use, so that it goes first.
  ~WorkerPool();

  // Queues task; the future gives its end, or rethrows what it threw.
  std::future<void> Submit(std::function<void()> task);

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::packaged_task<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace kelvo
