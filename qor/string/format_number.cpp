#include "qor/string/format_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qor::string {
namespace {

// Far beyond the precision of a double; keeps the text and its buffer small.
constexpr int kMaxDecimals = 100;

// Rounds to the given number of decimals, halves towards plus infinity.
double RoundStage(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  // From 2^52 on a double has no fraction left to round, and scaling back
  // would only add an error: 1e20 would come back as 99999999999999983616.
  if (!(std::fabs(scaled) < 0x1p52)) return value;
  return std::floor(scaled + 0.5) / scale;
}

double RoundDecimals(double value, int decimals) {
  return RoundStage(RoundStage(value, decimals + 1), decimals);
}

}  // namespace

std::wstring FormatNumber(double value, int decimals) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  // Room for the 309 integer digits of the largest double, sign, point and decimals.
  std::string buffer(static_cast<std::size_t>(decimals) + 320, '\0');
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), RoundDecimals(value, decimals),
                                    std::chars_format::fixed, decimals);
  buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
  if (buffer.find('.') != std::string::npos) {
    buffer.erase(buffer.find_last_not_of('0') + 1);
    if (buffer.back() == '.') buffer.pop_back();
  }
  return std::wstring(buffer.begin(), buffer.end());
}

}  // namespace qor::string
