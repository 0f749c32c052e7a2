#pragma once
// A tooltip control owned by a window: its tools show their tips while the
// owner relays mouse messages to it (RelayEvent from PreTranslateMessage).

#include <windows.h>

#include <string_view>

#include "qor/win/window.h"

namespace win {

class ToolTip : public Window {
 public:
  // Creates the control for owner with extra TTS_* styles.
  bool Create(HWND owner, DWORD style);
  void SetMaxTipWidth(int width) const;
  void Activate(bool on) const;
  void RelayEvent(const MSG& msg) const;
  // Shows text while the mouse rests on the child window tool.
  bool AddTool(HWND tool, std::wstring_view text) const;
};

}  // namespace win
