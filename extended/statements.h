#pragma once
// Splits APT text into statements, the way CAM systems write them:
//
//   CIRCLE / -16.78, -22.99, -0.24,  $      a "$" at the end of a line continues
//   0.0, 0.0, 1.0,  0.8964                  the statement on the next one
//   GOTO/1.8268,2.0000,2.9020  $$ 1,2,3     "$$" starts a comment, also after data
//   $$-> CSYS / 1.0, 0.0, 0.0,  $           a comment ending in "$" continues
//               0.0, 1.0, 0.0               on the next line as well
//   TOOL PATH/CAVITY_MILL,TOOL,MILL          major word "TOOL PATH"
//
// The major word is the text before the first slash (or the whole text),
// upper case, its blanks collapsed to single spaces; the arguments are the
// trimmed comma-separated fields after the slash. A UTF-8 byte-order mark
// before the first statement is no part of it.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/text_reader.h"
#include "extended/outcome.h"

namespace kelvo::extended {

struct Statement {
  std::size_t line = 0;      // first physical line, from 1
  std::size_t lastLine = 0;  // last physical line it takes
  bool comment = false;      // a "$$" comment alone (word and arguments empty)
  // Its text passed kMaxLineText: the word is read from the start, the
  // arguments not at all, and the readings pass it over.
  bool tooLong = false;
  std::string word;
  std::string spelled;  // the word as the file spells it (blanks collapsed, case kept)
  std::vector<std::string> args;
};

enum class LineEnds {
  kTextMode,  // LF and CR LF end a line; a lone CR is part of it
  kAnyCr,     // a lone CR ends a line too, as some older systems write
};

// The statements of a text whose lines come one at a time (from blocks of a
// file, say): it holds only the statement at hand. Line numbers count the
// lines given, from 1.
class StatementSplitter {
 public:
  // A statement's text beyond `maxText` bytes is left out (its lines still
  // count) and the statement marked tooLong, so that a statement continued
  // over a whole file cannot hold it.
  explicit StatementSplitter(std::size_t maxText = kMaxLineText) : maxText_(maxText) {}

  // Takes the next line (without its line end); true when it ends a
  // statement or comment, which is then in `statement`.
  bool Add(std::string_view line, Statement& statement);
  // After the last line: true for a statement or comment still open (continued
  // up to the end of the text), which is then in `statement`.
  bool End(Statement& statement);

  // No statement or comment open: the next line starts afresh.
  bool Between() const { return !inStatement_ && !inComment_ && !commentContinues_; }
  // Counts lines that the caller has already read as whole statements
  // without "$" (so ones that Add would end at once, with nothing carried on).
  // Only Between() statements.
  void CountWholeLines(std::size_t count) { lineNumber_ += count; }

 private:
  void Finish(Statement& statement) const;

  std::size_t maxText_;
  std::size_t lineNumber_ = 0;
  std::size_t first_ = 0;  // line of the open statement or comment
  std::string joined_;
  bool inStatement_ = false, inComment_ = false, tooLong_ = false;
  bool commentContinues_ = false;  // the last line's comment ended in "$"
};

// Every statement and comment of a file, block by block, to f: the same as a
// StatementReader over its whole text, holding only the statement at hand.
// Ends early when the reader's progress asks to stop (reader.stopped()).
// Throws FileError on a read failure.
void ForEachStatement(TextReader& reader, LineEnds ends, const std::function<void(const Statement&)>& f);

class StatementReader {
 public:
  explicit StatementReader(std::string_view text, LineEnds ends = LineEnds::kTextMode);

  // The next statement or comment; false at the end of the text.
  bool Next(Statement& statement);

 private:
  bool NextLine(std::string_view& line);

  std::string_view rest_;
  LineEnds ends_;
  StatementSplitter splitter_;
};

// Lengths beyond this (file units) are refused: a kilometre-sized cell is far
// beyond any robot's reach, and no arithmetic on them overflows.
inline constexpr double kMaxCoordinate = 1e9;

// The value of an argument that is a number and nothing else ("25.", "-1e-3",
// "+4"); nothing for words, empty fields and values beyond the double range.
std::optional<double> NumberValue(std::string_view arg);

// How a reading passes over a line or statement longer than kMaxLineText.
How TooLongHow();

// Case-insensitive comparison of an argument with an upper-case word.
bool IsWord(std::string_view arg, std::string_view upperWord);

}  // namespace kelvo::extended
