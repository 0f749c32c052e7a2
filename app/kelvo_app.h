#pragma once
// Kelvo's application: prepares the process, fixes where the settings live
// (HKCU\Software\Torvix\TorvixKelvo<major version>) and runs the import
// dialog once, with an APT file named on the command line filled in.

#include "qor/mfc/cx_win_app.h"

class CKelvoApp : public qor::mfc::CxWinApp {
 public:
  // Japanese users get the Japanese dialog and messages, everyone else the English ones.
  CKelvoApp();
  ~CKelvoApp() override = default;

  // Runs the whole tool; false, so the application ends when the dialog closes.
  bool InitInstance() override;
};
