#pragma once
// Writes a whole text file all at once, the way the path file is written: to
// a temporary file beside it, which replaces the file once every byte is on
// the disk.

#include <filesystem>
#include <string_view>

namespace kelvo::extended {

// False, with `path` as it was and no temporary file left, when the file
// cannot be created or written.
bool SaveText(const std::filesystem::path& path, std::string_view text);

}  // namespace kelvo::extended
