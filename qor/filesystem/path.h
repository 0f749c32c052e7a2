#pragma once
// A file-system path as plain text: backslash separators, no normalising, no
// existence tests. Every failed lookup yields the empty path.

#include <string>
#include <string_view>

namespace qor::filesystem {

class Path {
 public:
  Path() = default;
  explicit Path(std::wstring text) : m_strPath(std::move(text)) {}

#ifdef _WIN32
  // The full file name of a loaded module (the executable for the
  // application's instance handle, or for null); empty on failure.
  static Path ModuleFile(void* hModule);
  // The process's current directory; empty on failure.
  static Path CurrentDirectory();
  // A value of HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders
  // (up to 269 characters, whatever its registry type); empty when absent.
  static Path ShellFolder(const std::wstring& valueName);
  // The machine-wide documents folder, without trailing separators.
  static Path CommonDocuments();
#endif

  // Removes every backslash at the end of the text.
  Path& RemoveTrailingSeparators();
  // Trailing separators removed, then one backslash and the component as it is.
  Path& Append(std::wstring_view component);
  // A copy with Append applied.
  Path Join(std::wstring_view component) const;
  // The text followed by the suffix verbatim (the suffix brings its own '.').
  Path AddExtension(std::wstring_view suffix) const;
  // The text after the last backslash (all of it when there is none).
  std::wstring FileName() const;
  // The file name up to its last '.', unless that '.' is its first character.
  std::wstring Stem() const;

  const std::wstring& Text() const { return m_strPath; }
  bool Empty() const { return m_strPath.empty(); }
  friend bool operator==(const Path&, const Path&) = default;

 private:
  std::wstring m_strPath;
};

// Deletes one file or empty folder. Returns false when it was removed or when
// nothing was there, true when the removal failed (the file is in use, the
// folder is not empty, access is denied). Never throws.
bool RemoveFile(const std::wstring& path) noexcept;

}  // namespace qor::filesystem
