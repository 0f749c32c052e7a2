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
// arguments. Everything else is passed over in silence.

#include <string_view>
#include <vector>

#include "conversion/toolpath.h"

namespace kelvo {

class TextReader;

// Modal state carried from line to line.
struct AptReaderState {
  bool metricUnits = true;
  double lengthScale = 1.0;
  double currentFeed = 200.0;  // mm/s
  bool rapidPending = false;
  double lastToolAxis[3] = {0.0, 0.0, 1.0};
};

class AptReader {
 public:
  explicit AptReader(ToolpathOperation& op) : op_(op) {}

  void ProcessLine(std::string_view line);
  const AptReaderState& state() const { return state_; }

 private:
  bool TryPlainGoto(std::string_view arguments);
  void MakePoint(const double (&values)[6]);

  ToolpathOperation& op_;
  AptReaderState state_;
};

// Reads every line of the file into `op` (whose op_id, op_num and ToolNumber
// the caller has set). Throws FileError on a read failure.
void ReadAptFile(TextReader& file, ToolpathOperation& op);

// Replaces `fields` by the comma-separated fields of `text` (none for an empty
// text; an empty field between two commas and after a trailing one) and
// returns their number.
int SplitArguments(std::string_view text, std::vector<std::string_view>& fields);

// `text` without leading and trailing white space.
std::string_view Trim(std::string_view text);

}  // namespace kelvo
