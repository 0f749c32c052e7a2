#pragma once
// Texts worded once per language: a table of ids, each with its English and
// its Japanese, checked when the program is built. Arguments stand in the
// wordings as "{1}" to "{9}" (and "{0}" for a wording held inside another),
// so each language puts them where its grammar wants them.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/language.h"

namespace kelvo {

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

template <typename E>
constexpr std::string_view PatternOf(const Wording<E>& w, Language language) {
  return language == Language::kJapanese ? w.japanese : w.english;
}

}  // namespace kelvo
