#include "conversion/toolpath.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvo {
namespace {

ToolpathPoint Numbered(std::size_t n) {
  ToolpathPoint p;
  p.x = static_cast<double>(n);
  return p;
}

// Lists joined from pieces of awkward sizes (blocks not full in the middle),
// then grown further, index and run exactly like one list pushed point by point.
TEST(PointList, AppendedListsIndexAndRunInOrder) {
  const std::vector<std::vector<std::size_t>> cases = {
      {1024, 1024}, {1, 1023, 1}, {1025, 0, 3000, 7}, {0, 5}, {2048, 1, 2048}, {3000},
  };
  for (const auto& pieces : cases) {
    PointList list;
    std::size_t total = 0;
    for (const std::size_t count : pieces) {
      PointList piece;
      for (std::size_t n = 0; n < count; ++n) piece.push_back(Numbered(total + n));
      list.append(std::move(piece));
      EXPECT_TRUE(piece.empty());
      total += count;
    }
    for (std::size_t n = 0; n < 1500; ++n) list.push_back(Numbered(total++));
    ASSERT_EQ(list.size(), total);
    for (std::size_t n = 0; n < total; ++n) ASSERT_EQ(list[n].x, static_cast<double>(n)) << n;
    for (const auto& [begin, end] : std::vector<std::pair<std::size_t, std::size_t>>{
             {0, total}, {1, total - 1}, {1023, 1025}, {total / 2, total / 2 + 1}, {5, 5}}) {
      std::size_t next = begin;
      list.ForEachRun(begin, end, [&](const ToolpathPoint* p, std::size_t count) {
        ASSERT_GT(count, 0u);
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(p[i].x, static_cast<double>(next++));
      });
      EXPECT_EQ(next, end);
    }
  }
}

}  // namespace
}  // namespace kelvo
