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
// ("TOOL PATH"), in the case the file writes them, and short: longer text is
// no word a CAM system writes.
constexpr std::size_t kMaxWord = 64;

bool IsStatementWord(std::string_view word) {
  if (word.empty() || word.size() > kMaxWord || std::count(word.begin(), word.end(), ' ') > 1) return false;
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

void PassedOverLog::Add(std::string_view word, const How& how, std::size_t line) {
  const bool text = !IsStatementWord(word) && word != "$$";
  if (text) word = PassedOverLog::kText;
  key_.assign(word).append(1, '\0').append(1, static_cast<char>(how.id)).append(1, static_cast<char>(how.why));
  // An argument may quote the file: what the log keeps of it is bounded.
  for (const std::string& a : how.args) key_.append(1, '\0').append(a, 0, kMaxHow);
  auto found = entryIndex_.find(key_);
  if (found == entryIndex_.end()) {
    if (entries_.size() == kMaxListed) {  // the first kind beyond the listed ones
      entries_.push_back({std::string(kNotListed), How(HowId::kNotListed, {std::to_string(kMaxListed)}), 0, {},
                          Sentence::kNotListedWord});
    }
    if (entries_.size() > kMaxListed) {
      key_.assign(kNotListed);
      found = entryIndex_.try_emplace(key_, kMaxListed).first;
    } else {
      found = entryIndex_.try_emplace(key_, entries_.size()).first;
      entries_.push_back({std::string(word), how, 0, {}, text ? std::optional(Sentence::kTextWord) : std::nullopt});
      for (std::string& a : entries_.back().how.args) a.resize(std::min(a.size(), kMaxHow));
    }
  }
  PassedOverEntry& e = entries_[found->second];
  ++e.count;
  if (e.lines.size() < kFirstLines) e.lines.push_back(line);
}

void PassedOverLog::AddOther(std::string_view word) {
  key_.assign(IsStatementWord(word) ? word : kText);
  auto found = otherIndex_.find(key_);
  if (found == otherIndex_.end()) {
    if (others_.size() >= kMaxListed) key_.assign(kNotListed);
    found = otherIndex_.try_emplace(key_, others_.size()).first;
    if (found->second == others_.size()) others_.emplace_back(key_, 0);
  }
  ++others_[found->second].second;
}

}  // namespace kelvo::extended
