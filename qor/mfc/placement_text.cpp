#include "qor/mfc/placement_text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace qor::mfc {
namespace {

constexpr std::wstring_view kFormat = L"flags(%d),showCmd(%d),ptMin(%d,%d),ptMax(%d,%d),rcNormal(%d,%d,%d,%d)";
constexpr int kNumbers = 10;

bool IsScanfSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// One "%d": optional white space, optional sign, at least one digit.
// Nothing when there is no number or it does not fit 32 bits.
std::optional<int> ReadNumber(std::wstring_view text, size_t& at) {
  while (at < text.size() && IsScanfSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
  const size_t first = at;
  long long value = 0;
  for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
    value = value * 10 + (text[at] - L'0');
    if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (at == first) return std::nullopt;
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

// The numbers of the text in format order; fewer when the text stops matching.
int Scan(std::wstring_view text, int (&numbers)[kNumbers]) {
  int count = 0;
  size_t at = 0;
  for (size_t f = 0; f < kFormat.size(); ++f) {
    if (kFormat.compare(f, 2, L"%d") == 0) {
      const std::optional<int> number = ReadNumber(text, at);
      if (!number) return count;
      numbers[count++] = *number;
      ++f;
    } else if (at < text.size() && text[at] == kFormat[f]) {
      ++at;
    } else {
      return count;
    }
  }
  return count;
}

void AppendNumber(std::wstring& out, int value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace

std::wstring FormatPlacement(const Placement& p) {
  const int numbers[kNumbers] = {static_cast<int>(p.showCmd), static_cast<int>(p.flags), p.minX, p.minY,
                                 p.maxX, p.maxY, p.normal.left, p.normal.right, p.normal.top, p.normal.bottom};
  std::wstring text;
  int n = 0;
  for (size_t f = 0; f < kFormat.size(); ++f) {
    if (kFormat.compare(f, 2, L"%d") == 0) {
      AppendNumber(text, numbers[n++]);
      ++f;
    } else {
      text += kFormat[f];
    }
  }
  return text;
}

std::optional<Placement> ParsePlacement(std::wstring_view text) {
  int n[kNumbers];
  if (Scan(text, n) != kNumbers) return std::nullopt;
  Placement p;
  p.showCmd = static_cast<std::uint32_t>(n[0]);
  p.flags = static_cast<std::uint32_t>(n[1]);
  p.minX = n[2];
  p.minY = n[3];
  p.maxX = n[4];
  p.maxY = n[5];
  p.normal = {n[6], n[8], n[7], n[9]};
  if (p.showCmd < PLACEMENT_SHOW_NORMAL || p.showCmd > PLACEMENT_SHOW_MAXIMIZED) return std::nullopt;
  const long long width = static_cast<long long>(p.normal.right) - p.normal.left;
  const long long height = static_cast<long long>(p.normal.bottom) - p.normal.top;
  if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() ||
      height > std::numeric_limits<int>::max())
    return std::nullopt;
  return p;
}

void KeepOnScreen(Rect& normal, int screenWidth, int screenHeight) {
  const bool overlaps = std::max(normal.left, 0) < std::min(normal.right, screenWidth) &&
                        std::max(normal.top, 0) < std::min(normal.bottom, screenHeight);
  if (!overlaps) normal = {0, 0, normal.Width(), normal.Height()};
}

}  // namespace qor::mfc
