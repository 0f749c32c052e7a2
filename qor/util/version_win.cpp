#include <windows.h>

#include <array>
#include <vector>

#include "qor/util/ui_language.h"
#include "qor/util/version.h"

namespace qor::util {

namespace {

constexpr std::array<const wchar_t*, 8> kKeys = {
    L"FileDescription", L"FileVersion",  L"ProductName",  L"ProductVersion",
    L"LegalCopyright",  L"CompanyName",  L"InternalName", L"OriginalFilename",
};

}  // namespace

// The block follows the user's interface language, not the file's own
// translation table: a file with only a Japanese block reads as empty elsewhere.
VersionStrings ReadVersionStrings(const filesystem::Path& file) {
  VersionStrings strings;
  const DWORD size = ::GetFileVersionInfoSizeW(file.Text().c_str(), nullptr);
  if (size == 0) return strings;
  std::vector<BYTE> info(size);
  if (!::GetFileVersionInfoW(file.Text().c_str(), 0, size, info.data())) return strings;

  const std::wstring block = IsJapaneseUILanguage() ? L"041104b0" : L"040904b0";
  for (const wchar_t* key : kKeys) {
    const std::wstring query = L"\\StringFileInfo\\" + block + L"\\" + key;
    void* value = nullptr;
    UINT length = 0;  // in characters
    if (::VerQueryValueW(info.data(), query.c_str(), &value, &length) && value != nullptr) {
      std::wstring text(static_cast<const wchar_t*>(value), length);
      if (const auto nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
      strings.emplace(key, std::move(text));
    }
  }
  return strings;
}

Version ReadFileVersion(const filesystem::Path& file) {
  return ParseFileVersion(VersionString(ReadVersionStrings(file), L"FileVersion"));
}

}  // namespace qor::util
