/*
 * Takes the language from the environment, with an unset variable counted as empty, and writes
 * text as its bytes, unchanged.
 */
#include <cstdlib>

#include "cli/console.h"

namespace kelvo::cli {
namespace {

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

Language UserLanguage() { return LanguageOfLocale(Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG")); }

void WriteText(std::FILE* f, std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), f); }

}  // namespace kelvo::cli
