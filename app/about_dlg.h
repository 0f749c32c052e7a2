#pragma once
// The About box: the version, the build date and where Kelvo puts its files.
// The import dialog has no system menu, so its context menu opens the box.

#include <windows.h>

#include <functional>

#include "qor/win/dialog.h"

class CAboutDlg : public win::Dialog {
 public:
  explicit CAboutDlg(HWND hParent);

 protected:
  bool OnInitDialog() override;
};

// Shows the import dialog's context menu at screenPos, WM_CONTEXTMENU's
// lParam (both coordinates -1 when the keyboard asked for it: then at the
// window's corner): "Preview..." calls `preview`, and the About item opens
// the About box.
void ShowKelvoContextMenu(HWND hOwner, LPARAM screenPos, const std::function<void()>& preview);
