#include "extended/cycle.h"

#include <algorithm>
#include <cmath>

#include "extended/statements.h"

namespace kelvo::extended {
namespace {

std::optional<CycleKind> KindOf(std::string_view form) {
  if (IsWord(form, "DRILL") || IsWord(form, "FACE") || IsWord(form, "CSINK") || IsWord(form, "THRU")) {
    return CycleKind::kDrill;
  }
  if (IsWord(form, "DEEP") || IsWord(form, "DEEP2")) return CycleKind::kDeep;
  if (IsWord(form, "BRKCHP")) return CycleKind::kChipBreak;
  if (IsWord(form, "TAP") || IsWord(form, "BORE") || IsWord(form, "REAM")) return CycleKind::kFeedOut;
  return std::nullopt;
}

// Words that change no motion, with a value or without one.
bool MovesNothing(std::string_view word) {
  for (const char* w : {"DWELL", "ORIENT", "TIMES", "REV", "DRAG", "NODRAG", "AUTO"}) {
    if (IsWord(word, w)) return true;
  }
  return false;
}

constexpr int kMaxPecks = 1000;  // a 0.1 mm peck in a 100 mm hole

CycleStatement Unknown(Why why, std::vector<std::string> args = {}) {
  return {CycleStatement::Kind::kUnknown, {}, {why, std::move(args)}};
}

// The arguments' items: blanks separate values as commas do.
std::vector<std::string_view> Items(const std::vector<std::string>& args) {
  std::vector<std::string_view> items;
  for (const std::string& a : args) {
    std::string_view rest = a;
    while (!rest.empty()) {
      const std::size_t blank = rest.find(' ');
      if (blank != 0) items.push_back(rest.substr(0, blank));
      if (blank == std::string_view::npos) break;
      rest.remove_prefix(blank + 1);
    }
  }
  return items;
}

}  // namespace

std::optional<FeedUnit> FeedUnitOf(std::string_view arg) {
  if (IsWord(arg, "IPM")) return FeedUnit::kIpm;
  if (IsWord(arg, "MMPM")) return FeedUnit::kMmpm;
  if (IsWord(arg, "IPR")) return FeedUnit::kIpr;
  if (IsWord(arg, "MMPR")) return FeedUnit::kMmpr;
  return std::nullopt;
}

// <cycle> = form { qualifier | number | keyword number | feed-unit number | number feed-unit }
// The numbers without a keyword are, in turn, depth, clearance, retract (a
// pecking form: depth, clearance, peck; a tap with no feed unit: depth,
// pitch, clearance). A feed unit takes the number before it when two or more
// numbers without a keyword stand before it (depth, feed, unit), else the
// number after it.
CycleStatement ParseCycle(const std::vector<std::string>& args) {
  const std::vector<std::string_view> items = Items(args);
  if (items.empty()) return Unknown(Why::kNoForm);
  if (IsWord(items[0], "OFF") || IsWord(items[0], "NOMORE")) return {CycleStatement::Kind::kOff, {}, {}};
  if (items.size() == 1 && IsWord(items[0], "ON")) return {CycleStatement::Kind::kOn, {}, {}};
  if (IsWord(items[0], "INIT") || IsWord(items[0], "AVOID")) return {CycleStatement::Kind::kNone, {}, {}};
  const auto kind = KindOf(items[0]);
  if (!kind) return Unknown(Why::kUnknownForm, {std::string(items[0])});
  CycleStatement c{CycleStatement::Kind::kStart, {}, {}};
  HoleCycle& cycle = c.cycle;
  cycle.kind = *kind;
  const bool tap = IsWord(items[0], "TAP");
  std::optional<double> depth, clearance;
  std::vector<double> positional;
  bool lastPositional = false;  // the item before is a number without a keyword
  const auto valueAt = [&](std::size_t i) { return i < items.size() ? NumberValue(items[i]) : std::nullopt; };
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::string_view a = items[i];
    const bool afterPositional = lastPositional;
    lastPositional = false;
    if (const auto v = NumberValue(a)) {
      if (std::fabs(*v) > kMaxCoordinate) return Unknown(Why::kOutOfRange);
      positional.push_back(*v);
      lastPositional = true;
      continue;
    }
    const std::string word(a);
    if (IsWord(a, "DEEP")) cycle.kind = CycleKind::kDeep;
    else if (IsWord(a, "BRKCHP")) cycle.kind = CycleKind::kChipBreak;
    else if (IsWord(a, "G98")) cycle.retractToStart = true;
    else if (IsWord(a, "G99")) cycle.retractToStart = false, cycle.retract.reset();
    else if (IsWord(a, "BACK")) return Unknown(Why::kBackBoring);
    else if (MovesNothing(a)) i += valueAt(i + 1) ? 1 : 0;
    else if (const auto unit = FeedUnitOf(a)) {
      if (afterPositional && (positional.size() >= 2 || !valueAt(i + 1))) {
        cycle.feed = GivenFeed{positional.back(), *unit};
        positional.pop_back();
      } else if (const auto v = valueAt(i + 1)) {
        if (std::fabs(*v) > kMaxCoordinate) return Unknown(Why::kOutOfRange);
        cycle.feed = GivenFeed{*v, *unit};
        ++i;
      } else {
        return Unknown(Why::kWithoutValue, {word});
      }
    } else if (IsWord(a, "RTRCTO") && i + 1 < items.size() && IsWord(items[i + 1], "AUTO")) {
      cycle.retractToStart = true;
      ++i;
    } else {
      const auto value = valueAt(i + 1);
      if (!value) return Unknown(Why::kWithoutValue, {word});
      if (std::fabs(*value) > kMaxCoordinate) return Unknown(Why::kOutOfRange);
      ++i;
      if (IsWord(a, "FEDTO") || IsWord(a, "DEPTH")) depth = *value;
      else if (IsWord(a, "RAPTO") || IsWord(a, "CLEAR")) clearance = std::max(clearance.value_or(*value), *value);
      else if (IsWord(a, "RTRCTO")) cycle.retract = *value, cycle.retractToStart = false;
      else if (IsWord(a, "RETURN")) {
        // 0: back up to the retract plane, where the tool came from.
        if (*value == 0) cycle.retractToStart = true;
        else cycle.retract = *value, cycle.retractToStart = false;
      } else if (IsWord(a, "1STPECK")) cycle.firstPeck = *value;
      else if (IsWord(a, "SUBPECK")) cycle.peck = *value;
      else if (IsWord(a, "STEP") || IsWord(a, "INCR")) cycle.firstPeck = cycle.peck = *value;
      else if (IsWord(a, "PECKING")) {
        cycle.firstPeck = cycle.peck = *value;
        if (const auto next = valueAt(i + 1)) cycle.peck = *next, ++i;
      } else {
        return Unknown(Why::kUnknownWord, {word});
      }
    }
  }
  // A drill given pecks pecks.
  if (cycle.kind == CycleKind::kDrill && (cycle.peck != 0 || cycle.firstPeck != 0)) cycle.kind = CycleKind::kDeep;
  const bool pecks = cycle.kind == CycleKind::kDeep || cycle.kind == CycleKind::kChipBreak;
  const bool pitch = tap && !cycle.feed;
  std::optional<double> retract, peck, pitchValue;
  std::vector<std::optional<double>*> slots;
  if (!depth) slots.push_back(&depth);
  if (pitch) slots.push_back(&pitchValue);
  if (!clearance) slots.push_back(&clearance);
  slots.push_back(pecks && cycle.peck == 0 && cycle.firstPeck == 0 ? &peck : &retract);
  if (positional.size() > slots.size()) return Unknown(Why::kMoreThanDepthClearanceRetract);
  for (std::size_t i = 0; i < positional.size(); ++i) *slots[i] = positional[i];
  if (!depth) return Unknown(Why::kNoDepth);
  if (pitch && !(pitchValue > 0.0)) return Unknown(Why::kNoPitch);
  if (pitch) cycle.feed = GivenFeed{*pitchValue, FeedUnit::kPitch};
  if (retract) cycle.retract = *retract, cycle.retractToStart = false;
  if (peck) cycle.firstPeck = cycle.peck = *peck;
  cycle.depth = *depth < 0 ? -*depth : *depth;
  cycle.clearance = clearance.value_or(0);
  if (cycle.firstPeck == 0) cycle.firstPeck = cycle.peck;
  if (cycle.peck == 0) cycle.peck = cycle.firstPeck;
  // A pecking form given no peck (CYCLE/DRILL,DEEP,...): one pass to the depth.
  if (pecks && cycle.peck == 0 && cycle.depth > 0) cycle.firstPeck = cycle.peck = cycle.depth;
  if (pecks && !(cycle.peck > 0)) return Unknown(Why::kNoPeck);
  if (!pecks && cycle.peck != 0) return Unknown(Why::kPecksNotPecking);
  if (cycle.peck < 0 || cycle.firstPeck < 0) return Unknown(Why::kNegativePeck);
  if (pecks && cycle.depth / std::min(cycle.firstPeck, cycle.peck) > kMaxPecks) {
    return Unknown(Why::kTooManyPecks, {std::to_string(kMaxPecks)});
  }
  return c;
}

std::vector<HoleMove> HoleMoves(const HoleCycle& cycle, Vec3 hole, Vec3 axis, std::optional<Vec3> from,
                                std::optional<double> start, bool oneFeed) {
  const auto at = [&](double height) { return hole + height * axis; };  // height above the hole's top
  const double clearance = cycle.clearance;
  // Never across to the hole, nor up to the next, below the clearance.
  double retract = std::max(cycle.retract.value_or(clearance), clearance);
  if (cycle.retractToStart && start) retract = std::max(retract, *start);
  const double bottom = -cycle.depth;
  std::vector<HoleMove> moves;
  if (from) {
    const double height = Dot(*from - hole, axis);
    if (height < retract - 1e-9) moves.push_back({*from + (retract - height) * axis, true});
  }
  moves.push_back({at(retract), true});
  if (oneFeed) {
    moves.push_back({at(bottom), false});
    moves.push_back({at(retract), true});
    return moves;
  }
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
