#pragma once
// The one way the tool tells the user something: a modal box with the text,
// an OK button and no icon, captioned with the application's display name
// (the executable's stem) and owned by the thread's active window. Returns
// when the user dismisses it.

#include <string_view>

namespace win {

void ShowMessageBox(std::wstring_view text);
// UTF-8 text, as the conversion core reports it.
void ShowMessageBox(std::string_view utf8Text);

}  // namespace win
