#include "extended/cycle.h"

#include <algorithm>
#include <cmath>

#include "extended/statements.h"

namespace kelvo::extended {
namespace {

std::optional<CycleKind> KindOf(std::string_view form) {
  if (IsWord(form, "DRILL")) return CycleKind::kDrill;
  if (IsWord(form, "DEEP") || IsWord(form, "DEEP2")) return CycleKind::kDeep;
  if (IsWord(form, "BRKCHP")) return CycleKind::kChipBreak;
  if (IsWord(form, "TAP") || IsWord(form, "BORE") || IsWord(form, "REAM")) return CycleKind::kFeedOut;
  return std::nullopt;
}

constexpr int kMaxPecks = 1000;  // a 0.1 mm peck in a 100 mm hole

CycleStatement Unknown(std::string error) { return {CycleStatement::Kind::kUnknown, {}, std::move(error)}; }

}  // namespace

std::optional<FeedUnit> FeedUnitOf(std::string_view arg) {
  if (IsWord(arg, "IPM")) return FeedUnit::kIpm;
  if (IsWord(arg, "MMPM")) return FeedUnit::kMmpm;
  if (IsWord(arg, "IPR")) return FeedUnit::kIpr;
  if (IsWord(arg, "MMPR")) return FeedUnit::kMmpr;
  return std::nullopt;
}

// <cycle> = form { number | keyword number | feed-unit number }
// where the numbers without a keyword are depth, clearance, retract in turn.
CycleStatement ParseCycle(const std::vector<std::string>& args) {
  if (args.empty()) return Unknown("no form");
  if (IsWord(args[0], "OFF") || IsWord(args[0], "NOMORE")) return {CycleStatement::Kind::kOff, {}, {}};
  if (args.size() == 1 && IsWord(args[0], "ON")) return {CycleStatement::Kind::kOn, {}, {}};
  const auto kind = KindOf(args[0]);
  if (!kind) return Unknown("unknown form " + args[0]);
  CycleStatement c{CycleStatement::Kind::kStart, {}, {}};
  c.cycle.kind = *kind;
  bool depthGiven = false;
  std::size_t positional = 0;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (const auto v = NumberValue(a)) {
      if (std::fabs(*v) > kMaxCoordinate) return Unknown("value out of range");
      if (positional == 0) c.cycle.depth = *v, depthGiven = true;
      else if (positional == 1) c.cycle.clearance = *v;
      else if (positional == 2) c.cycle.retract = *v;
      else return Unknown("more values than depth, clearance and retract");
      ++positional;
      continue;
    }
    std::optional<double> value;
    if (i + 1 < args.size()) value = NumberValue(args[i + 1]);
    if (IsWord(a, "DWELL")) {  // a pause: no motion
      i += value ? 1 : 0;
      continue;
    }
    if (!value) return Unknown(a + " without a value");
    if (std::fabs(*value) > kMaxCoordinate) return Unknown("value out of range");
    ++i;
    if (const auto unit = FeedUnitOf(a)) c.cycle.feed = GivenFeed{*value, *unit};
    else if (IsWord(a, "FEDTO") || IsWord(a, "DEPTH")) c.cycle.depth = *value, depthGiven = true;
    else if (IsWord(a, "RAPTO") || IsWord(a, "CLEAR")) c.cycle.clearance = *value;
    else if (IsWord(a, "RTRCTO")) c.cycle.retract = *value;
    else if (IsWord(a, "1STPECK")) c.cycle.firstPeck = *value;
    else if (IsWord(a, "SUBPECK")) c.cycle.peck = *value;
    else if (IsWord(a, "STEP")) c.cycle.firstPeck = c.cycle.peck = *value;
    else return Unknown("unknown word " + a);
  }
  if (!depthGiven) return Unknown("no depth");
  if (c.cycle.firstPeck == 0) c.cycle.firstPeck = c.cycle.peck;
  if (c.cycle.peck == 0) c.cycle.peck = c.cycle.firstPeck;
  const bool pecks = c.cycle.kind == CycleKind::kDeep || c.cycle.kind == CycleKind::kChipBreak;
  if (pecks && !(c.cycle.peck > 0)) return Unknown("no peck");
  if (!pecks && c.cycle.peck != 0) return Unknown("pecks in a cycle that does not peck");
  if (c.cycle.peck < 0 || c.cycle.firstPeck < 0) return Unknown("negative peck");
  if (pecks && std::fabs(c.cycle.depth) / std::min(c.cycle.firstPeck, c.cycle.peck) > kMaxPecks) {
    return Unknown("more than " + std::to_string(kMaxPecks) + " pecks");
  }
  return c;
}

std::vector<HoleMove> HoleMoves(const HoleCycle& cycle, Vec3 hole, Vec3 axis) {
  const auto at = [&](double height) { return hole + height * axis; };  // height above the hole's top
  const double clearance = cycle.clearance, retract = cycle.retract.value_or(clearance);
  const double bottom = -cycle.depth;
  std::vector<HoleMove> moves;
  moves.push_back({at(retract), true});
  if (retract != clearance) moves.push_back({at(clearance), true});
  if (cycle.kind == CycleKind::kDrill || cycle.kind == CycleKind::kFeedOut) {
    moves.push_back({at(bottom), false});
    if (cycle.kind == CycleKind::kFeedOut) moves.push_back({at(clearance), false});
  } else {
    double reached = 0;  // depth below the top
    double step = cycle.firstPeck;
    while (true) {
      const double target = std::min(cycle.depth, reached + step);
      moves.push_back({at(-target), false});
      reached = target;
      // A peck that cannot make headway would never reach the depth.
      if (reached >= cycle.depth || !(step > 0)) break;
      const double backOff = std::min(-reached + kPeckBackOff, clearance);
      if (cycle.kind == CycleKind::kDeep) {
        moves.push_back({at(clearance), true});
        moves.push_back({at(backOff), true});
      } else {
        moves.push_back({at(backOff), true});
      }
      step = cycle.peck;
    }
  }
  moves.push_back({at(retract), true});
  return moves;
}

}  // namespace kelvo::extended
