#include "extended/default_scan.h"

#include <cstdint>

#include <optional>
#include <utility>
#include <vector>

#include "conversion/apt_reader.h"
#include "base/ordered_pipeline.h"
#include "conversion/text_fields.h"
#include "conversion/text_reader.h"
#include "conversion/text_fields.h"
#include "extended/machine_state.h"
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

// Whether the standard reading's values of a one-line GOTO differ from the
// statement's own: a comment's numbers taken as the tool axis
// ("GOTO/4,5,6 $$ retract 0,1,0" gets the axis 1,0,0 from the fields after
// z), a name read as 0 ("GOTO/1,P2,3"). A point name after the coordinates,
// which the reading cuts off ("GOTO/1,2,3 PT5"), is no misreading.
bool TakesTextAsNumbers(const Statement& s, std::string_view line) {
  const std::string_view arguments = ArgumentsAsRead(line);
  double read[6];
  PointValuesAsRead(arguments, read);
  std::vector<std::string_view> fields;
  SplitArguments(arguments, fields);
  for (std::size_t i = 0; i < 6; ++i) {
    if (i >= s.args.size()) {
      if (read[i] != 0) return true;
      continue;
    }
    if (const std::optional<double> meant = NumberValue(s.args[i])) {
      if (*meant != read[i]) return true;
      continue;
    }
    const std::string_view field = i < fields.size() ? Trim(fields[i]) : std::string_view();
    if (!field.empty() && !NumberValue(field)) return true;
  }
  return false;
}

// A CR inside the line, not only at its end: the lines it ends are read as one.
bool HasLoneCr(std::string_view line) {
  const std::size_t cr = line.find('\r'), last = line.find_last_not_of('\r');
  return cr != std::string_view::npos && last != std::string_view::npos && cr < last;
}

}  // namespace

DefaultScan::DefaultScan(Points points) : makePoints_(points == Points::kKeep) {
  StartOperation(r_.op);
  tool_ = r_.op.ToolNumber;
}

void DefaultScan::Line(std::string_view line) {
  bool plainGoto = false;
  const unsigned a = reader_.ProcessLine(line, makePoints_, plainGoto);
  Line(line, a, plainGoto);
}

void DefaultScan::Line(std::string_view line, unsigned a, bool plainGoto) {
  ++lines_;
  if ((a & kLineSetInch) && inchLine_ == 0) inchLine_ = lines_;
  if ((a & kLineFeedInInch) && ipmLine_ == 0) ipmLine_ = lines_;
  if (a & kLinePoint) ++r_.points;
  // Most lines of a large file: a GOTO statement of its own whose point was
  // read, so nothing to log. It needs no splitting.
  if (plainGoto && statements_.Between()) {
    statements_.CountWholeLines(1);
    return;
  }
  if (a & kLineSetTool) tool_ = ToolNumberAsRead(ArgumentsAsRead(line));
  if (a & kLineSetFeed) feed_ = FeedValueAsRead(ArgumentsAsRead(line));
  if (HasLoneCr(line)) r_.passedOver.Add("CR", HowId::kLineEndsNotSplit, lines_);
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
    Take(statement_, acted_, line);
    acted_ = 0;
  }
}

void DefaultScan::PlainGotoLines(std::size_t count) {
  lines_ += count;
  r_.points += count;
  statements_.CountWholeLines(count);
}

