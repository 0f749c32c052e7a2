#pragma once
// What a reading passed over, by statement word: the words that carry motion
// or machine state one by one (with how they were passed over, a count and
// the first few line numbers), every other word only counted.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelvo::extended {

enum class WordKind { kMotion, kMachineState, kOther };

// GOTO, CIRCLE, NURBS, GODLTA, ... are motion; UNITS, LOADTL, SPINDL, MSYS,
// CUTCOM, ... machine state; PAINT, PARTNO, FINI and unknown words other.
// (In this order: a word of two parts is the first kind of either part.)
// Any case: the log keeps words as the file spells them.
WordKind ClassifyWord(std::string_view word);

// What either reading says of a statement it reads but cannot take as meant.
inline constexpr std::string_view kFrameNotApplied = "not applied: points left in its frame";
// Feeds the robot cannot follow; written as they stand.
inline constexpr std::string_view kNegativeFeed = "negative feed";
inline constexpr std::string_view kZeroFeed = "zero feed";

struct PassedOverEntry {
  std::string word;
  std::string how;  // "passed over", "not read: 4 values", ...
  std::size_t count = 0;
  std::vector<std::size_t> lines;  // the first kFirstLines lines, from 1

  bool operator==(const PassedOverEntry&) const = default;
};

// Each kind of statement (word and how) and each other word is listed up to
// kMaxListed kinds; the statements of the kinds beyond are only counted, so
// that a file of distinct words cannot grow the log or the report without end.
class PassedOverLog {
 public:
  static constexpr std::size_t kFirstLines = 5;
  static constexpr std::size_t kMaxListed = 1000;
  static constexpr std::size_t kMaxHow = 200;  // bytes of a how; the rest is cut
  // Where the kinds beyond kMaxListed are counted: never a statement word.
  static constexpr std::string_view kNotListed = "(not listed)";

  // Notes a statement that carries motion or machine state (or a comment,
  // "$$", that was read as one).
  void Add(std::string_view word, std::string_view how, std::size_t line);
  // Counts a statement of any other word. Text that is no statement word
  // (an information listing before the first statement, say) counts as "(text)".
  void AddOther(std::string_view word);

  // In the order of their first appearance; past kMaxListed kinds, one more
  // entry (word kNotListed, how "not listed: more than 1000 kinds") or other
  // word (kNotListed) counts the statements of all the kinds beyond.
  const std::vector<PassedOverEntry>& entries() const { return entries_; }
  const std::vector<std::pair<std::string, std::size_t>>& others() const { return others_; }

 private:
  std::vector<PassedOverEntry> entries_;
  std::unordered_map<std::string, std::size_t> entryIndex_;  // word, NUL, how
  std::string key_;  // kept from call to call: most lookups then allocate nothing
  std::vector<std::pair<std::string, std::size_t>> others_;
  std::unordered_map<std::string, std::size_t> otherIndex_;
};

}  // namespace kelvo::extended
