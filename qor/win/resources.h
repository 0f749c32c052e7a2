#pragma once
// The application's resources in the language it shows. The system's loader
// picks a language by its own rules (Windows by the interface language, Wine
// by the locale), so an application that carries its texts in several
// languages names the one it wants (Application::ResourceLanguage) and gets
// that one wherever it exists.

#include <windows.h>

#include <string>

namespace win {

// The resource in the application's resource language; where that language
// lacks it (or the application leaves the choice to the loader), the one the
// loader picks. Null when the module has none.
HRSRC FindLocalizedResource(HMODULE module, const wchar_t* name, const wchar_t* type);

// String `id` of the module's string table, chosen as above; empty when missing.
// The language is chosen per block of 16 strings (the unit the resources
// store them in), so every language should carry every string.
std::wstring LoadLocalizedString(HMODULE module, UINT id);
// The same from the running executable.
std::wstring LoadLocalizedString(UINT id);

}  // namespace win
