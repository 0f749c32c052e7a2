#pragma once
// The wordings of the readings' outcomes, in English and in Japanese, from
// one table per kind of id: an id without both wordings, or whose wordings
// use different arguments, fails the build. The report (a file format) is
// worded in English; the front ends word them in their user's language.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/language.h"
#include "extended/outcome.h"

namespace kelvo::extended {

// "not read: 4 values", "読み取れず: 値が 4 個".
std::string Worded(const How& how, Language language = Language::kEnglish);
std::string Worded(const Reason& reason, Language language = Language::kEnglish);

// A sentence with its arguments, in order.
std::string Worded(Sentence sentence, Language language, std::initializer_list<std::string> args = {});

// For tests walking every id: how many there are, how many arguments each
// takes, whether a how takes a reason.
inline constexpr std::size_t kHowIds = static_cast<std::size_t>(HowId::kNotEvaluated) + 1;
inline constexpr std::size_t kWhys = static_cast<std::size_t>(Why::kLineMissesCircle) + 1;
inline constexpr std::size_t kSentences = static_cast<std::size_t>(Sentence::kToolNotLoadedAmong) + 1;
std::size_t ArgumentCount(HowId id);
std::size_t ArgumentCount(Why why);
std::size_t ArgumentCount(Sentence sentence);
bool TakesReason(HowId id);

// `pattern` with "{1}".."{9}" replaced by args[0].., "{0}" by `inner`.
std::string Fill(std::string_view pattern, const std::string* args, std::size_t count, std::string_view inner = {});

// The bits of a pattern's placeholders: bit n for "{n}".
constexpr unsigned Placeholders(std::string_view pattern) {
  unsigned mask = 0;
  for (std::size_t i = 0; i + 2 < pattern.size(); ++i) {
    if (pattern[i] == '{' && pattern[i + 1] >= '0' && pattern[i + 1] <= '9' && pattern[i + 2] == '}') {
      mask |= 1u << (pattern[i + 1] - '0');
    }
  }
  return mask;
}

// A table of wordings for the ids of E, in the order of E: each entry holds
// both languages, they use the same placeholders, "{1}" to "{n}" with none left
// out, and "{0}" only where `reasonAllowed` says.
template <typename E>
struct Wording {
  E id;
  std::string_view english;
  std::string_view japanese;
};

template <typename E, std::size_t N>
constexpr bool Complete(const Wording<E> (&table)[N], std::size_t ids, bool reasonAllowed) {
  if (N != ids) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const Wording<E>& w = table[i];
    if (static_cast<std::size_t>(w.id) != i || w.english.empty() || w.japanese.empty()) return false;
    const unsigned mask = Placeholders(w.english);
    if (mask != Placeholders(w.japanese)) return false;
    if ((mask & 1u) && !reasonAllowed) return false;
    const unsigned args = mask >> 1;
    if ((args & (args + 1)) != 0) return false;  // {1}..{n}, none left out
  }
  return true;
}

}  // namespace kelvo::extended
