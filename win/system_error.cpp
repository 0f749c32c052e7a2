#include "win/system_error.h"

#include <windows.h>

#include <memory>

namespace win {
namespace {

// The Win32 error that says the same as a portable one, or 0.
DWORD Win32ErrorFor(std::errc e) {
  switch (e) {
    case std::errc::no_such_file_or_directory: return ERROR_FILE_NOT_FOUND;
    case std::errc::permission_denied: return ERROR_ACCESS_DENIED;
    case std::errc::not_enough_memory: return ERROR_NOT_ENOUGH_MEMORY;
    case std::errc::no_space_on_device: return ERROR_DISK_FULL;
    case std::errc::device_or_resource_busy: return ERROR_SHARING_VIOLATION;
    case std::errc::is_a_directory: return ERROR_DIRECTORY_NOT_SUPPORTED;
    default: return 0;
  }
}

struct LocalFreer {
  void operator()(wchar_t* p) const { ::LocalFree(p); }
};

std::wstring FormatSystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = ::FormatMessageW(flags, nullptr, code, ::GetUserDefaultUILanguage(),
                                  reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0) {  // no text in that language: the system's own choice
    length = ::FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  }
  const std::unique_ptr<wchar_t, LocalFreer> owned(buffer);
  if (length == 0) return {};
  std::wstring text(buffer, length);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return text;
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

std::wstring SystemErrorText(std::error_code error) {
  if (!error) return {};
  DWORD code = 0;
  if (error.category() == std::system_category()) code = static_cast<DWORD>(error.value());
  else if (error.category() == std::generic_category()) code = Win32ErrorFor(static_cast<std::errc>(error.value()));
  if (code != 0) {
    if (std::wstring text = FormatSystemMessage(code); !text.empty()) return text;
  }
  return Widen(error.message());
}

}  // namespace win
