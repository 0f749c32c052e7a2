/*
 * Cuts APT text into statements line by line, and reads single arguments as numbers or words.
 * StatementSplitter does the work: Add gathers code in joined_ until a line does not continue,
 * then End sets the line numbers, has Finish split the text and clears the state. StatementReader
 * feeds it from memory, ForEachStatement from file blocks; both call End after the last line, or a
 * statement still continued there would be lost. The Statement passed in is refilled each time, so
 * copy what must outlast the next one.
 */
#include "extended/statements.h"

#include <charconv>
#include <cmath>

#include "base/number_text.h"
#include "conversion/text_fields.h"
#include "conversion/text_reader.h"

namespace kelvo::extended {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A "$" that ends the text, not as part of "$$".
bool EndsInContinuation(std::string_view text) {
  text = Trim(text);
  return text.ends_with('$') && !text.ends_with("$$");
}

// White space runs as one blank, none at either end; upper case if asked.
std::string MajorWord(std::string_view text, bool upper) {
  std::string word;
  bool blank = false;
  for (const char c : Trim(text)) {
    if (IsSpace(c)) {
      // A blank is only noted here and written before the next character, so a run of them yields
      // one.
      blank = true;
      continue;
    }
    if (blank) word += ' ';
    blank = false;
    word += upper ? Upper(c) : c;
  }
  return word;
}

// Statements whose text follows the word after a blank instead of a slash.
bool IsFreeTextWord(std::string_view word) {
  return word == "REMARK" || word == "PPRINT" || word == "PARTNO" || word == "INSERT";
}

}  // namespace

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Keeps a view, not a copy: the text must outlive the reader.
StatementReader::StatementReader(std::string_view text, LineEnds ends) : rest_(text), ends_(ends) {}

