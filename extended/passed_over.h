#pragma once
// What a reading passed over, by statement word: the words that carry motion
// or machine state one by one (with how they were passed over, a count and
// the first few line numbers), every other word only counted.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <optional>
#include <vector>

#include "extended/outcome.h"

namespace kelvo::extended {

enum class WordKind { kMotion, kMachineState, kOther };

// GOTO, CIRCLE, NURBS, GODLTA, ... are motion; UNITS, LOADTL, SPINDL, MSYS,
// CUTCOM, ... machine state; PAINT, PARTNO, FINI and unknown words other.
// (In this order: a word of two parts is the first kind of either part.)
// Any case: the log keeps words as the file spells them.
WordKind ClassifyWord(std::string_view word);

struct PassedOverEntry {
  std::string word;  // as the file spells it, or the log's own word for what is none (the report's)
  How how;  // passed over, not read: 4 values, ... (worded by extended/outcome_text.h)
  std::size_t count = 0;
  std::vector<std::size_t> lines;  // the first kFirstLines lines, from 1
  std::optional<Sentence> ownWord;  // when `word` is the log's own: its wording in the user's language

  bool operator==(const PassedOverEntry&) const = default;
};

// Each kind of statement (word and how) and each other word is listed up to
// kMaxListed kinds; the statements of the kinds beyond are only counted, so
// that a file of distinct words cannot grow the log or the report without end.
class PassedOverLog {
 public:
  static constexpr std::size_t kFirstLines = 5;
  static constexpr std::size_t kMaxListed = 1000;
  static constexpr std::size_t kMaxHow = 200;  // bytes of a how's argument, and of its wording in the report; the rest is cut
  // Where the kinds beyond kMaxListed are counted: never a statement word.
  static constexpr std::string_view kNotListed = "(not listed)";
  // What text that is no statement word is counted as.
  static constexpr std::string_view kText = "(text)";

  // Notes a statement that carries motion or machine state (or a comment,
  // "$$", that was read as one).
  void Add(std::string_view word, const How& how, std::size_t line);
  // Counts a statement of any other word. Text that is no statement word
  // (an information listing before the first statement, say) counts as "(text)".
  void AddOther(std::string_view word);

  // In the order of their first appearance; past kMaxListed kinds, one more
  // entry (word kNotListed, how HowId::kNotListed) or other
  // word (kNotListed) counts the statements of all the kinds beyond.
  const std::vector<PassedOverEntry>& entries() const { return entries_; }
  const std::vector<std::pair<std::string, std::size_t>>& others() const { return others_; }

 private:
  std::vector<PassedOverEntry> entries_;
  std::unordered_map<std::string, std::size_t> entryIndex_;  // word, NUL, how's ids and arguments
  std::string key_;  // kept from call to call: most lookups then allocate nothing
  std::vector<std::pair<std::string, std::size_t>> others_;
  std::unordered_map<std::string, std::size_t> otherIndex_;
};

}  // namespace kelvo::extended
