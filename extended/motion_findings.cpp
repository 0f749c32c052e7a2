#include "extended/motion_findings.h"

#include "extended/machine_state.h"
#include "extended/outcome_text.h"
#include "extended/statements.h"

namespace kelvo::extended {
namespace {

bool ChangesMotion(const PassedOverEntry& e) {
  switch (e.how.id) {
    case HowId::kReadAs:  // a keyword inside another statement acted: a point, feed or tool from a comment or a continuation line
    case HowId::kTooLong:  // a line beyond the reading's limit, whatever it held
    case HowId::kToolChangeNotRead:
    case HowId::kPerRevolutionAsPerMinute:
    case HowId::kSurfaceSpeedAsRpm:
    case HowId::kTextAsNumbers:
    case HowId::kNegativeFeed:
    case HowId::kZeroFeed:
      return true;
    default:
      break;
  }
  if (e.word == "LOADTL") return e.how.id == HowId::kAnotherTool;
  if (ClassifyWord(e.word) == WordKind::kMotion) return true;
  // Machine state that moves or turns the points when it is read.
  return e.how.id == HowId::kPassedOver && IsFrameWord(e.word);
}

}  // namespace

std::vector<MotionFinding> MotionFindings(const DefaultReading& reading) {
  std::vector<MotionFinding> findings;
  // Line ends first: they explain what else the reading makes of such a file.
  for (const PassedOverEntry& e : reading.passedOver.entries()) {
    if (e.how.id == HowId::kLineEndsNotSplit) findings.push_back({MotionFinding::Kind::kLineEnds, e.lines.front(), e});
  }
  if (reading.ipmLine != 0) findings.push_back({MotionFinding::Kind::kInchFeed, reading.ipmLine, {}});
  for (const PassedOverEntry& e : reading.passedOver.entries()) {
    if (ChangesMotion(e)) findings.push_back({MotionFinding::Kind::kStatements, 0, e});
  }
  return findings;
}

std::string LinesText(const PassedOverEntry& e, Language language) {
  std::string list;
  for (std::size_t i = 0; i < e.lines.size(); ++i) {
    list += (i == 0 ? "" : Worded(Sentence::kListSeparator, language)) + std::to_string(e.lines[i]);
  }
  if (e.count > e.lines.size()) return Worded(Sentence::kLinesAndMore, language, {list});
  return Worded(e.count == 1 ? Sentence::kOneLine : Sentence::kLines, language, {list});
}

std::string FindingText(const MotionFinding& f, Language language) {
  const PassedOverEntry& e = f.statements;
  switch (f.kind) {
    case MotionFinding::Kind::kInchFeed:
      return Worded(Sentence::kFindingInchFeed, language, {std::to_string(f.line)});
    case MotionFinding::Kind::kLineEnds:
      return Worded(Sentence::kFindingLineEnds, language, {LinesText(e, language)});
    case MotionFinding::Kind::kStatements:
      break;
  }
  return Worded(e.count == 1 ? Sentence::kFindingOne : Sentence::kFindingMany, language,
                {WordOf(e, language), Worded(e.how, language), std::to_string(e.count), LinesText(e, language)});
}

}  // namespace kelvo::extended