void DefaultScan::Take(const Statement& s, unsigned acted, std::string_view line) {
  const std::string_view word = s.comment ? std::string_view("$$") : std::string_view(s.word);
  if (std::exchange(longLine_, false)) return r_.passedOver.Add(word, TooLongHow(), s.line);
  const unsigned expected = s.comment ? 0 : ExpectedAction(word);
  for (const auto& a : kActionWords) {
    if (acted & a.action & ~expected) r_.passedOver.Add(word, How(HowId::kReadAs, {std::string(a.word)}), s.line);
  }
  if (s.comment) return;
  if (word == "GOTO" && (acted & kLinePoint) && !s.args.empty()) {
    if (!NumberValue(s.args.front())) {
      r_.passedOver.Add(word, HowId::kNamesPointAsZero, s.line);
    } else if (s.lastLine == s.line && !line.empty() && TakesTextAsNumbers(s, line)) {
      r_.passedOver.Add(word, HowId::kTextAsNumbers, s.line);
    }
  }
  if (word == "LOADTL" && (acted & kLineSetTool) && !s.args.empty()) {
    if (!firstTool_) firstTool_ = s.args.front();
    else if (*firstTool_ != s.args.front()) r_.passedOver.Add(word, HowId::kAnotherTool, s.line);
  }
  if (LoadsTool(s)) {
    // The file's tool is not the one the reading has: the header and the
    // staged models would name another.
    const std::optional<std::int32_t> tool = ToolNumberOf(s);
    if (tool && *tool != tool_) {
      r_.passedOver.Add(word, HowId::kToolChangeNotRead, s.line);
      if (!(acted & kLineSetTool)) return;
    }
  }
  if (word == "FEDRAT" && (acted & kLineSetFeed)) {
    if (HasWord(s, "MMPR") || HasWord(s, "IPR")) r_.passedOver.Add(word, HowId::kPerRevolutionAsPerMinute, s.line);
    if (feed_ <= 0) r_.passedOver.Add(word, feed_ < 0 ? HowId::kNegativeFeed : HowId::kZeroFeed, s.line);
  }
  if (word == "SPINDL" && (acted & kLineSetSpindle) && (HasWord(s, "SFM") || HasWord(s, "SMM"))) {
    r_.passedOver.Add(word, HowId::kSurfaceSpeedAsRpm, s.line);
  }
  if (expected != 0) {
    if (!(acted & expected)) r_.passedOver.Add(word, HowId::kPassedOver, s.line);
    else if (s.lastLine > s.line) r_.passedOver.Add(word, HowId::kContinuationPassedOver, s.line);
  } else if (ClassifyWord(word) != WordKind::kOther) {
    if (acted == 0) r_.passedOver.Add(word, PlacesNothing(s) ? HowId::kPlacesNothing : HowId::kPassedOver, s.line);
  } else if (acted == 0) {
    r_.passedOver.AddOther(word);
  }
}

DefaultReading DefaultScan::Finish() {
  if (statements_.End(statement_)) Take(statement_, acted_, {});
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
  // Plain GOTO lines in a row that the scan may take at once: most lines of
  // a large file. Shorter rows go line by line with the rest, so that the
  // runs of a block stay few whatever its lines.
  static constexpr std::uint32_t kPlainRun = 8;

  // The block's lines in turns: plain GOTO lines (kPlainRun or more in a
  // row), then others, from `begin` to where the next run begins.
  struct Run {
    std::uint32_t begin, lines;
    bool plain;
  };

  std::vector<unsigned char> actions;  // per line
  std::vector<Run> runs;

  void Read() {
    Restart();
    actions.clear();
    runs.clear();
    const std::string_view all = text.text();
    std::uint32_t rowBegin = 0, row = 0;  // plain GOTO lines in a row, not yet in a run
    const auto add = [this](std::uint32_t begin, std::uint32_t lines, bool plain) {
      if (!plain && !runs.empty() && !runs.back().plain) {
        runs.back().lines += lines;
      } else {
        runs.push_back({begin, lines, plain});
      }
    };
    const auto endRow = [&] {
      if (row > 0) add(rowBegin, row, row >= kPlainRun);
      row = 0;
    };
    ForEachLine(all, [&](std::string_view line) {
      bool plainGoto = false;
      const unsigned a = reader->ProcessLine(line, false, plainGoto);
      actions.push_back(static_cast<unsigned char>(a | (plainGoto ? kPlainGoto : 0)));
      const auto at = static_cast<std::uint32_t>(line.data() - all.data());
      if (plainGoto && a == kLinePoint) {
        if (row++ == 0) rowBegin = at;
      } else {
        endRow();
        add(at, 1, false);
      }
    });
    endRow();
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
          const std::string_view all = block.text.text();
          std::size_t n = 0;  // the block's lines taken
          for (std::size_t k = 0; k < block.runs.size(); ++k) {
            const ScanBlock::Run& run = block.runs[k];
            if (run.plain && scan.TakesPlainGotoLines()) {
              scan.PlainGotoLines(run.lines);
              n += run.lines;
              continue;
            }
            const std::size_t end = k + 1 < block.runs.size() ? block.runs[k + 1].begin : all.size();
            ForEachLine(all.substr(run.begin, end - run.begin), [&](std::string_view line) {
              const unsigned a = block.actions[n++];
              scan.Line(line, a & ~ScanBlock::kPlainGoto, (a & ScanBlock::kPlainGoto) != 0);
            });
          }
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
