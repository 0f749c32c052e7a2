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
#include <future>
#include <memory>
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

// fill(Item&) -> bool  on this thread: fills the next item; false when there is none.
// work(Item&)          on a pool thread.
// take(Item&)          on this thread, in the order the items were filled.
// What work throws comes out of take's turn for that item, on this thread.
template <class Item, class Fill, class Work, class Take>
void RunOrdered(unsigned threads, Fill&& fill, Work&& work, Take&& take) {
  struct InFlight {
    std::unique_ptr<Item> item;
    std::future<void> done;
  };
  std::deque<InFlight> inFlight;
  std::vector<std::unique_ptr<Item>> spare;
  const std::size_t depth = InFlightDepth(threads);
  WorkerPool pool(ThreadsFor(threads, depth));  // last: its threads finish before the items go
  auto takeOldest = [&] {
    InFlight oldest = std::move(inFlight.front());
    inFlight.pop_front();
    oldest.done.get();
    take(*oldest.item);
    spare.push_back(std::move(oldest.item));
  };
  for (;;) {
    std::unique_ptr<Item> item;
    if (spare.empty()) {
      item = std::make_unique<Item>();
    } else {
      item = std::move(spare.back());
      spare.pop_back();
    }
    if (!fill(*item)) break;
    Item* working = item.get();
    inFlight.push_back({std::move(item), pool.Submit([working, &work] { work(*working); })});
    if (inFlight.size() >= depth) takeOldest();
  }
  while (!inFlight.empty()) takeOldest();
}

}  // namespace kelvo
