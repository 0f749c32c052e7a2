/*
 * Chooses Japanese or English from POSIX locale strings; the length test comes first so that a
 * bare "ja" never has a third character read.
 */
#include "cli/console.h"

namespace kelvo::cli {

Language LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang) {
  const std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  if (!locale.starts_with("ja")) return Language::kEnglish;
  const bool japanese = locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@';
  return japanese ? Language::kJapanese : Language::kEnglish;
}

}  // namespace kelvo::cli
