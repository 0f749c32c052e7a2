#pragma once
// Reads the subset of APT cutter-location source that the host needs:
//
//   UNITS/INCH                 positions from here on are inches (x 25.4)
//   LOADTL/3                   ToolNumber 3
//   SPINDL/1200,RPM,CLW        SpindleSpeed 1200 (SPINDL/ON, SPINDL/OFF change nothing)
//   FEDRAT/600,MMPM            feed 600 mm/min = 9.996 mm/s (factor 0.01666; IPM: 0.42333)
//   RAPID                      the next point is a rapid move
//   GOTO/10,0,5,0,0,1          a point at (10, 0, 5) with tool axis (0, 0, 1)
//   $$ any text                a comment
//
// Keywords are found as upper-case substrings anywhere in a line, in that
// order, and the comma-separated text after the first slash holds the
// arguments. Everything else is passed over in silence. Two rules follow
// from the order: a LOADTL, SPINDL or FEDRAT without arguments (or a SPINDL
// naming ON or OFF) ends the line, so that keywords after it in the order are
// not looked at; and since the words are substrings, "ON" inside "CONST"
// counts (deliberately: that is how the host's files have always been read).
// A line longer than kMaxLineText (text_reader.h) is passed over whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "conversion/text_reader.h"
#include "conversion/tool_angles.h"
#include "conversion/toolpath.h"

namespace kelvo {

inline constexpr double kInchLength = 25.4;         // mm per inch
inline constexpr double kInchFeedFactor = 0.42333;  // in/min -> mm/s, as the host has always been given
inline constexpr double kMetricFeedFactor = 0.01666;  // mm/min -> mm/s
inline constexpr double kStartingFeed = 200.0;        // mm/s, before the first FEDRAT

// What the reader did with a line (ProcessLine's result): bits of LineAction.
enum LineAction : unsigned {
  kLineSetInch = 1,      // UNITS with INCH: lengths in inches from here on
  kLineSetTool = 2,      // LOADTL with arguments
  kLineSetSpindle = 4,   // SPINDL with a speed
  kLineSetFeed = 8,      // FEDRAT with arguments
  kLineFeedInInch = 16,  // ... naming IPM
  kLineSetRapid = 32,    // RAPID
  kLinePoint = 64,       // a point (GOTO with arguments)
};

// What the reader takes from a line's text, for a check that sets it against
// the statement the line holds. The arguments: the text after the first
// slash, a GOTO line cut at a point name first ("GOTO/1,2,3 PT5" gives
// "1,2,3 "). A point's six values: the first six comma-separated fields, each
// the number it starts with ("6 $$ 0" reads 6, "P2" reads 0), missing ones 0;
// the fields after the sixth are ignored. A tool number: the integer the
// first field starts with. A feed: the first field whose number is not 0
// (within 1e-6), else 0; before any factor for its units.
std::string_view ArgumentsAsRead(std::string_view line);
void PointValuesAsRead(std::string_view arguments, double (&values)[6]);
double FeedValueAsRead(std::string_view arguments);
std::int32_t ToolNumberAsRead(std::string_view arguments);

// Modal state carried from line to line.
struct AptReaderState {
  bool metricUnits = true;
  double lengthScale = 1.0;
  double currentFeed = kStartingFeed;  // mm/s
  bool rapidPending = false;
  double lastToolAxis[3] = {0.0, 0.0, 1.0};
  std::int32_t toolNumber = 1;
  std::int32_t spindleSpeed = 0;
};

// What a block of lines read without knowing the state before it still owes
// to that state. The unresolved points come first in the block's list (they
// are the ones before the block's own UNITS, first tool axis, first point),
// except feeds, which are listed as ranges.
struct PendingState {
  std::size_t unscaledPoints = 0;   // positions still to multiply by the earlier length scale
  std::size_t inheritedAxisPoints = 0;  // points that use the earlier tool axis
  bool firstPointTakesRapid = false;    // first point is rapid when a RAPID was pending before
  struct FeedRange {
    std::size_t begin, end;
    bool earlierFeed;  // the feed in effect before; otherwise raw x the earlier units' factor
    double raw;
  };
  std::vector<FeedRange> feeds;
};

class AptReader {
 public:
  // Reads from the start of a file, from the initial state.
  explicit AptReader(ToolpathOperation& op);
  // Reads a block from the middle of a file, without the state before it;
  // Resolve() settles the points once that state is known.
  AptReader(ToolpathOperation& op, PendingState& pending);

  // Reads one line (without its line end); returns what it did with it, as
  // LineAction bits (0: passed over).
  unsigned ProcessLine(std::string_view line);

  // The same, also telling whether the line was nothing but "GOTO/" (or
  // "GOTO /" in a line without a CR) and plain numbers: a statement of its
  // own, no "$", no other keyword. With
  // `makePoint` false no point is made (the tool, spindle and units are read
  // as ever): a scan that needs no positions costs a fraction of a reading.
  unsigned ProcessLine(std::string_view line, bool makePoint, bool& plainGoto);

  // Settles the block's points and state from the state `before` the block;
  // returns the state after it.
  AptReaderState Resolve(const AptReaderState& before);

 private:
  template <bool kMakePoint>
  unsigned Read(std::string_view line, bool& plainGoto);
  template <bool kMakePoint>
  bool TryPlainGoto(std::string_view afterWord, std::string_view whole);
  void MakePoint(const double (&values)[6]);
  void SetFeed(double value, double factor, bool factorKnown);

  ToolpathOperation& op_;
  AptReaderState state_;
  PendingState* pending_ = nullptr;  // null when the state before is known
  // Which parts of state_ the block has set itself (all, from the start of a file).
  bool unitsKnown_ = true, feedKnown_ = true, axisKnown_ = true, rapidKnown_ = true;
  bool toolSet_ = false, spindleSet_ = false;
  bool feedFromRaw_ = false;  // feed = feedRaw_ x the earlier units' factor
  double feedRaw_ = 0.0;
  ToolAngleCache angleCache_;
};

// Lines of input read by one of several readers working side by side,
// without the state before them, and what that reader made of them; the
// caller settles them in file order with reader->Resolve().
struct ParsedBlock {
  LineBuffer text;
  ToolpathOperation op;
  PendingState pending;
  std::optional<AptReader> reader;

  void Parse();
  // A fresh reader for the block's text, nothing read yet.
  void Restart();
};

// Reads every line of the file into `op` (whose op_id, op_num and ToolNumber
// the caller has set). With more than one thread, blocks of lines are read
// side by side and their modal state is carried over exactly afterwards: the
// result is the same as reading line by line. `blockBytes` is the size of
// those blocks. Throws FileError on a read failure.
void ReadAptFile(TextReader& file, ToolpathOperation& op, unsigned threads = 1,
                 std::size_t blockBytes = std::size_t{4} << 20);

}  // namespace kelvo
