#pragma once
// Command update: one control or menu item whose state a window's update
// handler sets (Window::AddCommandUpdate), refreshed while messages pass
// (Window::UpdateDialogControls) or when a popup menu opens.

#include <windows.h>

#include <string_view>

namespace win {

class Window;

class CmdUI {
 public:
  // A dialog control.
  CmdUI(UINT id, HWND control) : m_nID(id), m_hControl(control) {}
  // The item at position index of menu.
  CmdUI(UINT id, HMENU menu, UINT index) : m_nID(id), m_hMenu(menu), m_nIndex(index) {}

  void Enable(bool on = true);
  // 0 unchecked, 1 checked, 2 indeterminate (a menu item shows 2 as checked).
  void SetCheck(int state);
  void SetText(std::wstring_view text);

  // Lets target's update handler set the state; with disableIfNoHandler, an
  // item that target neither updates nor handles is disabled.
  void DoUpdate(Window& target, bool disableIfNoHandler);

  const UINT m_nID;

 private:
  HWND m_hControl = nullptr;
  HMENU m_hMenu = nullptr;
  UINT m_nIndex = 0;
};

}  // namespace win
