#pragma once
// The system's file open or save dialog with fixed options, a "|"-separated
// filter (file_filter.h) defaulting to all files in the user's language, an
// optional initial folder (which also becomes the current directory), the
// main window as owner when none is given, optional multiple selection, and
// the main window (and the owner) brought back to the foreground afterwards.
//
//   CxSelectFileDialog dialog(true);
//   dialog.m_strFilter = L"STL Files (*.stl)|*.stl||";
//   if (dialog.DoModal() == IDOK) use(dialog.m_strPathName);

#include <windows.h>

#include <commdlg.h>

#include <memory>
#include <string>
#include <vector>

#include "qor/filesystem/path.h"
#include "qor/win/file_dialog.h"
#include "qor/win/window.h"

namespace qor::mfc {

class CxSelectFileDialog : public win::FileDialog {
 public:
  // The same for open and save dialogs: 0x881806 (0x800000 is OFN_ENABLESIZING).
  static constexpr DWORD FILE_DIALOG_FLAGS = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                                             OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING;
  static_assert(FILE_DIALOG_FLAGS == 0x881806);
  static constexpr size_t MULTISELECT_BUFFER_CHARS = 267265;

  // open: an open dialog, else a save dialog. Null texts count as empty.
  explicit CxSelectFileDialog(bool open, const wchar_t* defExt = nullptr, const wchar_t* fileName = nullptr,
                              win::Window* owner = nullptr);

  // IDOK after a confirmed selection (then m_strPathName or m_pathNames),
  // IDCANCEL otherwise, leaving both as they were.
  INT_PTR DoModal() override;

  // Set before DoModal as needed.
  win::Window* m_pOwner;
  std::wstring m_strInitialDir;
  std::wstring m_strFilter;
  // When set (MULTISELECT_BUFFER_CHARS characters), the user may pick several files.
  std::unique_ptr<wchar_t[]> m_pMultiSelectBuffer;
  // Results.
  std::wstring m_strPathName;
  std::wstring m_strDefExt;
  std::vector<filesystem::Path> m_pathNames;

 private:
  std::wstring m_filterForm;  // what the record points at during DoModal
};

}  // namespace qor::mfc
