#include "qor/win/message_box.h"

#include <windows.h>

#include <string>

#include "base/display_text.h"
#include "qor/filesystem/path.h"
#include "qor/win/application.h"

namespace win {

namespace {

BOOL CALLBACK FindUnownedVisible(HWND hWnd, LPARAM found) {
  if (!::IsWindowVisible(hWnd) || ::GetWindow(hWnd, GW_OWNER) != nullptr) return TRUE;
  *reinterpret_cast<HWND*>(found) = hWnd;
  return FALSE;
}

// The box must block the window the user works in, even when another
// program has the focus at this moment.
HWND OwnerWindow() {
  if (const HWND hActive = ::GetActiveWindow()) return hActive;
  HWND hTop = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindUnownedVisible, reinterpret_cast<LPARAM>(&hTop));
  return hTop != nullptr ? ::GetLastActivePopup(hTop) : nullptr;
}

std::wstring Caption() {
  if (const Application* pApp = Application::Current()) return pApp->DisplayName();
  return qor::filesystem::Path::ModuleFile(nullptr).Stem();
}

}  // namespace

void ShowMessageBox(std::wstring_view text) {
  const std::wstring body(text);
  ::MessageBoxW(OwnerWindow(), body.c_str(), Caption().c_str(), MB_OK);
}

int AskMessageBox(std::wstring_view text, unsigned buttons) {
  const std::wstring body(text);
  return ::MessageBoxW(OwnerWindow(), body.c_str(), Caption().c_str(), buttons | MB_ICONWARNING);
}

void ShowMessageBox(std::string_view utf8Text) { ShowMessageBox(std::wstring_view(kelvo::WideFromUtf8(utf8Text))); }

}  // namespace win
