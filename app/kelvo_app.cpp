#include "app/kelvo_app.h"

#include <windows.h>

#include <commctrl.h>

#include <clocale>
#include <string>

#include "app/kelvo_dlg.h"
#include "app/resource.h"
#include "qor/util/ui_language.h"
#include "qor/win/resources.h"
#include "qor/win/window.h"

// The one application object, constructed when the program loads.
CKelvoApp theApp;

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int) { return win::RunApplication(hInstance); }

CKelvoApp::CKelvoApp() {
  m_wResourceLanguage = qor::util::IsJapaneseUILanguage() ? MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)
                                                          : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}

bool CKelvoApp::InitInstance() {
  win::SetFailureTexts(
      {win::LoadLocalizedString(IDS_OUT_OF_MEMORY), win::LoadLocalizedString(IDS_UNEXPECTED_ERROR)});
  std::setlocale(LC_ALL, ".ACP");

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);

  win::CommandLineInfo commandLine;
  ParseCommandLine(commandLine);

  CxWinApp::InitInstance();

  // After the base's start-up, so its data folder is computed without the key.
  SetRegistryKey(L"Torvix");
  // Each major version keeps its own settings.
  SetProfileName(L"TorvixKelvo" + std::to_wstring(GetVersion().major));

  CKelvoDlg dialog;
  dialog.m_strAptFile = commandLine.m_strFileName;
  SetMainWindow(&dialog);
  dialog.DoModal();
  SetMainWindow(nullptr);
  return false;
}
