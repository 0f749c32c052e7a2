#include "app/about_dlg.h"

#include <windowsx.h>

#include <string>

#include "app/about_resource.h"
#include "app/preview_resource.h"
#include "qor/os/unique_handle.h"
#include "staging/import_folder.h"
#include "version.h"
#include "qor/win/resources.h"

namespace {

constexpr UINT kAboutCommand = 1;
constexpr UINT kPreviewCommand = 2;

}  // namespace

CAboutDlg::CAboutDlg(HWND hParent) : Dialog(IDD_ABOUT, hParent) {}

// Called when the window is created: the texts go in, the focus to OK.
bool CAboutDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  ::SetWindowTextW(GetSafeHwnd(), win::LoadLocalizedString(IDS_ABOUT_CAPTION).c_str());
  SetDlgItemText(IDC_ABOUT_VERSION, win::LoadLocalizedString(IDS_ABOUT_VERSION) + L"" KELVO_VERSION_TEXT);
  SetDlgItemText(IDC_ABOUT_BUILT, win::LoadLocalizedString(IDS_ABOUT_BUILT) + L"" KELVO_BUILD_DATE);
  SetDlgItemText(IDC_ABOUT_FOLDER_LABEL, win::LoadLocalizedString(IDS_ABOUT_FOLDER));
  SetDlgItemText(IDC_ABOUT_FOLDER, kelvo::kHostImportFolder);
  ::SetFocus(GetDlgItem(IDOK));
  return false;
}

void ShowKelvoContextMenu(HWND hOwner, LPARAM screenPos, const std::function<void()>& preview) {
  POINT at{GET_X_LPARAM(screenPos), GET_Y_LPARAM(screenPos)};
  if (at.x == -1 && at.y == -1) {
    at = POINT{0, 0};
    ::ClientToScreen(hOwner, &at);
  }
  const qor::os::UniqueHmenu menu(::CreatePopupMenu());
  const std::wstring previewItem = win::LoadLocalizedString(IDS_PREVIEW_MENU_ITEM);
  const std::wstring item = win::LoadLocalizedString(IDS_ABOUT_MENU_ITEM);
  if (!menu || !::AppendMenuW(menu.get(), MF_STRING, kPreviewCommand, previewItem.c_str()) ||
      !::AppendMenuW(menu.get(), MF_STRING, kAboutCommand, item.c_str())) {
    return;
  }
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, hOwner, nullptr));
  if (chosen == kAboutCommand) CAboutDlg(hOwner).DoModal();
  if (chosen == kPreviewCommand) preview();
}
