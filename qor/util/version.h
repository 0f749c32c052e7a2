#pragma once
// An executable's version resource: the texts of its string table and the
// four numbers of its file version.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#ifdef _WIN32
#include "qor/filesystem/path.h"
#endif

namespace qor::util {

struct Version {
  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::int32_t build = 0;
  std::int32_t revision = 0;
  friend bool operator==(const Version&, const Version&) = default;
};

// Key text to value text; holds only the keys that were found.
using VersionStrings = std::map<std::wstring, std::wstring, std::less<>>;

// The value of `key`; empty when the map lacks it.
std::wstring VersionString(const VersionStrings& strings, std::wstring_view key);

// Field `index` (zero-based) of `text` split at `separator`; empty past the last field.
std::wstring ExtractField(std::wstring_view text, std::wstring_view separator, std::size_t index);

// The four numbers of a FileVersion text: split at '.', and when that gives
// no revision, split at ',' instead ("2, 3, 6, 501"). Each field is read as a
// leading integer after blanks; a field without digits is 0.
Version ParseFileVersion(std::wstring_view fileVersion);

#ifdef _WIN32
// The string table of the file's version resource, from the block of the
// user's interface language: "041104b0" when it is Japanese, else "040904b0".
// Empty when the file has no such block or cannot be read.
VersionStrings ReadVersionStrings(const filesystem::Path& file);

// ParseFileVersion of the "FileVersion" string; 0.0.0.0 when it is missing.
Version ReadFileVersion(const filesystem::Path& file);
#endif

}  // namespace qor::util
