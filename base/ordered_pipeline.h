#pragma once
// Work done in parallel and taken in order: this thread fills item after
// item (reading a file, cutting a range), a pool of threads works on them,
// and this thread takes the finished items back oldest first, so that what
// comes out follows the order of what went in whatever thread finishes first.
// Twice as many items as threads are in flight, so that a thread finding its
// item done has the next one waiting, but never more than kMaxInFlight:
// memory stays the same at any thread count (and threads beyond what the
// items keep busy are not started). Taken items are filled again.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include "base/worker_pool.h"

namespace kelvo {

// Items (blocks of text, of points) in flight at most, whatever the threads:
// this thread, which settles and writes them in order, is the bottleneck
// long before the eighth.
inline constexpr std::size_t kMaxInFlight = 8;

// Items in flight for `threads` threads.
inline std::size_t InFlightDepth(unsigned threads) { return std::min<std::size_t>(2 * std::size_t{threads}, kMaxInFlight); }

// Threads that `depth` items in flight keep busy.
inline unsigned ThreadsFor(unsigned threads, std::size_t depth) {
  return static_cast<unsigned>(std::min<std::size_t>(threads, depth));
}

// One stage of ordered work on a pool: this thread puts item after item in,
// the pool works on them side by side, and this thread takes them back in
// the order they went in, at most `depth` in flight. Stages chain: a later
// stage's items are put in by an earlier stage's take, all on one pool.
//   work(Item&)  on a pool thread.
//   take(Item&)  on this thread, in the order the items were put in.
// What work throws comes out of take's turn for that item, on this thread.
template <class Item>
class OrderedPipeline {
 public:
  OrderedPipeline(WorkerPool& pool, std::size_t depth, std::function<void(Item&)> work,
                  std::function<void(Item&)> take)
      : pool_(pool), depth_(std::max<std::size_t>(depth, 1)), work_(std::move(work)), take_(std::move(take)) {}
  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;
  // After a failure: the items still worked on are waited for, then go.
  ~OrderedPipeline() {
    for (InFlight& f : inFlight_) {
      if (f.done.valid()) f.done.wait();
    }
  }

  // fill(Item&) -> bool on this thread: fills the next item (a taken one
  // again, or a new one); false when there is none, and nothing goes in.
  template <class Fill>
  bool Put(Fill&& fill) {
    std::unique_ptr<Item> item;
    if (spare_.empty()) {
      item = std::make_unique<Item>();
    } else {
      item = std::move(spare_.back());
      spare_.pop_back();
    }
    if (!fill(*item)) {
      spare_.push_back(std::move(item));
      return false;
    }
    Item* working = item.get();
    inFlight_.push_back({std::move(item), pool_.Submit([this, working] { work_(*working); })});
    if (inFlight_.size() >= depth_) TakeOldest();
    return true;
  }

  // Takes every item still in flight, in order.
  void Finish() {
    while (!inFlight_.empty()) TakeOldest();
  }

 private:
  struct InFlight {
    std::unique_ptr<Item> item;
    std::future<void> done;
  };

  void TakeOldest() {
    InFlight oldest = std::move(inFlight_.front());
    inFlight_.pop_front();
    oldest.done.get();
    take_(*oldest.item);
    spare_.push_back(std::move(oldest.item));
  }

  WorkerPool& pool_;
  const std::size_t depth_;
  const std::function<void(Item&)> work_, take_;
  std::deque<InFlight> inFlight_;
  std::vector<std::unique_ptr<Item>> spare_;
};

// A pipeline of one stage on a pool of its own:
// fill(Item&) -> bool  on this thread: fills the next item; false when there is none.
// work(Item&)          on a pool thread.
// take(Item&)          on this thread, in the order the items were filled.
template <class Item, class Fill, class Work, class Take>
void RunOrdered(unsigned threads, Fill&& fill, Work&& work, Take&& take) {
  const std::size_t depth = InFlightDepth(threads);
  WorkerPool pool(ThreadsFor(threads, depth));
  OrderedPipeline<Item> pipeline(pool, depth, std::forward<Work>(work), std::forward<Take>(take));
  while (pipeline.Put(fill)) {
  }
  pipeline.Finish();
}

}  // namespace kelvo
