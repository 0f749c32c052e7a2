#pragma once
// The one way the tool tells the user something: a modal box with the text,
// an OK button and no icon, captioned with the application's display name
// (the executable's stem) and owned by the thread's active window. Returns
// when the user dismisses it.

#include <string>
#include <string_view>

namespace win {

void ShowMessageBox(std::wstring_view text);
// UTF-8 text, as the conversion core reports it.
void ShowMessageBox(std::string_view utf8Text);

// A question in the same kind of box, with a warning icon and the buttons of
// `buttons` (MB_YESNOCANCEL, ...); returns the id of the button pressed
// (IDYES, IDNO, IDCANCEL; IDCANCEL also for Escape).
int AskMessageBox(std::wstring_view text, unsigned buttons);

}  // namespace win