bool StatementReader::NextLine(std::string_view& line) {
  if (rest_.empty()) return false;
  const std::size_t end = rest_.find_first_of(ends_ == LineEnds::kAnyCr ? "\r\n" : "\n");
  line = rest_.substr(0, end);
  std::size_t taken = end == std::string_view::npos ? rest_.size() : end + 1;
  // CR LF is one line end. Without this step kAnyCr would see an empty line after each CR LF and
  // the line numbers would run ahead.
  if (end != std::string_view::npos && rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n') ++taken;
  rest_.remove_prefix(taken);
  // In text mode the search stops at LF, so the CR of a CR LF is still on the line.
  if (line.ends_with('\r')) line.remove_suffix(1);
  return true;
}

bool StatementReader::Next(Statement& s) {
  std::string_view line;
  while (NextLine(line)) {
    if (splitter_.Add(line, s)) return true;
  }
  return splitter_.End(s);
}

void StatementSplitter::Finish(Statement& s) const {
  const std::string_view text = joined_;
  s.comment = false;
  s.tooLong = tooLong_;
  s.args.clear();
  // Only the first slash splits; later ones stay in the arguments.
  const std::size_t slash = text.find('/');
  s.word = MajorWord(text.substr(0, slash), true);
  s.spelled = MajorWord(text.substr(0, slash), false);
  if (slash == std::string_view::npos) {
    // "REMARK ROUGH PASS" keeps the word "REMARK" and gets no arguments. Upper maps one character
    // to one, so the same length fits both spellings.
    if (const std::size_t blank = s.word.find(' '); blank != std::string::npos && IsFreeTextWord(s.word.substr(0, blank))) {
      s.word.resize(blank);
      s.spelled.resize(blank);
    }
    return;
  }
  const std::string_view after = Trim(text.substr(slash + 1));
  // Cut text could end in half a number, so a statement that is too long gets no arguments.
  if (after.empty() || tooLong_) return;
  std::vector<std::string_view> fields;
  SplitArguments(after, fields);
  for (const std::string_view f : fields) s.args.emplace_back(Trim(f));
}

bool StatementSplitter::Add(std::string_view line, Statement& s) {
  if (++lineNumber_ == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  std::string_view code = line, commentText;
  bool hasComment = false;
  if (commentContinues_) {  // the rest of a comment that ended in "$"
    code = {};
    commentText = line;
    hasComment = true;
  } else if (const std::size_t mark = line.find("$$"); mark != std::string_view::npos) {
    code = line.substr(0, mark);
    commentText = line.substr(mark + 2);
    hasComment = true;
  }
  code = Trim(code);
  const bool codeContinues = code.ends_with('$');
  if (codeContinues) code.remove_suffix(1);
  // When the code itself continues, the comment's "$" is ignored; otherwise the statement's next
  // line would be taken as comment.
  commentContinues_ = hasComment && !codeContinues && EndsInContinuation(commentText);

  // A lone "$" keeps an open statement open but starts none.
  if (!Trim(code).empty() || (inStatement_ && codeContinues)) {
    if (!inStatement_) first_ = lineNumber_;
    inStatement_ = true;
    // With a limit of 10 and 8 bytes held, a piece of 5 adds 2 and marks the statement tooLong.
    const std::size_t room = maxText_ - joined_.size();  // joined_ never passes maxText_
    tooLong_ = tooLong_ || code.size() > room;
    joined_ += code.substr(0, room);
    if (codeContinues) return false;
    return End(s);
  }
  if (inStatement_) return false;  // a comment or blank line inside a continued statement
  if (!hasComment) return false;
  if (!inComment_) first_ = lineNumber_;
  inComment_ = true;
  // End must not run while the comment continues, as it would close it early.
  return !commentContinues_ && End(s);
}

bool StatementSplitter::End(Statement& s) {
  if (!inStatement_ && !inComment_) return false;
  s.line = first_;
  s.lastLine = lineNumber_;
  if (inStatement_) {
    Finish(s);
  } else {
    s.comment = true;
    s.tooLong = false;
    s.word.clear();
    s.spelled.clear();
    s.args.clear();
  }
  joined_.clear();
  inStatement_ = inComment_ = tooLong_ = false;
  return true;
}

std::optional<double> NumberValue(std::string_view arg) {
  if (arg.starts_with('+')) {  // from_chars takes no plus sign
    arg.remove_prefix(1);
    // from_chars takes a minus, so "+-4" would otherwise read as -4.
    if (arg.starts_with('-') || arg.starts_with('+')) return std::nullopt;
  }
  double v = 0;
  const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), v);
  // "25.MM" stops short of the end and is refused; "inf" and "nan" parse but are not finite.
  if (ec != std::errc() || end != arg.data() + arg.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

How TooLongHow() { return How(HowId::kTooLong, {std::to_string(kMaxLineText)}); }

// Only `arg` is folded to upper case, so a lower-case letter in `upperWord` never matches.
bool IsWord(std::string_view arg, std::string_view upperWord) {
  if (arg.size() != upperWord.size()) return false;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (Upper(arg[i]) != upperWord[i]) return false;
  }
  return true;
}

void ForEachStatement(TextReader& reader, LineEnds ends, const std::function<void(const Statement&)>& f) {
  if (ends == LineEnds::kAnyCr) reader.EndLinesAtLoneCr();
  // Lives across blocks, so a statement may begin in one and end in another.
  StatementSplitter splitter;
  Statement statement;
  const auto add = [&](std::string_view line) {
    if (splitter.Add(line, statement)) f(statement);
  };
  LineBuffer block;
  while (reader.ReadBlockInto(block, TextReader::kChunk)) {
    ForEachLine(block.text(), [&](std::string_view line) {
      if (ends == LineEnds::kTextMode) return add(line);
      // A lone CR ends a line too (a CR before the LF is gone already).
      for (std::size_t cr; (cr = line.find('\r')) != std::string_view::npos; line.remove_prefix(cr + 1)) add(line.substr(0, cr));
      add(line);
    });
  }
  if (splitter.End(statement)) f(statement);
}

}  // namespace kelvo::extended
