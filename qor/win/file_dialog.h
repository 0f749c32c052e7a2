#pragma once
// The system's file open and save dialogs (GetOpenFileNameW,
// GetSaveFileNameW). The caller may adjust the record before DoModal; texts
// it points the record at must outlive the call.

#include <windows.h>

#include <commdlg.h>

#include <string>
#include <vector>

namespace win {

class FileDialog {
 public:
  // filter: description and pattern strings, each ended by NUL, the list
  // ended by an empty string (the record's form); empty for none.
  FileDialog(bool open, std::wstring defExt, std::wstring fileName, DWORD flags, std::wstring filter, HWND owner);
  virtual ~FileDialog() = default;
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;

  OPENFILENAMEW& GetOFN() { return m_ofn; }

  // IDOK when the user chose, IDCANCEL when cancelled or the dialog failed.
  virtual INT_PTR DoModal();

  // After IDOK: the chosen file's full path (the first of several).
  std::wstring GetPathName() const;
  // After IDOK: every chosen file's full path, in the dialog's order.
  std::vector<std::wstring> GetPathNames() const;

 private:
  const bool m_bOpen;
  std::wstring m_strDefExt;
  std::wstring m_strFilter;
  std::wstring m_fileBuffer;  // the record's file buffer unless the caller gives its own
  OPENFILENAMEW m_ofn{};
};

// The full paths in an explorer-style selection buffer: one full path, or a
// folder followed by file names, each ended by NUL, the list by an empty string.
std::vector<std::wstring> SplitSelection(const wchar_t* buffer, size_t capacity);

}  // namespace win
