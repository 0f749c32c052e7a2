#include "qor/mfc/dialog_geometry.h"

#include <cstddef>

namespace qor::mfc {

Rect AnchorRect(Rect r, unsigned anchors, int dx, int dy, const Rect& client) {
  if (anchors & ANCHOR_SIZE_H) {
    r.right += dx;
  } else if (anchors & ANCHOR_MOVE_H) {
    r = r.Offset(dx, 0);
  } else if (anchors & ANCHOR_CENTER_H) {
    r = r.Offset((client.left + client.right) / 2 - (r.left + r.right) / 2, 0);
  }
  if (anchors & ANCHOR_SIZE_V) {
    r.bottom += dy;
  } else if (anchors & ANCHOR_MOVE_V) {
    r = r.Offset(0, dy);
  } else if (anchors & ANCHOR_CENTER_V) {
    r = r.Offset(0, (client.top + client.bottom) / 2 - (r.top + r.bottom) / 2);
  }
  return r;
}

namespace {

constexpr std::uint16_t kLayoutVersion = 0;
constexpr std::size_t kWordsPerRule = 5;  // control ID, move-x %, move-y %, size-x %, size-y %

std::uint16_t WordAt(std::span<const std::uint8_t> bytes, std::size_t index) {
  return static_cast<std::uint16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

// The anchor of one axis: 0 % leaves the control, 100 % moves or sizes it.
std::optional<unsigned> AxisAnchor(std::uint16_t move, std::uint16_t size, unsigned moveFlag, unsigned sizeFlag) {
  if (move == 0 && size == 0) return 0u;
  if (move == 100 && size == 0) return moveFlag;
  if (move == 0 && size == 100) return sizeFlag;
  return std::nullopt;
}

}  // namespace

std::optional<std::map<unsigned, unsigned>> AnchorsFromLayoutTable(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return std::nullopt;
  const std::size_t words = bytes.size() / 2;
  if (WordAt(bytes, 0) != kLayoutVersion || (words - 1) % kWordsPerRule != 0) return std::nullopt;
  std::map<unsigned, unsigned> anchors;
  for (std::size_t w = 1; w < words; w += kWordsPerRule) {
    const auto h = AxisAnchor(WordAt(bytes, w + 1), WordAt(bytes, w + 3), ANCHOR_MOVE_H, ANCHOR_SIZE_H);
    const auto v = AxisAnchor(WordAt(bytes, w + 2), WordAt(bytes, w + 4), ANCHOR_MOVE_V, ANCHOR_SIZE_V);
    if (!h || !v) return std::nullopt;
    anchors[WordAt(bytes, w)] = *h | *v;
  }
  return anchors;
}

std::vector<BackgroundBlit> BackgroundBlits(int mode, int clientWidth, int clientHeight, int bitmapWidth,
                                           int bitmapHeight) {
  if (bitmapWidth <= 0 || bitmapHeight <= 0) return {};
  switch (mode) {
    case BG_TOPLEFT:
    case 4:
      return {{0, 0, clientWidth, clientHeight, false}};
    case BG_TILE: {
      std::vector<BackgroundBlit> blits;
      for (int y = 0; y < clientHeight; y += bitmapHeight)
        for (int x = 0; x < clientWidth; x += bitmapWidth) blits.push_back({x, y, clientWidth, clientHeight, false});
      return blits;
    }
    case BG_CENTER:
      // The whole bitmap: a client-sized block would cut a wider one short
      // of the client's right edge.
      return {{(clientWidth - bitmapWidth) / 2, (clientHeight - bitmapHeight) / 2, bitmapWidth, bitmapHeight, false}};
    case BG_STRETCH:
      return {{0, 0, clientWidth, clientHeight, true}};
    default:
      return {};
  }
}

Rect GripArea(const Rect& client, int gripWidth, int gripHeight) {
  return {client.right - gripWidth, client.bottom - gripHeight, client.right, client.bottom};
}

std::array<GripDot, 6> GripDots(const Rect& client) {
  const Rect square{client.right - 3, client.bottom - 3, client.right - 1, client.bottom - 1};
  std::array<GripDot, 6> dots;
  std::size_t n = 0;
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row <= 2 - column; ++row) {
      const Rect light = square.Offset(-4 * column, -4 * row);
      dots[n++] = {light, light.Offset(-1, -1)};
    }
  }
  return dots;
}

}  // namespace qor::mfc
