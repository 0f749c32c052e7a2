#pragma once
// Locale-free number reading and writing for APT and path files. A decimal
// comma would collide with the column separator, so the full stop is used
// whatever the process locale says.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelvo {

// Value of the longest numeric prefix after leading white space (optional
// sign, digits, decimal point, exponent), correctly rounded; 0 when the text
// does not begin with a number. A value beyond the double range clamps to
// the largest finite one; one too small for it gives +-0.
double ParseReal(std::string_view text);

namespace detail {
// The bytes at q, up to 8 and not past `end`, the first in the lowest byte;
// zero bytes stand for those past the end.
inline std::uint64_t LoadUpTo8(const char* q, const char* end) {
  std::uint64_t v = 0;
  if (end - q >= 8) {
    std::memcpy(&v, q, 8);
    return v;
  }
  for (const char* b = end; b != q;) v = v << 8 | static_cast<unsigned char>(*--b);
  return v;
}

// How many of the bytes of v, from the lowest, are decimal digits (0 to 8).
inline int LeadingDigits(std::uint64_t v) {
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const std::uint64_t atLeast0 = (v | kHigh) - 0x3030303030303030u;  // high bit: low 7 bits >= '0'
  const std::uint64_t above9 = (v & ~kHigh) + 0x4646464646464646u;   // high bit: low 7 bits > '9'
  const std::uint64_t notDigit = (~atLeast0 | above9 | v) & kHigh;
  return notDigit != 0 ? std::countr_zero(notDigit) >> 3 : 8;
}

// Skips the decimal digits at q, appending them to m when `kValue`; returns
// the end of the digits. Without the value, eight are looked at at once;
// with it, four are taken at once where they are all digits.
template <bool kValue>
inline const char* AccumulateDigits(const char* q, const char* end, std::uint64_t& m) {
  if constexpr (!kValue) {
    for (int n = 8; n == 8; q += n) n = LeadingDigits(LoadUpTo8(q, end));
    return q;
  }
  while (end - q >= 4) {
    std::uint32_t v;
    std::memcpy(&v, q, 4);
    if (((v & 0xF0F0F0F0u) | (((v + 0x06060606u) & 0xF0F0F0F0u) >> 4)) != 0x33333333u) break;  // not 4 digits
    v &= 0x0F0F0F0Fu;
    v = (v * 10 + (v >> 8)) & 0x00FF00FFu;
    v = (v * 100 + (v >> 16)) & 0xFFFFu;
    m = m * 10000 + v;  // wraps only for more than 19 digits, which are refused
    q += 4;
  }
  for (unsigned d; q != end && (d = static_cast<unsigned char>(*q) - unsigned{'0'}) < 10; ++q) m = m * 10 + d;
  return q;
}
}  // namespace detail

// A plain decimal as written: its digits as one integer, how many of them
// follow the point, its sign.
struct PlainDecimal {
  std::uint64_t digits;
  int fraction;
  bool negative;

  double Value() const {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double v = static_cast<double>(digits) / kPow10[fraction];
    return negative ? -v : v;
  }
};

// ParsePlainDecimal in parts, without making the value. With `kValue`
// false the digits are only counted (d.digits is 0): whether the number
// would be read, and how far.
template <bool kValue = true>
inline bool ScanPlainDecimal(const char*& p, const char* end, PlainDecimal& d) {
  const char* q = p;
  d.negative = q != end && *q == '-';
  if (q != end && (*q == '-' || *q == '+')) ++q;
  std::uint64_t m = 0;
  const char* const intStart = q;
  q = detail::AccumulateDigits<kValue>(q, end, m);
  std::ptrdiff_t digits = q - intStart, fraction = 0;
  if (q != end && *q == '.') {
    const char* const fracStart = ++q;
    q = detail::AccumulateDigits<kValue>(q, end, m);
    fraction = q - fracStart;
    digits += fraction;
  }
  if (digits == 0 || digits > 19) return false;
  if constexpr (kValue) {
    if (m > (std::uint64_t{1} << 53)) return false;
  } else if (digits > 15) {  // below 10^15 the digits are within 2^53
    const char* again = p;
    return ScanPlainDecimal<true>(again, end, d) && (p = again, true);
  }
  if (q != end && (*q == 'e' || *q == 'E')) return false;  // exponents take the general path
  d.digits = m;
  d.fraction = static_cast<int>(fraction);
  p = q;
  return true;
}

// Fast path of ParseReal for the plain decimals CAM systems write
// ("-109.878728"): reads [sign] digits [. digits] at p without leading white
// space. Succeeds, advancing p past the number, only when the result is
// exact by construction (at most 2^53 as an integer over a power of ten up to
// 10^22, one correctly rounded division); otherwise returns false and leaves
// p as it was, and ParseReal's general path decides.
inline bool ParsePlainDecimal(const char*& p, const char* end, double& value) {
  PlainDecimal d;
  if (!ScanPlainDecimal(p, end, d)) return false;
  value = d.Value();
  return true;
}

// Value of the longest integer prefix after leading white space (optional
// sign, digits); 0 when there is none. Clamped to the 32-bit range.
std::int32_t ParseInt(std::string_view text);

// The C library's white-space test for the bytes of our decoded text.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Longest text FormatFixed6 writes: sign, 309 integer digits, point, 6 digits.
inline constexpr int kFixed6MaxChars = 1 + 309 + 1 + 6;

// Writes v as printf's "%.6f" does (rounded to nearest, ties to even on the
// exact binary value; "-0.000000" for negative zero; "inf"/"nan" spelled as
// glibc spells them). Returns the end of the written text; no terminator.
char* FormatFixed6(double v, char* out);

}  // namespace kelvo
