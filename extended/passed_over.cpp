#include "extended/passed_over.h"

#include <algorithm>
#include <array>

namespace kelvo::extended {
namespace {

constexpr std::array<std::string_view, 20> kMotionWords = {
    "GOTO",   "GODLTA", "FROM",  "CIRCLE", "NURBS",  "KNOT",   "CNTRL",  "CYCLE",  "GOFWD", "GOLFT",
    "GORGT",  "GOBACK", "GOUP",  "GODOWN", "GOHOME", "INDIRV", "INDIRP", "TLAXIS", "MULTAX", "GO"};
constexpr std::array<std::string_view, 24> kStateWords = {
    "UNITS",  "UNIT",   "LOADTL", "LOAD",   "SELECT", "SPINDL", "FEDRAT", "RAPID",
    "TLDATA", "CUTTER", "MSYS",   "CSYS",   "TRANS",  "TRNTYP", "ORIGIN", "COOLNT",
    "CUTCOM", "ROTABL", "ROTHED", "ROTATE", "HEAD",   "TURRET", "RETRCT", "CLAMP"};

bool Contains(const auto& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Statement words are letters, digits, '-' and '_', in one or two parts
// ("TOOL PATH"), in the case the file writes them.
bool IsStatementWord(std::string_view word) {
  if (word.empty() || std::count(word.begin(), word.end(), ' ') > 1) return false;
  return std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ' ';
  });
}

}  // namespace

WordKind ClassifyWord(std::string_view word) {
  // Two words on one line ("RAPID GOTO") count as the weightier one.
  const std::size_t blank = word.find(' ');
  if (blank != std::string_view::npos) {
    return std::min(ClassifyWord(word.substr(0, blank)), ClassifyWord(word.substr(blank + 1)));
  }
  std::string upper(word);
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  if (Contains(kMotionWords, upper)) return WordKind::kMotion;
  if (Contains(kStateWords, upper)) return WordKind::kMachineState;
  return WordKind::kOther;
}

void PassedOverLog::Add(std::string_view word, std::string_view how, std::size_t line) {
  if (!IsStatementWord(word) && word != "$$") word = "(text)";
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const PassedOverEntry& e) { return e.word == word && e.how == how; });
  if (it == entries_.end()) it = entries_.insert(it, PassedOverEntry{std::string(word), std::string(how), 0, {}});
  ++it->count;
  if (it->lines.size() < kFirstLines) it->lines.push_back(line);
}

void PassedOverLog::AddOther(std::string_view word) {
  const std::string key(IsStatementWord(word) ? word : "(text)");
  const auto [it, inserted] = otherIndex_.try_emplace(key, others_.size());
  if (inserted) others_.emplace_back(key, 0);
  ++others_[it->second].second;
}

}  // namespace kelvo::extended
