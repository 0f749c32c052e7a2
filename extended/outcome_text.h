#pragma once
// The wordings of the readings' outcomes, in English and in Japanese, from
// one table per kind of id: an id without both wordings, or whose wordings
// use different arguments, fails the build. The report (a file format) is
// worded in English; the front ends word them in their user's language.

#include <cstddef>
#include <initializer_list>
#include <string>

#include "base/language.h"
#include "base/wording.h"
#include "extended/outcome.h"
#include "extended/passed_over.h"

namespace kelvo::extended {

// "not read: 4 values", "読み取れず: 値が 4 個".
std::string Worded(const How& how, Language language = Language::kEnglish);
std::string Worded(const Reason& reason, Language language = Language::kEnglish);

// The statement word of an entry as the user reads it: the file's, or the
// log's own ("(text)") in `language`.
std::string WordOf(const PassedOverEntry& entry, Language language);

// A sentence with its arguments, in order.
std::string Worded(Sentence sentence, Language language, std::initializer_list<std::string> args = {});

// For tests walking every id: how many there are, how many arguments each
// takes, whether a how takes a reason.
inline constexpr std::size_t kHowIds = static_cast<std::size_t>(HowId::kNotEvaluated) + 1;
inline constexpr std::size_t kWhys = static_cast<std::size_t>(Why::kLineMissesCircle) + 1;
inline constexpr std::size_t kSentences = static_cast<std::size_t>(Sentence::kNotListedWord) + 1;
std::size_t ArgumentCount(HowId id);
std::size_t ArgumentCount(Why why);
std::size_t ArgumentCount(Sentence sentence);
bool TakesReason(HowId id);

}  // namespace kelvo::extended
