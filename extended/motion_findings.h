#pragma once
// What the standard reading would pass over or misread in a way that changes
// the toolpath it writes: the findings worth stopping a user for before the
// path file is replaced. Statements that move nothing (PARTNO, PPRINT,
// COOLNT, CUTCOM, UNITS/MM, comments) are left out, so that a warning means
// the robot would follow another path than the CAM system wrote.
//
//   CIRCLE passed over: 12 statements, lines 5, 9, 14, 20, 31, ...
//   FEDRAT/IPM on line 3, but lengths read as millimetres (no UNITS/INCH)

#include <string>
#include <vector>

#include "extended/default_scan.h"

namespace kelvo::extended {

// One line per finding, in the order of their first appearance.
std::vector<std::string> MotionFindings(const DefaultReading& reading);

}  // namespace kelvo::extended
