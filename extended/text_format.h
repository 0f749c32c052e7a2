#pragma once
// Fixed-point number text for reports and pictures, free of the locale.

#include <charconv>
#include <string>

namespace kelvo::extended {

// v with `decimals` digits after the point ("-12.346"); "inf" and "nan" as to_chars spells them.
inline std::string Fixed(double v, int decimals) {
  char buf[400];  // the largest double, fixed, with a few decimals
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace kelvo::extended
