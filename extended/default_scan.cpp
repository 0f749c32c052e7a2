#include "extended/default_scan.h"

#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "conversion/apt_reader.h"
#include "conversion/text_reader.h"
#include "extended/statements.h"

namespace kelvo::extended {
namespace {

// The statement word each of the reader's actions belongs to.
constexpr struct {
  LineAction action;
  std::string_view word;
} kActionWords[] = {{kLineSetInch, "UNITS"}, {kLineSetTool, "LOADTL"}, {kLineSetSpindle, "SPINDL"},
                    {kLineSetFeed, "FEDRAT"}, {kLineSetRapid, "RAPID"},  {kLinePoint, "GOTO"}};

unsigned ExpectedAction(std::string_view word) {
  for (const auto& a : kActionWords) {
    if (a.word == word) return a.action;
  }
  return 0;
}

// A coordinate system that leaves every point where it is: MSYS with the
// origin and the X and Y axes ("MSYS/0,0,0,1,0,0,0,1,0"), CSYS as a 3 x 4
// matrix ("CSYS/1,0,0,0,0,1,0,0,0,0,1,0"). Passing it over changes nothing.
bool PlacesNothing(const Statement& s) {
  static constexpr double kMsys[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  static constexpr double kCsys[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const std::span<const double> identity = s.word == "MSYS" ? std::span<const double>(kMsys)
                                           : s.word == "CSYS" ? std::span<const double>(kCsys)
                                                              : std::span<const double>();
  if (identity.empty() || s.args.size() > identity.size()) return false;
  for (std::size_t i = 0; i < s.args.size(); ++i) {
    const std::optional<double> v = NumberValue(s.args[i]);
    if (!v || std::fabs(*v - identity[i]) > 1e-9) return false;
  }
  return true;
}

}  // namespace

DefaultReading ReadAsDefault(std::string_view text, const std::function<bool()>& stop) {
  constexpr std::size_t kStopEvery = 1 << 16;  // lines or statements between two questions
  DefaultReading r;
  StartOperation(r.op);
  AptReader reader(r.op);
  std::vector<unsigned char> actions;
  std::size_t inchLine = 0, ipmLine = 0;
  ForEachLine(text, [&](std::string_view line) {
    if (r.stopped) return;
    if (stop && actions.size() % kStopEvery == 0 && stop()) {
      r.stopped = true;
      return;
    }
    const unsigned a = reader.ProcessLine(line);
    actions.push_back(static_cast<unsigned char>(a));
    if ((a & kLineSetInch) && inchLine == 0) inchLine = actions.size();
    if ((a & kLineFeedInInch) && ipmLine == 0) ipmLine = actions.size();
  });
  r.inch = inchLine != 0;
  if (r.inch) {
    r.unitsFrom = "UNITS with INCH, line " + std::to_string(inchLine);
  } else if (ipmLine != 0) {
    r.ipmLine = ipmLine;
    r.unitsFrom = "no UNITS with INCH: millimetres, though FEDRAT/IPM on line " + std::to_string(ipmLine) +
                  " says inch";
  } else {
    r.unitsFrom = "no UNITS with INCH: millimetres";
  }

  std::optional<std::string> firstTool;
  Statement s;
  if (r.stopped) return r;
  std::size_t count = 0;
  for (StatementReader statements(text); statements.Next(s);) {
    if (stop && ++count % kStopEvery == 0 && stop()) {
      r.stopped = true;
      return r;
    }
    unsigned acted = 0;
    for (std::size_t line = s.line; line <= s.lastLine; ++line) acted |= actions[line - 1];
    const std::string_view word = s.comment ? std::string_view("$$") : std::string_view(s.word);
    const unsigned expected = s.comment ? 0 : ExpectedAction(word);
    for (const auto& a : kActionWords) {
      if (acted & a.action & ~expected) r.passedOver.Add(word, "read as " + std::string(a.word), s.line);
    }
    if (s.comment) continue;
    if (word == "GOTO" && (acted & kLinePoint) && !s.args.empty() && !NumberValue(s.args.front())) {
      r.passedOver.Add(word, "names a point: read as 0,0,0", s.line);
    }
    if (word == "LOADTL" && (acted & kLineSetTool) && !s.args.empty()) {
      if (!firstTool) firstTool = s.args.front();
      else if (*firstTool != s.args.front()) r.passedOver.Add(word, "another tool: the path holds one", s.line);
    }
    if (expected != 0) {
      if (!(acted & expected)) r.passedOver.Add(word, "passed over", s.line);
      else if (s.lastLine > s.line) r.passedOver.Add(word, "continuation lines passed over", s.line);
    } else if (ClassifyWord(word) != WordKind::kOther) {
      if (acted == 0) r.passedOver.Add(word, PlacesNothing(s) ? "passed over: places nothing" : "passed over", s.line);
    } else if (acted == 0) {
      r.passedOver.AddOther(word);
    }
  }
  return r;
}

}  // namespace kelvo::extended
