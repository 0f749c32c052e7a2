#pragma once
// Locale-free number reading and writing for APT and path files. A decimal
// comma would collide with the column separator, so the full stop is used
// whatever the process locale says.

#include <cstdint>
#include <string_view>

namespace kelvo {

// Value of the longest numeric prefix after leading white space (optional
// sign, digits, decimal point, exponent), correctly rounded; 0 when the text
// does not begin with a number. Overflow gives +-infinity and underflow
// +-0, as the C library's conversion does.
double ParseReal(std::string_view text);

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
