#pragma once
// The user's interface language, which picks the version-resource block and
// the default file filter.

namespace qor::util {

#ifdef _WIN32
// True when the primary language of the user's default UI language is Japanese (0x11).
bool IsJapaneseUILanguage();
#endif

}  // namespace qor::util
