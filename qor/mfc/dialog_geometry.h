#pragma once
// The arithmetic of the dialog base's drawing and resizing, apart from any
// window: anchored controls, background bitmap copies and the size grip.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace qor::mfc {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  // Left and top edges inside, right and bottom edges outside.
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// How an anchored control follows a change of the client size. Of the
// horizontal flags the first set of SIZE, MOVE, CENTER applies; the same for
// the vertical ones.
inline constexpr unsigned ANCHOR_MOVE_H = 0x01;    // left and right edges move with the width
inline constexpr unsigned ANCHOR_MOVE_V = 0x02;    // top and bottom edges move with the height
inline constexpr unsigned ANCHOR_SIZE_H = 0x04;    // the right edge moves with the width
inline constexpr unsigned ANCHOR_SIZE_V = 0x08;    // the bottom edge moves with the height
inline constexpr unsigned ANCHOR_CENTER_H = 0x10;  // centred across the client area
inline constexpr unsigned ANCHOR_CENTER_V = 0x20;  // centred down the client area

// Where a control at r goes when the client area (now client) changed by dx, dy.
Rect AnchorRect(Rect r, unsigned anchors, int dx, int dy, const Rect& client);

// A dialog template's resize table (resource type "DLGLAYOUT",
// docs/dialog-layout.md) as anchors by control ID: a control that moves by
// 100 % of a change gets ANCHOR_MOVE_*, one that grows by it ANCHOR_SIZE_*.
// Nothing for a malformed table.
std::optional<std::map<unsigned, unsigned>> AnchorsFromLayoutTable(std::span<const std::uint8_t> bytes);

// How a background bitmap is drawn. Mode 4 draws as BG_TOPLEFT; any other
// value draws nothing.
inline constexpr int BG_TOPLEFT = 0;
inline constexpr int BG_TILE = 1;
inline constexpr int BG_CENTER = 2;
inline constexpr int BG_STRETCH = 3;

// One copy of the bitmap into the client area: a width x height block from
// the bitmap's origin to (x, y), or, stretched, the whole bitmap onto it.
// Top-left and tiled copies take a client-sized block; a centred one takes
// the whole bitmap.
struct BackgroundBlit {
  int x, y, width, height;
  bool stretch;
  friend bool operator==(const BackgroundBlit&, const BackgroundBlit&) = default;
};

// The copies that draw a bitmapWidth x bitmapHeight bitmap in mode over a
// clientWidth x clientHeight client area; none for a bitmap without area.
std::vector<BackgroundBlit> BackgroundBlits(int mode, int clientWidth, int clientHeight, int bitmapWidth,
                                           int bitmapHeight);

// The size grip: the lower-right corner, gripWidth x gripHeight (the
// scroll-bar metrics), drawn as six dots in a triangle.
Rect GripArea(const Rect& client, int gripWidth, int gripHeight);

struct GripDot {
  Rect light;   // 2 x 2 in the 3-D light colour
  Rect shadow;  // over it, one pixel up and to the left, in the shadow colour
};
std::array<GripDot, 6> GripDots(const Rect& client);

}  // namespace qor::mfc
