#pragma once
// The terminal side of kelvo-convert: which language the user reads, and
// how text reaches the screen so that every character shows.

#include <cstdio>
#include <string_view>

#include "job/language.h"

namespace kelvo::cli {

using kelvo::Language;

// The language of the user's messages. Windows: Japanese when the primary
// language of the user's interface language is Japanese, the rule the dialog
// follows too; elsewhere: the message locale (LanguageOfLocale on LC_ALL,
// LC_MESSAGES and LANG). English in every other case.
Language UserLanguage();

// The POSIX rule: the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty names the locale; Japanese when that is "ja" or starts with
// "ja_", "ja." or "ja@".
Language LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);

// Writes UTF-8 text to `f`. On Windows, when `f` is a console, the text goes
// to it as UTF-16 (WriteConsoleW), so that every character shows whatever the
// console's code page; the code page is never changed. Redirected to a file or
// a pipe, and on every other system, the bytes written are the UTF-8 text.
void WriteText(std::FILE* f, std::string_view utf8);

}  // namespace kelvo::cli
