#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <climits>
#include <cstring>
#include <limits>

namespace kelvo {
namespace {

__extension__ typedef unsigned __int128 uint128;  // GCC and Clang on 64-bit targets

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars reports out_of_range without a value; decide between overflow
// and underflow from the decimal magnitude of the text.
double OutOfRangeValue(const char* p, const char* end, bool negative) {
  long long magnitude = 0;  // decimal exponent of the first non-zero digit, roughly
  bool seenNonZero = false, afterPoint = false;
  long long intDigits = 0, leadingFractionZeros = 0;
  for (; p < end; ++p) {
    if (*p == '.') { afterPoint = true; continue; }
    if (!IsDigit(*p)) break;
    if (!afterPoint) {
      if (seenNonZero || *p != '0') { seenNonZero = true; ++intDigits; }
    } else if (!seenNonZero) {
      if (*p == '0') ++leadingFractionZeros; else seenNonZero = true;
    }
  }
  magnitude = intDigits > 0 ? intDigits : -leadingFractionZeros;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool expNegative = false;
    if (p < end && (*p == '+' || *p == '-')) expNegative = *p++ == '-';
    long long e = 0;
    for (; p < end && IsDigit(*p); ++p) e = e < 100000000 ? e * 10 + (*p - '0') : e;
    magnitude += expNegative ? -e : e;
  }
  // Too large clamps to the largest finite value: "inf" has no place in a path file.
  const double v = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
  return negative ? -v : v;
}

}  // namespace

double ParseReal(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && IsSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Only decimal numbers count: "INF", "NAN" and hexadecimal forms are words here.
  if (p == end || !(IsDigit(*p) || (*p == '.' && p + 1 < end && IsDigit(p[1])))) return 0.0;
  double value = 0.0;
  if (const char* q = p; ParsePlainDecimal(q, end, value)) return negative ? -value : value;
  const auto [ptr, ec] = std::from_chars(p, end, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) return OutOfRangeValue(p, end, negative);
  if (ec != std::errc()) return 0.0;
  return negative ? -value : value;
}

std::int32_t ParseInt(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && IsSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  long long v = 0;
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  for (; p < end && IsDigit(*p); ++p) {
    v = v * 10 + (*p - '0');
    if (v > kLimit) v = kLimit;  // clamp; keeps the loop free of overflow
  }
  if (negative) return static_cast<std::int32_t>(-v < INT_MIN ? INT_MIN : -v);
  return static_cast<std::int32_t>(v > INT_MAX ? INT_MAX : v);
}

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes v (below 10^12) without leading zeros, straight into place.
char* WriteUnsigned(std::uint64_t v, char* out) {
  int digits = 1;
  for (std::uint64_t limit = 10; digits < 12 && v >= limit; limit *= 10) ++digits;
  char* p = out + digits;
  while (v >= 100) {
    const auto r = static_cast<unsigned>(v % 100);
    v /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * r, 2);
  }
  if (v >= 10) {
    std::memcpy(p - 2, kDigitPairs + 2 * v, 2);
  } else {
    p[-1] = static_cast<char>('0' + v);
  }
  return out + digits;
}

char* WriteSixDigits(unsigned v, char* out) {
  const unsigned hi = v / 10000, rest = v % 10000;
  std::memcpy(out, kDigitPairs + 2 * hi, 2);
  std::memcpy(out + 2, kDigitPairs + 2 * (rest / 100), 2);
  std::memcpy(out + 4, kDigitPairs + 2 * (rest % 100), 2);
  return out + 6;
}

// Writes units / 10^6 with six decimals.
char* WriteUnits(bool negative, std::uint64_t units, char* out) {
  if (negative) *out++ = '-';
  out = WriteUnsigned(units / 1000000, out);
  *out++ = '.';
  return WriteSixDigits(static_cast<unsigned>(units % 1000000), out);
}

}  // namespace

char* FormatFixed6(double v, char* out) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7ff) {
    const char* text = fraction ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf");
    const std::size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return out + n;
  }
  // Usually |v| * 10^6 in doubles decides the rounding on its own: below 2^40
  // it is within 2^-14 of the exact product, so unless its fraction lies
  // near one half, rounding it rounds the exact value.
  const double scaledApprox = std::fabs(v) * 1e6;
  if (scaledApprox < 1099511627776.0) {  // 2^40
    const auto whole = static_cast<std::uint64_t>(scaledApprox);
    const double rest = scaledApprox - static_cast<double>(whole);
    if (std::fabs(rest - 0.5) > 0.0009765625) {  // 2^-10
      return WriteUnits(negative, whole + (rest > 0.5 ? 1 : 0), out);
    }
  }
  // v = m * 2^e exactly.
  const std::uint64_t m = biased ? fraction | (std::uint64_t{1} << 52) : fraction;
  const int e = biased ? biased - 1075 : -1074;

  if (e >= 0) {
    // |v| >= 2^52: whole numbers beyond the integer path below.
    return std::to_chars(out, out + kFixed6MaxChars, v, std::chars_format::fixed, 6).ptr;
  }
  // units = round(|v| * 10^6) = round(m * 10^6 / 2^s), ties to even.
  const int s = -e;
  const uint128 scaled = static_cast<uint128>(m) * 1000000u;  // < 2^73
  std::uint64_t units = 0;  // for s >= 127 the value is below 2^-54 units: neither reaches nor ties half
  if (s < 127) {
    uint128 q = scaled >> s;
    const uint128 r = scaled - (q << s);
    const uint128 half = static_cast<uint128>(1) << (s - 1);
    if (r > half || (r == half && (q & 1))) ++q;
    if (q >= static_cast<uint128>(1000000000000000000ull)) {
      return std::to_chars(out, out + kFixed6MaxChars, v, std::chars_format::fixed, 6).ptr;
    }
    units = static_cast<std::uint64_t>(q);
  }
  return WriteUnits(negative, units, out);
}

}  // namespace kelvo
