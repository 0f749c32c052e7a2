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

class PassedOverLog {
 public:
  static constexpr std::size_t kFirstLines = 5;

  // Notes a statement that carries motion or machine state (or a comment,
  // "$$", that was read as one).
  void Add(std::string_view word, std::string_view how, std::size_t line);
  // Counts a statement of any other word. Text that is no statement word
  // (an information listing before the first statement, say) counts as "(text)".
  void AddOther(std::string_view word);

  // In the order of their first appearance.
  const std::vector<PassedOverEntry>& entries() const { return entries_; }
  const std::vector<std::pair<std::string, std::size_t>>& others() const { return others_; }

 private:
  std::vector<PassedOverEntry> entries_;
  std::vector<std::pair<std::string, std::size_t>> others_;
  std::unordered_map<std::string, std::size_t> otherIndex_;
};

}  // namespace kelvo::extended
