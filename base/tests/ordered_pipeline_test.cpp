#include "base/ordered_pipeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kelvo {
namespace {

struct Item {
  int number = -1;
  int square = 0;
};

// Items finish out of order (the early ones take longest); they are still
// taken in the order they were filled, each worked on exactly once.
TEST(OrderedPipeline, TakesItemsInTheOrderTheyWereFilled) {
  for (const unsigned threads : {1u, 2u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    const int count = 50;
    int next = 0;
    std::vector<int> taken;
    int fills = 0;
    RunOrdered<Item>(
        threads,
        [&](Item& item) {
          if (next == count) return false;
          item.number = next++;
          item.square = 0;
          ++fills;
          return true;
        },
        [](Item& item) {
          std::this_thread::sleep_for(std::chrono::microseconds((item.number % 7 == 0) ? 2000 : 0));
          item.square = item.number * item.number;
        },
        [&](const Item& item) {
          EXPECT_EQ(item.square, item.number * item.number) << "taken before its work was done";
          taken.push_back(item.number);
        });
    std::vector<int> expected(count);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(fills, count);
  }
}

// What a worker throws comes out on the caller's thread, and the items in
// flight are finished before the pipeline goes.
TEST(OrderedPipeline, WorkersFailureReachesTheCaller) {
  int next = 0;
  std::vector<int> taken;
  auto run = [&] {
    RunOrdered<Item>(
        4, [&](Item& item) { return next < 20 ? (item.number = next++, true) : false; },
        [](Item& item) {
          if (item.number == 5) throw std::runtime_error("item 5 failed");
        },
        [&](const Item& item) { taken.push_back(item.number); });
  };
  EXPECT_THROW(run(), std::runtime_error);
  EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace kelvo
