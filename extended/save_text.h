#pragma once
// Writes a whole text file all at once, the way the path file is written
// (the file layer's OutputFile): the file is replaced only once every byte is
// on the disk; a device, a FIFO or "-" is written in place.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/file_io.h"

namespace kelvo::extended {

// False, with `path` as it was, no temporary file left and why in `error`,
// when the file cannot be created or written.
bool SaveText(const std::filesystem::path& path, std::string_view text, FileFailure* error = nullptr);

}  // namespace kelvo::extended
