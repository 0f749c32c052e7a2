#pragma once
// The few registry operations the profile needs. Reads never create keys.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "qor/os/unique_handle.h"

namespace win::registry {

// Opens an existing key for reading; empty when it is not there.
qor::os::UniqueHkey OpenKey(HKEY root, const std::wstring& subKey);
// Opens a key for reading and writing, creating it (and its parents) when needed.
qor::os::UniqueHkey CreateKey(HKEY root, const std::wstring& subKey);

// A REG_DWORD value; nothing when absent or of another type.
std::optional<DWORD> ReadDword(HKEY key, const std::wstring& name);
// A REG_SZ value up to its first NUL; nothing when absent or of another type.
std::optional<std::wstring> ReadString(HKEY key, const std::wstring& name);

bool WriteDword(HKEY key, const std::wstring& name, DWORD value);
bool WriteString(HKEY key, const std::wstring& name, std::wstring_view value);

}  // namespace win::registry
