#pragma once
// Reads the number a text begins with, as the C library's string-to-double
// conversion would, but always with the full stop as decimal point: under a
// locale with a decimal comma the C library would read "1.5" as 1.

#include <string_view>

namespace qor::math {

// Value of the longest decimal number at the start of the text, after
// leading white space: optional sign, digits with an optional point, an
// optional exponent. 0.0 when the text does not begin with one. Only decimal
// forms count ("inf", "nan" and hexadecimal texts give 0.0). Magnitudes
// beyond the double range give +-infinity, those below it +-0.0.
double ParseLeadingNumber(std::wstring_view text);

}  // namespace qor::math
