#pragma once
// What the standard reading would pass over or misread in a way that changes
// the toolpath it writes: the findings worth stopping a user for before the
// path file is replaced. Statements that move nothing (PARTNO, PPRINT,
// COOLNT, CUTCOM, UNITS/MM, comments) are left out, so that a warning means
// the robot would follow another path than the CAM system wrote.
//
//   CIRCLE passed over: 12 statements, lines 5, 9, 14, 20, 31, ...
//   FEDRAT/IPM on line 3, but lengths read as millimetres (no UNITS/INCH)
//   LOAD tool change not read: 2 statements, lines 13, 4632
//   line ends of CR alone not split: the lines they end read as one, line 1

#include <cstddef>
#include <string>
#include <vector>

#include "base/language.h"
#include "extended/default_scan.h"
#include "extended/reading_values.h"
#include "extended/passed_over.h"

namespace kelvo::extended {

// In the order of their first appearance.
std::vector<MotionFinding> MotionFindings(const DefaultReading& reading);

// A finding, one line (the examples above; in Japanese "CIRCLE 読み飛ばし: 2
// 文、5、9 行目").
std::string FindingText(const MotionFinding& finding, Language language = Language::kEnglish);

// "line 5", "lines 5, 9, ...", "5、9 行目ほか": the first lines of an entry.
std::string LinesText(const PassedOverEntry& entry, Language language);

}  // namespace kelvo::extended
