#include "qor/win/cmd_ui.h"

#include <string>

#include "qor/win/window.h"

namespace win {

void CmdUI::Enable(bool on) {
  if (m_hMenu) {
    ::EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    return;
  }
  // A control that loses its enabled state must not keep the focus.
  if (!on && ::GetFocus() == m_hControl) ::SendMessageW(::GetParent(m_hControl), WM_NEXTDLGCTL, 0, FALSE);
  ::EnableWindow(m_hControl, on);
}

void CmdUI::SetCheck(int state) {
  if (m_hMenu) {
    ::CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (state ? MF_CHECKED : MF_UNCHECKED));
    return;
  }
  if (::SendMessageW(m_hControl, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
    ::SendMessageW(m_hControl, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

void CmdUI::SetText(std::wstring_view text) {
  const std::wstring value(text);
  if (m_hMenu) {
    const UINT state = ::GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    ::ModifyMenuW(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, value.c_str());
    return;
  }
  ::SetWindowTextW(m_hControl, value.c_str());
}

void CmdUI::DoUpdate(Window& target, bool disableIfNoHandler) {
  if (target.OnUpdateCommand(*this)) return;
  if (disableIfNoHandler && !target.HasCommandHandler(m_nID)) Enable(false);
}

}  // namespace win
