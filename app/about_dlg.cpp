#include "app/about_dlg.h"

#include <windowsx.h>

#include <string>

#include "app/about_resource.h"
#include "qor/os/unique_handle.h"
#include "staging/import_folder.h"
#include "version.h"
#include "win/application.h"

namespace {

// The About box speaks the language of the application's other texts.
struct AboutTexts {
  const wchar_t* menuItem;
  const wchar_t* caption;
  const wchar_t* version;  // followed by the version
  const wchar_t* built;    // followed by the build date
  const wchar_t* folder;
};

constexpr AboutTexts kJapanese{L"バージョン情報(&A)...", L"Kelvo のバージョン情報", L"Kelvo バージョン ",
                               L"ビルド日: ", L"出力先 (VANTREL のインポートフォルダー):"};
constexpr AboutTexts kEnglish{L"&About Kelvo...", L"About Kelvo", L"Kelvo version ", L"Built: ",
                              L"Files go to (VANTREL's import folder):"};

const AboutTexts& Texts() {
  return PRIMARYLANGID(win::Application::Current()->ResourceLanguage()) == LANG_JAPANESE ? kJapanese : kEnglish;
}

constexpr UINT kAboutCommand = 1;

}  // namespace

CAboutDlg::CAboutDlg(HWND hParent) : Dialog(IDD_ABOUT, hParent) {}

// Called when the window is created: the texts go in, the focus to OK.
bool CAboutDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  const AboutTexts& texts = Texts();
  ::SetWindowTextW(GetSafeHwnd(), texts.caption);
  SetDlgItemText(IDC_ABOUT_VERSION, std::wstring(texts.version) + L"" KELVO_VERSION_TEXT);
  SetDlgItemText(IDC_ABOUT_BUILT, std::wstring(texts.built) + L"" KELVO_BUILD_DATE);
  SetDlgItemText(IDC_ABOUT_FOLDER_LABEL, texts.folder);
  SetDlgItemText(IDC_ABOUT_FOLDER, kelvo::kHostImportFolder);
  ::SetFocus(GetDlgItem(IDOK));
  return false;
}

void ShowKelvoContextMenu(HWND hOwner, LPARAM screenPos) {
  POINT at{GET_X_LPARAM(screenPos), GET_Y_LPARAM(screenPos)};
  if (at.x == -1 && at.y == -1) {
    at = POINT{0, 0};
    ::ClientToScreen(hOwner, &at);
  }
  const qor::os::UniqueHmenu menu(::CreatePopupMenu());
  if (!menu || !::AppendMenuW(menu.get(), MF_STRING, kAboutCommand, Texts().menuItem)) return;
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, hOwner, nullptr));
  if (chosen == kAboutCommand) CAboutDlg(hOwner).DoModal();
}
