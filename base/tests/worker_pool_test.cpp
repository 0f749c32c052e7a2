#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace kelvo {
namespace {

TEST(WorkerPool, RunsEveryTaskAndHandsBackWhatOneThrew) {
  std::atomic<int> ran{0};
  WorkerPool pool(3);
  std::vector<std::future<void>> done;
  for (int n = 0; n < 200; ++n) {
    done.push_back(pool.Submit([&ran, n] {
      ++ran;
      if (n == 77) throw std::runtime_error("task 77");
    }));
  }
  for (int n = 0; n < 200; ++n) {
    if (n == 77) {
      EXPECT_THROW(done[n].get(), std::runtime_error);
    } else {
      EXPECT_NO_THROW(done[n].get());
    }
  }
  EXPECT_EQ(ran, 200);
}

TEST(WorkerPool, GoingAwayRunsWhatIsStillQueued) {
  std::atomic<int> ran{0};
  {
    WorkerPool pool(2);
    for (int n = 0; n < 500; ++n) pool.Submit([&ran] { ++ran; });
  }
  EXPECT_EQ(ran, 500);
}

}  // namespace
}  // namespace kelvo
