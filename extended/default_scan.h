#pragma once
// What the default reader makes of a file, line by line, and what it passes
// over: what the reader says it did with each line, set against the
// statements the lines really hold.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "conversion/toolpath.h"
#include "extended/passed_over.h"

namespace kelvo::extended {

struct DefaultReading {
  ToolpathOperation op;  // exactly what the default conversion writes
  PassedOverLog passedOver;
  bool inch = false;      // a UNITS line with INCH was read
  std::string unitsFrom;  // what decided the units, and any hint that they are wrong
  std::size_t ipmLine = 0;  // without INCH: the first FEDRAT that says IPM, from 1
  bool stopped = false;
};

// How a statement fared: "passed over" (none of its lines acted on), "read
// as GOTO" (a keyword inside another statement acted), "continuation lines
// passed over" (only the first of its lines was read). Two misreadings are
// logged as well: a GOTO that names a point ("GOTO/P1", read as the origin)
// and a LOADTL that changes to another tool (the path file holds one). An
// MSYS or CSYS that leaves the points where they are is "passed over:
// places nothing".
// `stop`, when given, is asked now and then; true ends the reading early,
// with `stopped` set and the rest of the result incomplete.
DefaultReading ReadAsDefault(std::string_view text, const std::function<bool()>& stop = {});

}  // namespace kelvo::extended
