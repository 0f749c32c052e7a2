#include "extended/motion_findings.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "extended/statements.h"

namespace kelvo::extended {
namespace {

// Machine state that moves or turns the points when it is read.
constexpr std::array<std::string_view, 7> kPlacingWords = {"MSYS", "CSYS", "TRANS", "ORIGIN",
                                                           "ROTABL", "ROTHED", "ROTATE"};

bool ChangesMotion(const PassedOverEntry& e) {
  // A keyword inside another statement acted: a point, feed or tool from a
  // comment or a continuation line.
  if (e.how.starts_with("read as ")) return true;
  // A line beyond the reading's limit, whatever it held.
  if (e.how == TooLongHow()) return true;
  if (e.word == "LOADTL") return e.how.starts_with("another tool");
  if (ClassifyWord(e.word) == WordKind::kMotion) return true;
  return e.how == "passed over" &&
         std::find(kPlacingWords.begin(), kPlacingWords.end(), e.word) != kPlacingWords.end();
}

}  // namespace

std::vector<MotionFinding> MotionFindings(const DefaultReading& reading) {
  std::vector<MotionFinding> findings;
  if (reading.ipmLine != 0) findings.push_back({MotionFinding::Kind::kInchFeed, reading.ipmLine, {}});
  for (const PassedOverEntry& e : reading.passedOver.entries()) {
    if (ChangesMotion(e)) findings.push_back({MotionFinding::Kind::kStatements, 0, e});
  }
  return findings;
}

std::string FindingText(const MotionFinding& f) {
  if (f.kind == MotionFinding::Kind::kInchFeed) {
    return "FEDRAT/IPM on line " + std::to_string(f.line) + ", but lengths read as millimetres (no UNITS/INCH)";
  }
  const PassedOverEntry& e = f.statements;
  std::string line = e.word + " " + e.how + ": " + std::to_string(e.count) +
                     (e.count == 1 ? " statement, line " : " statements, lines ");
  for (std::size_t i = 0; i < e.lines.size(); ++i) line += (i == 0 ? "" : ", ") + std::to_string(e.lines[i]);
  if (e.count > e.lines.size()) line += ", ...";
  return line;
}

}  // namespace kelvo::extended
