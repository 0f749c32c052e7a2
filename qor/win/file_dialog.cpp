#include "qor/win/file_dialog.h"

#include <algorithm>

namespace win {

FileDialog::FileDialog(bool open, std::wstring defExt, std::wstring fileName, DWORD flags, std::wstring filter,
                       HWND owner)
    : m_bOpen(open), m_strDefExt(std::move(defExt)), m_strFilter(std::move(filter)) {
  m_fileBuffer.assign(std::max<size_t>(MAX_PATH, fileName.size() + 1), L'\0');
  std::copy(fileName.begin(), fileName.end(), m_fileBuffer.begin());
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = owner;
  m_ofn.lpstrFilter = m_strFilter.empty() ? nullptr : m_strFilter.c_str();
  m_ofn.lpstrFile = m_fileBuffer.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_fileBuffer.size());
  m_ofn.lpstrDefExt = m_strDefExt.empty() ? nullptr : m_strDefExt.c_str();
  m_ofn.Flags = flags;
}

INT_PTR FileDialog::DoModal() {
  const BOOL chosen = m_bOpen ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
  return chosen ? IDOK : IDCANCEL;
}

std::wstring FileDialog::GetPathName() const {
  const std::vector<std::wstring> paths = GetPathNames();
  return paths.empty() ? std::wstring() : paths.front();
}

std::vector<std::wstring> FileDialog::GetPathNames() const {
  if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT)) {
    const std::wstring_view path(m_ofn.lpstrFile, wcsnlen(m_ofn.lpstrFile, m_ofn.nMaxFile));
    return path.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{std::wstring(path)};
  }
  return SplitSelection(m_ofn.lpstrFile, m_ofn.nMaxFile);
}

std::vector<std::wstring> SplitSelection(const wchar_t* buffer, size_t capacity) {
  std::vector<std::wstring> names;
  size_t at = 0;
  while (at < capacity && buffer[at]) {
    const size_t length = wcsnlen(buffer + at, capacity - at);
    names.emplace_back(buffer + at, length);
    at += length + 1;
  }
  if (names.size() <= 1) return names;  // one file: its full path
  std::wstring folder = std::move(names.front());
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  std::vector<std::wstring> paths;
  for (size_t i = 1; i < names.size(); ++i) paths.push_back(folder + names[i]);
  return paths;
}

}  // namespace win
