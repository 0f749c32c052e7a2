#include "qor/win/resources.h"

#include "qor/win/application.h"

namespace win {

HRSRC FindLocalizedResource(HMODULE module, const wchar_t* name, const wchar_t* type) {
  const Application* app = Application::Current();
  const LANGID language = app ? app->ResourceLanguage() : LANG_NEUTRAL;
  if (PRIMARYLANGID(language) != LANG_NEUTRAL) {
    if (HRSRC found = ::FindResourceExW(module, type, name, language)) return found;
  }
  return ::FindResourceW(module, name, type);
}

// A string table resource holds strings in blocks of 16; each is a length
// followed by that many UTF-16 units, without a terminator.
std::wstring LoadLocalizedString(HMODULE module, UINT id) {
  const HRSRC found = FindLocalizedResource(module, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING);
  const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const auto* units = loaded ? static_cast<const WCHAR*>(::LockResource(loaded)) : nullptr;
  if (!units) return {};
  const WCHAR* end = units + ::SizeofResource(module, found) / sizeof(WCHAR);
  for (UINT i = 0; i < id % 16; ++i) {
    if (units >= end) return {};
    units += 1 + *units;
  }
  if (units >= end || units + 1 + *units > end) return {};
  return std::wstring(units + 1, *units);
}

std::wstring LoadLocalizedString(UINT id) {
  const Application* app = Application::Current();
  return LoadLocalizedString(app ? app->InstanceHandle() : ::GetModuleHandleW(nullptr), id);
}

}  // namespace win
