#include "qor/mfc/dialog_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

namespace qor::mfc {
namespace {

std::vector<std::uint8_t> Words(std::initializer_list<std::uint16_t> words) {
  std::vector<std::uint8_t> bytes;
  for (std::uint16_t w : words) {
    bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(w >> 8));
  }
  return bytes;
}

TEST(LayoutTable, ReadsAsAnchorsOrNotAtAll) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case malformed[] = {
      {"empty", {}},
      {"odd byte count", {0, 0, 1}},
      {"unknown version", Words({1, 1, 100, 100, 0, 0})},
      {"half a rule", Words({0, 1, 100, 100})},
      {"more than 100 percent", Words({0, 1, 101, 0, 0, 0})},
      {"a share between 0 and 100 percent", Words({0, 1, 50, 0, 50, 0})},
      {"moves and grows along one axis", Words({0, 1, 100, 0, 100, 0})},
  };
  for (const Case& c : malformed) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(AnchorsFromLayoutTable(c.bytes).has_value());
  }
  const auto anchors =
      AnchorsFromLayoutTable(Words({0, 1, 100, 100, 0, 0, 1002, 0, 0, 100, 0, 1009, 0, 100, 0, 0, 1010, 0, 0, 0, 100}));
  ASSERT_TRUE(anchors.has_value());
  const std::map<unsigned, unsigned> expected = {
      {1, ANCHOR_MOVE_H | ANCHOR_MOVE_V}, {1002, ANCHOR_SIZE_H}, {1009, ANCHOR_MOVE_V}, {1010, ANCHOR_SIZE_V}};
  EXPECT_EQ(*anchors, expected);
  EXPECT_EQ(AnchorsFromLayoutTable(Words({0})), (std::map<unsigned, unsigned>{})) << "a table without rules";
}

TEST(AnchorRect, ControlsFollowTheClientChange) {
  const Rect control{10, 20, 110, 40};
  const Rect client{0, 0, 350, 220};
  struct Case {
    const char* name;
    unsigned anchors;
    int dx, dy;
    Rect expected;
  };
  const Case cases[] = {
      {"moves with both", ANCHOR_MOVE_H | ANCHOR_MOVE_V, 50, 20, {60, 40, 160, 60}},
      {"grows with both", ANCHOR_SIZE_H | ANCHOR_SIZE_V, 50, 20, {10, 20, 160, 60}},
      {"size wins over move", ANCHOR_SIZE_H | ANCHOR_MOVE_H, 50, 20, {10, 20, 160, 40}},
      {"move wins over centre", ANCHOR_MOVE_V | ANCHOR_CENTER_V, 50, 20, {10, 40, 110, 60}},
      {"shrinks", ANCHOR_SIZE_H | ANCHOR_MOVE_V, -30, -5, {10, 15, 80, 35}},
      {"no anchor", 0, 50, 20, {10, 20, 110, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnchorRect(control, c.anchors, c.dx, c.dy, client), c.expected);
  }
}

TEST(AnchorRect, CentringTruncatesTowardZero) {
  // Centre 150, control centre 35: shifted by 115.
  EXPECT_EQ(AnchorRect({10, 0, 61, 10}, ANCHOR_CENTER_H, 0, 0, {0, 0, 301, 100}), (Rect{125, 0, 176, 10}));
  // Client centre (-3 + 0) / 2 = -1 (not -2), control centre (0 + 3) / 2 = 1: shifted by -2.
  EXPECT_EQ(AnchorRect({0, 0, 3, 3}, ANCHOR_CENTER_V, 0, 0, {0, -3, 10, 0}), (Rect{0, -2, 3, 1}));
}

TEST(BackgroundBlits, EachModeCopiesWhereItShould) {
  const std::vector<BackgroundBlit> tiles = BackgroundBlits(BG_TILE, 250, 120, 100, 50);
  std::vector<BackgroundBlit> expected;
  for (int y : {0, 50, 100})
    for (int x : {0, 100, 200}) expected.push_back({x, y, 250, 120, false});
  EXPECT_EQ(tiles, expected);

  EXPECT_EQ(BackgroundBlits(BG_CENTER, 101, 60, 300, 20), (std::vector<BackgroundBlit>{{-99, 20, 300, 20, false}}));
  EXPECT_EQ(BackgroundBlits(BG_TOPLEFT, 101, 60, 300, 20), (std::vector<BackgroundBlit>{{0, 0, 101, 60, false}}));
  EXPECT_EQ(BackgroundBlits(4, 101, 60, 300, 20), BackgroundBlits(BG_TOPLEFT, 101, 60, 300, 20));
  EXPECT_EQ(BackgroundBlits(BG_STRETCH, 101, 60, 300, 20), (std::vector<BackgroundBlit>{{0, 0, 101, 60, true}}));
  EXPECT_TRUE(BackgroundBlits(5, 101, 60, 300, 20).empty());
  EXPECT_TRUE(BackgroundBlits(-1, 101, 60, 300, 20).empty());
}

TEST(BackgroundBlits, BitmapWithoutAreaDrawsNothing) {
  EXPECT_TRUE(BackgroundBlits(BG_TILE, 250, 120, 0, 50).empty());
  EXPECT_TRUE(BackgroundBlits(BG_TILE, 250, 120, 100, -1).empty());
}

TEST(SizeGrip, SixDotsInTheCornerEachWithItsShadowUpAndLeft) {
  const Rect client{0, 0, 200, 100};
  EXPECT_EQ(GripArea(client, 17, 16), (Rect{183, 84, 200, 100}));
  const auto dots = GripDots(client);
  const Rect expectedLight[] = {{197, 97, 199, 99}, {197, 93, 199, 95}, {197, 89, 199, 91},
                                {193, 97, 195, 99}, {193, 93, 195, 95}, {189, 97, 191, 99}};
  for (size_t i = 0; i < dots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dots[i].light, expectedLight[i]);
    EXPECT_EQ(dots[i].shadow, expectedLight[i].Offset(-1, -1));
  }
}

TEST(SizeGrip, AreaTakesItsLeftAndTopEdgesButNotItsRightAndBottom) {
  const Rect grip = GripArea({0, 0, 200, 100}, 17, 16);
  EXPECT_TRUE(grip.Contains(183, 84));
  EXPECT_TRUE(grip.Contains(199, 99));
  EXPECT_FALSE(grip.Contains(200, 99));
  EXPECT_FALSE(grip.Contains(199, 100));
  EXPECT_FALSE(grip.Contains(182, 90));
}

}  // namespace
}  // namespace qor::mfc
