#pragma once
// File-dialog filters as the library's callers write them: description and
// pattern strings, each followed by "|", the whole ended by one more "|":
//   "APT Files (*.apt;*.aptsource)|*.apt;*.aptsource||"

#include <string>
#include <string_view>

namespace qor::mfc {

inline constexpr std::wstring_view ALL_FILES_FILTER_JAPANESE = L"すべてのファイル (*.*)|*.*||";
inline constexpr std::wstring_view ALL_FILES_FILTER_ENGLISH = L"All Files (*.*)|*.*||";

// The form the system's file dialog reads: every "|" becomes NUL, so each
// string ends with NUL and the list with an empty string. A text without
// its closing "||" is closed all the same, so the dialog never reads past it.
std::wstring FilterToRecordForm(std::wstring_view filter);

}  // namespace qor::mfc
