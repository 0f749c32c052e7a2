#include "extended/motion_findings.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "extended/machine_state.h"
#include "extended/statements.h"

namespace kelvo::extended {
namespace {

// What the standard reading takes otherwise than the statement means.
constexpr std::array<std::string_view, 6> kMisreadings = {kToolChangeNotRead, kPerRevolutionAsPerMinute,
                                                          kSurfaceSpeedAsRpm, kTextAsNumbers,
                                                          kNegativeFeed,      kZeroFeed};

bool ChangesMotion(const PassedOverEntry& e) {
  // A keyword inside another statement acted: a point, feed or tool from a
  // comment or a continuation line.
  if (e.how.starts_with("read as ")) return true;
  // A line beyond the reading's limit, whatever it held.
  if (e.how == TooLongHow()) return true;
  if (std::find(kMisreadings.begin(), kMisreadings.end(), e.how) != kMisreadings.end()) return true;
  if (e.word == "LOADTL") return e.how.starts_with("another tool");
  if (ClassifyWord(e.word) == WordKind::kMotion) return true;
  // Machine state that moves or turns the points when it is read.
  return e.how == "passed over" && IsFrameWord(e.word);
}

std::string LineList(const PassedOverEntry& e) {
  std::string list;
  for (std::size_t i = 0; i < e.lines.size(); ++i) list += (i == 0 ? "" : ", ") + std::to_string(e.lines[i]);
  if (e.count > e.lines.size()) list += ", ...";
  return list;
}

}  // namespace

std::vector<MotionFinding> MotionFindings(const DefaultReading& reading) {
  std::vector<MotionFinding> findings;
  // Line ends first: they explain what else the reading makes of such a file.
  for (const PassedOverEntry& e : reading.passedOver.entries()) {
    if (e.how == kLineEndsNotSplit) findings.push_back({MotionFinding::Kind::kLineEnds, e.lines.front(), e});
  }
  if (reading.ipmLine != 0) findings.push_back({MotionFinding::Kind::kInchFeed, reading.ipmLine, {}});
  for (const PassedOverEntry& e : reading.passedOver.entries()) {
    if (ChangesMotion(e)) findings.push_back({MotionFinding::Kind::kStatements, 0, e});
  }
  return findings;
}

std::string FindingText(const MotionFinding& f) {
  const PassedOverEntry& e = f.statements;
  switch (f.kind) {
    case MotionFinding::Kind::kInchFeed:
      return "FEDRAT/IPM on line " + std::to_string(f.line) + ", but lengths read as millimetres (no UNITS/INCH)";
    case MotionFinding::Kind::kLineEnds:
      return "line ends of CR alone not split: the lines they end read as one, " +
             std::string(e.count == 1 ? "line " : "lines ") + LineList(e);
    case MotionFinding::Kind::kStatements:
      break;
  }
  return e.word + " " + e.how + ": " + std::to_string(e.count) +
         (e.count == 1 ? " statement, line " : " statements, lines ") + LineList(e);
}

}  // namespace kelvo::extended
