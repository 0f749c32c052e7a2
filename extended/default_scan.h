#pragma once
// What the default reader makes of a file, line by line, and what it passes
// over: what the reader says it did with each line, set against the
// statements the lines really hold.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/apt_reader.h"
#include "conversion/toolpath.h"
#include "extended/passed_over.h"
#include "extended/statements.h"

namespace kelvo {
class TextReader;
}

namespace kelvo::extended {

struct DefaultReading {
  // Exactly what the default conversion writes; without points when the
  // scan was asked to keep none (the tool and spindle in effect at the end
  // are set all the same).
  ToolpathOperation op;
  PassedOverLog passedOver;
  bool inch = false;      // a UNITS line with INCH was read
  std::string unitsFrom;  // what decided the units, and any hint that they are wrong
  std::size_t ipmLine = 0;  // without INCH: the first FEDRAT that says IPM, from 1
  std::size_t points = 0;   // the points the reading makes, kept or not
  bool stopped = false;
};

// How a statement fared: passed over (none of its lines acted on), read as
// GOTO (a keyword inside another statement acted), continuation lines passed
// over (only the first of its lines was read). Misreadings are logged as
// well: a GOTO that names a point ("GOTO/P1", read as the origin) or whose
// values come from other text (GOTO/4,5,6 $$ retract 0,1,0: the comment's
// numbers taken as the tool axis; GOTO/1,P2,3: y read as 0), a LOADTL that
// changes to another tool (the path file holds one), a tool change the
// reading does not read (LOAD/TOOL,16), a feed per revolution or a surface
// speed read as per minute or rpm (FEDRAT/0.1,MMPR; SPINDL/500,SFM), a feed of
// zero or less, line ends of CR alone (logged under the word "CR": the lines
// they end are taken as one). A frame that leaves the points where they are
// is passed over: places nothing. (HowId says each.)
//
// The lines come one at a time, so a file is scanned in blocks, holding only
// the statement at hand.
class DefaultScan {
 public:
  enum class Points { kKeep, kDrop };
  explicit DefaultScan(Points points);
  DefaultScan(const DefaultScan&) = delete;
  DefaultScan& operator=(const DefaultScan&) = delete;

  // The next line of the text, without its line end.
  void Line(std::string_view line);
  // The same for a line that another reader has read already (blocks read
  // side by side): its LineAction bits, and whether it was a plain GOTO line.
  void Line(std::string_view line, unsigned actions, bool plainGoto);
  // Whether `count` plain GOTO lines in a row, read already, may be taken
  // at once (PlainGotoLines): between statements, where each would be a
  // statement of its own.
  bool TakesPlainGotoLines() const { return statements_.Between(); }
  // The same as giving each of them to Line().
  void PlainGotoLines(std::size_t count);
  // After the last line.
  DefaultReading Finish();

  std::size_t lines() const { return lines_; }

 private:
  // `line`: the statement's last line, when it ends on one given to Line().
  void Take(const Statement& s, unsigned acted, std::string_view line);

  DefaultReading r_;
  AptReader reader_{r_.op};
  bool makePoints_;
  StatementSplitter statements_;
  Statement statement_;
  unsigned acted_ = 0;  // by the lines of the open statement
  bool longLine_ = false;  // a line of the open statement passed kMaxLineText
  std::size_t lines_ = 0, inchLine_ = 0, ipmLine_ = 0;
  std::optional<std::string> firstTool_;
  // What the reading has made of the lines so far: the tool in effect, the
  // last feed value it read.
  std::int32_t tool_ = 0;
  double feed_ = 0;
};

// The whole text at once, keeping the points. `stop`, when given, is asked
// now and then; true ends the reading early, with `stopped` set and the rest
// of the result incomplete.
DefaultReading ReadAsDefault(std::string_view text, const std::function<bool()>& stop = {});

// Every line `reader` gives, in blocks of about `blockBytes`, without keeping
// points: the findings' log and the tool and spindle in effect at the end.
// With more than one thread the blocks' lines are read side by side and
// set against the statements in file order. The reader's progress, if any,
// is told how far the scan has come and may stop it (`stopped` is then set).
// Throws FileError on a read failure.
DefaultReading ScanAsDefault(TextReader& reader, unsigned threads = 1, std::size_t blockBytes = std::size_t{1} << 20);

}  // namespace kelvo::extended
