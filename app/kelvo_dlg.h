#pragma once
// The import dialog, the tool's only window: the user names the APT file and
// the part's STL model, then OK converts into the host's import folder,
// stages the models and closes, and Cancel withdraws the path file and
// closes. The tool and holder rows and the "always on top" box are hidden.

#include <windows.h>

#include <cstdint>
#include <string>

#include "qor/mfc/cx_dialog.h"

class CKelvoDlg : public qor::mfc::CxDialog {
 public:
  CKelvoDlg();
  ~CKelvoDlg() override = default;

  // Stores the "always on top" box as "TopMost", then destroys the window.
  bool DestroyWindow() override;

  HICON m_hIcon;                   // icon 128; shared, never destroyed
  std::int32_t m_nToolNumber = 0;  // tool of the last successful conversion
  std::wstring m_strAptFile;
  std::wstring m_strPartStl;
  std::wstring m_strToolStl;    // hidden row
  std::wstring m_strHolderStl;  // hidden row

 protected:
  void DoDataExchange(win::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  void OnPaint();
  HCURSOR OnQueryDragIcon() const;
  void OnBrowseAptFile();
  void OnBrowsePartStl();
  void OnBrowseToolStl();
  void OnBrowseHolderStl();
  void OnTopMost();

  // Converts m_strAptFile into the import folder's vantrel.path; 0 on
  // success (m_nToolNumber then holds the converted tool), 1 on failure,
  // after telling the user in message boxes.
  int ConvertAptFile();
  void StagePartModel();
  void StageToolModels();

 private:
  // Lets the user pick a file; the chosen path replaces control targetId's text.
  void BrowseInto(int targetId, const wchar_t* filter);
};
