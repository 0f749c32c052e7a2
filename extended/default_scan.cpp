#include "extended/default_scan.h"

#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "conversion/apt_reader.h"
#include "base/ordered_pipeline.h"
#include "conversion/text_fields.h"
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

DefaultScan::DefaultScan(Points points) : makePoints_(points == Points::kKeep) { StartOperation(r_.op); }

void DefaultScan::Line(std::string_view line) {
  bool plainGoto = false;
  const unsigned a = reader_.ProcessLine(line, makePoints_, plainGoto);
  Line(line, a, plainGoto);
}

void DefaultScan::Line(std::string_view line, unsigned a, bool plainGoto) {
  ++lines_;
  if ((a & kLineSetInch) && inchLine_ == 0) inchLine_ = lines_;
  if ((a & kLineFeedInInch) && ipmLine_ == 0) ipmLine_ = lines_;
  // Most lines of a large file: a GOTO statement of its own whose point was
  // read, so nothing to log. It needs no splitting.
  if (plainGoto && statements_.Between()) {
    statements_.CountWholeLine();
    return;
  }
  // Lines outside any statement (blank ones) do nothing: what the lines since
  // the last statement did is what this one's lines did.
  acted_ |= a;
  // The reader passed over a line beyond the limit, whatever it held (a
  // comment is passed over all the same).
  if (line.size() > kMaxLineText) {
    const std::string_view text = Trim(line);
    longLine_ = longLine_ || (!text.empty() && !text.starts_with("$$"));
  }
  if (statements_.Add(line, statement_)) {
    Take(statement_, acted_);
    acted_ = 0;
  }
}

void DefaultScan::Take(const Statement& s, unsigned acted) {
  const std::string_view word = s.comment ? std::string_view("$$") : std::string_view(s.word);
  if (std::exchange(longLine_, false)) return r_.passedOver.Add(word, TooLongHow(), s.line);
  const unsigned expected = s.comment ? 0 : ExpectedAction(word);
  for (const auto& a : kActionWords) {
    if (acted & a.action & ~expected) r_.passedOver.Add(word, "read as " + std::string(a.word), s.line);
  }
  if (s.comment) return;
  if (word == "GOTO" && (acted & kLinePoint) && !s.args.empty() && !NumberValue(s.args.front())) {
    r_.passedOver.Add(word, "names a point: read as 0,0,0", s.line);
  }
  if (word == "LOADTL" && (acted & kLineSetTool) && !s.args.empty()) {
    if (!firstTool_) firstTool_ = s.args.front();
    else if (*firstTool_ != s.args.front()) r_.passedOver.Add(word, "another tool: the path holds one", s.line);
  }
  if (expected != 0) {
    if (!(acted & expected)) r_.passedOver.Add(word, "passed over", s.line);
    else if (s.lastLine > s.line) r_.passedOver.Add(word, "continuation lines passed over", s.line);
  } else if (ClassifyWord(word) != WordKind::kOther) {
    if (acted == 0) r_.passedOver.Add(word, PlacesNothing(s) ? "passed over: places nothing" : "passed over", s.line);
  } else if (acted == 0) {
    r_.passedOver.AddOther(word);
  }
}

DefaultReading DefaultScan::Finish() {
  if (statements_.End(statement_)) Take(statement_, acted_);
  acted_ = 0;
  r_.inch = inchLine_ != 0;
  if (r_.inch) {
    r_.unitsFrom = "UNITS with INCH, line " + std::to_string(inchLine_);
  } else if (ipmLine_ != 0) {
    r_.ipmLine = ipmLine_;
    r_.unitsFrom = "no UNITS with INCH: millimetres, though FEDRAT/IPM on line " + std::to_string(ipmLine_) +
                   " says inch";
  } else {
    r_.unitsFrom = "no UNITS with INCH: millimetres";
  }
  return std::move(r_);
}

DefaultReading ReadAsDefault(std::string_view text, const std::function<bool()>& stop) {
  constexpr std::size_t kStopEvery = 1 << 16;  // lines between two questions
  DefaultScan scan(DefaultScan::Points::kKeep);
  bool stopped = false;
  ForEachLine(text, [&](std::string_view line) {
    if (stopped) return;
    if (stop && scan.lines() % kStopEvery == 0 && stop()) {
      stopped = true;
      return;
    }
    scan.Line(line);
  });
  if (stopped) {
    DefaultReading r;
    r.stopped = true;
    return r;
  }
  return scan.Finish();
}

namespace {

// Lines of the file read without the state before them (making no points:
// only the block's tool and spindle are settled), and what the reader did
// with each. Aligned to its own cache lines: each is filled by its own
// thread.
struct alignas(64) ScanBlock : ParsedBlock {
  static constexpr unsigned kPlainGoto = 0x80;  // beside the LineAction bits
  static_assert(kPlainGoto > kLinePoint);

  std::vector<unsigned char> actions;  // per line

  void Read() {
    Restart();
    actions.clear();
    ForEachLine(text.text(), [this](std::string_view line) {
      bool plainGoto = false;
      const unsigned a = reader->ProcessLine(line, false, plainGoto);
      actions.push_back(static_cast<unsigned char>(a | (plainGoto ? kPlainGoto : 0)));
    });
  }
};

}  // namespace

DefaultReading ScanAsDefault(TextReader& reader, unsigned threads, std::size_t blockBytes) {
  DefaultScan scan(DefaultScan::Points::kDrop);
  std::optional<AptReaderState> state;
  if (threads <= 1) {
    LineBuffer block;
    while (reader.ReadBlockInto(block, blockBytes)) {
      ForEachLine(block.text(), [&scan](std::string_view line) { scan.Line(line); });
    }
  } else {
    // The actions of a line do not depend on the lines before it; only the
    // tool and spindle are carried from block to block.
    ToolpathOperation start;
    StartOperation(start);
    state.emplace();
    state->toolNumber = start.ToolNumber;
    state->spindleSpeed = start.SpindleSpeed;
    RunOrdered<ScanBlock>(
        threads, [&](ScanBlock& block) { return reader.ReadBlockInto(block.text, blockBytes); },
        [](ScanBlock& block) { block.Read(); },
        [&](ScanBlock& block) {
          *state = block.reader->Resolve(*state);
          std::size_t n = 0;
          ForEachLine(block.text.text(), [&](std::string_view line) {
            const unsigned a = block.actions[n++];
            scan.Line(line, a & ~ScanBlock::kPlainGoto, (a & ScanBlock::kPlainGoto) != 0);
          });
        });
  }
  if (reader.stopped()) {
    DefaultReading r;
    r.stopped = true;
    return r;
  }
  DefaultReading r = scan.Finish();
  if (state) {
    r.op.ToolNumber = state->toolNumber;
    r.op.SpindleSpeed = state->spindleSpeed;
  }
  return r;
}

}  // namespace kelvo::extended
