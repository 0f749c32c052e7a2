#include <windows.h>

#include <vector>

#include "qor/filesystem/path.h"
#include "qor/os/unique_handle.h"

namespace qor::filesystem {

// Long names do not fit MAX_PATH: the buffer grows until the whole name fits,
// since a cut-off name would point somewhere else.
Path Path::ModuleFile(void* hModule) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(static_cast<HMODULE>(hModule), buffer.data(),
                                              static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return Path(std::wstring(buffer.data(), length));
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

Path Path::CurrentDirectory() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return {};
    if (length < buffer.size()) return Path(std::wstring(buffer.data(), length));
    buffer.resize(length);  // the size needed, terminator included
  }
}

Path Path::ShellFolder(const std::wstring& valueName) {
  qor::os::UniqueHkey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_READ, key.put()) != ERROR_SUCCESS)
    return {};
  wchar_t buffer[270];
  DWORD size = sizeof buffer;
  if (::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS)
    return {};
  // The stored text need not end in a NUL: read no further than the data.
  std::wstring text(buffer, size / sizeof(wchar_t));
  if (const auto nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
  return Path(std::move(text));
}

Path Path::CommonDocuments() { return ShellFolder(L"Common Documents").RemoveTrailingSeparators(); }

}  // namespace qor::filesystem
