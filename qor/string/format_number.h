#pragma once
// The number format of calculating edits: a fixed number of decimals,
// without trailing zeros or a trailing point.

#include <string>

namespace qor::string {

// Rounds value in two stages, first to decimals + 1 and then to decimals
// places, halves upwards (1.23449 -> 1.2345 -> 1.235), writes it with that
// many decimals (always with a full stop) and drops trailing zeros after the
// point and then a trailing point: 2.500 -> "2.5", 7.000 -> "7". Decimals
// are taken between 0 and 100.
std::wstring FormatNumber(double value, int decimals);

}  // namespace qor::string
