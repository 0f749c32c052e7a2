#include "extended/default_scan.h"

#include <vector>

#include "conversion/apt_reader.h"
#include "conversion/number_text.h"
#include "conversion/text_reader.h"
#include "extended/statements.h"

namespace kelvo::extended {
namespace {

enum Action : unsigned { kUnitsInch = 1, kTool = 2, kSpindle = 4, kFeed = 8, kRapid = 16, kPoint = 32 };

constexpr struct {
  Action action;
  std::string_view word;
} kActionWords[] = {{kUnitsInch, "UNITS"}, {kTool, "LOADTL"}, {kSpindle, "SPINDL"},
                    {kFeed, "FEDRAT"},     {kRapid, "RAPID"}, {kPoint, "GOTO"}};

// What the default reader does with one line: its keyword tests in their
// order, a test without arguments ending the line.
unsigned LineActions(std::string_view line) {
  while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
  if (line.starts_with("$$")) return 0;
  if (line.starts_with("GOTO")) line = line.substr(0, line.find("PT"));
  const std::size_t slash = line.find('/');
  const bool hasArguments = slash != std::string_view::npos && slash + 1 < line.size();
  const auto has = [line](std::string_view word) { return line.find(word) != std::string_view::npos; };
  unsigned actions = 0;
  if (has("UNITS") && has("INCH")) actions |= kUnitsInch;
  if (has("LOADTL")) {
    if (!hasArguments) return actions;
    actions |= kTool;
  }
  if (has("SPINDL")) {
    if (has("ON") || has("OFF") || !hasArguments) return actions;
    actions |= kSpindle;
  }
  if (has("FEDRAT")) {
    if (!hasArguments) return actions;
    actions |= kFeed;
  }
  if (has("RAPID")) actions |= kRapid;
  if (has("GOTO") && hasArguments) actions |= kPoint;
  return actions;
}

unsigned ExpectedAction(std::string_view word) {
  for (const auto& a : kActionWords) {
    if (a.word == word) return a.action;
  }
  return 0;
}

}  // namespace

DefaultReading ReadAsDefault(std::string_view text) {
  DefaultReading r;
  r.op.op_id = r.op.op_num = r.op.ToolNumber = 1;
  AptReader reader(r.op);
  std::vector<unsigned char> actions;
  std::size_t inchLine = 0, ipmLine = 0;
  ForEachLine(text, [&](std::string_view line) {
    reader.ProcessLine(line);
    const unsigned a = LineActions(line);
    actions.push_back(static_cast<unsigned char>(a));
    if ((a & kUnitsInch) && inchLine == 0) inchLine = actions.size();
    if ((a & kFeed) && ipmLine == 0 && line.find("IPM") != std::string_view::npos) ipmLine = actions.size();
  });
  r.inch = inchLine != 0;
  if (r.inch) {
    r.unitsFrom = "UNITS with INCH, line " + std::to_string(inchLine);
  } else if (ipmLine != 0) {
    r.unitsFrom = "no UNITS with INCH: millimetres, though FEDRAT/IPM on line " + std::to_string(ipmLine) +
                  " says inch";
  } else {
    r.unitsFrom = "no UNITS with INCH: millimetres";
  }

  Statement s;
  for (StatementReader statements(text); statements.Next(s);) {
    unsigned acted = 0;
    for (std::size_t line = s.line; line <= s.lastLine; ++line) acted |= actions[line - 1];
    const std::string_view word = s.comment ? std::string_view("$$") : std::string_view(s.word);
    const unsigned expected = s.comment ? 0 : ExpectedAction(word);
    for (const auto& a : kActionWords) {
      if (acted & a.action & ~expected) r.passedOver.Add(word, "read as " + std::string(a.word), s.line);
    }
    if (s.comment) continue;
    if (expected != 0) {
      if (!(acted & expected)) r.passedOver.Add(word, "passed over", s.line);
      else if (s.lastLine > s.line) r.passedOver.Add(word, "continuation lines passed over", s.line);
    } else if (ClassifyWord(word) != WordKind::kOther) {
      if (acted == 0) r.passedOver.Add(word, "passed over", s.line);
    } else if (acted == 0) {
      r.passedOver.AddOther(word);
    }
  }
  return r;
}

}  // namespace kelvo::extended
