#include "qor/math/leading_number.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace qor::math {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

bool IsNumberChar(wchar_t c) {
  return (c >= L'0' && c <= L'9') || c == L'.' || c == L'e' || c == L'E' || c == L'+' || c == L'-';
}

// from_chars leaves the value alone when it is out of range; the decimal
// exponent of the first significant digit tells overflow from underflow.
double OutOfRange(std::string_view number, bool negative) {
  std::int64_t magnitude = 0;
  bool significant = false, afterPoint = false;
  std::size_t i = 0;
  for (; i < number.size() && (IsDigit(number[i]) || number[i] == '.'); ++i) {
    if (number[i] == '.') {
      afterPoint = true;
    } else if (!afterPoint) {
      if (significant || number[i] != '0') {
        significant = true;
        ++magnitude;
      }
    } else if (!significant) {
      if (number[i] != '0') significant = true;
      else --magnitude;
    }
  }
  if (i < number.size()) {  // the exponent: from_chars accepted it, so it is well formed
    ++i;
    const bool expNegative = number[i] == '-';
    if (number[i] == '+' || number[i] == '-') ++i;
    std::int64_t e = 0;
    for (; i < number.size(); ++i) e = e < 1'000'000'000 ? e * 10 + (number[i] - '0') : e;
    magnitude += expNegative ? -e : e;
  }
  const double v = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -v : v;
}

}  // namespace

double ParseLeadingNumber(std::wstring_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  // Narrow the candidate characters; from_chars then finds the longest number among them.
  std::string candidate;
  for (; i < text.size() && IsNumberChar(text[i]); ++i) candidate += static_cast<char>(text[i]);
  const bool startsNumber =
      !candidate.empty() &&
      (IsDigit(candidate[0]) || (candidate[0] == '.' && candidate.size() > 1 && IsDigit(candidate[1])));
  if (!startsNumber) return 0.0;
  double value = 0.0;
  const char* first = candidate.data();
  const auto [end, ec] = std::from_chars(first, first + candidate.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    return OutOfRange(std::string_view(first, static_cast<std::size_t>(end - first)), negative);
  }
  if (ec != std::errc()) return 0.0;
  return negative ? -value : value;
}

}  // namespace qor::math
