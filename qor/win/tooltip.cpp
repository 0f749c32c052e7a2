#include "qor/win/tooltip.h"

#include <commctrl.h>

#include <string>

namespace win {

bool ToolTip::Create(HWND owner, DWORD style) {
  const RECT anywhere{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, anywhere, owner, 0);
}

void ToolTip::SetMaxTipWidth(int width) const { ::SendMessageW(GetSafeHwnd(), TTM_SETMAXTIPWIDTH, 0, width); }

void ToolTip::Activate(bool on) const { ::SendMessageW(GetSafeHwnd(), TTM_ACTIVATE, on, 0); }

void ToolTip::RelayEvent(const MSG& msg) const {
  ::SendMessageW(GetSafeHwnd(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

bool ToolTip::AddTool(HWND tool, std::wstring_view text) const {
  std::wstring tip(text);
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND;  // the owner relays the mouse messages
  info.hwnd = ::GetParent(tool);
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  info.lpszText = tip.data();
  return ::SendMessageW(GetSafeHwnd(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

}  // namespace win
