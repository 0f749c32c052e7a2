#pragma once
// The whole text of an APT file, as the line reader of the conversion would
// see it: up to the first Ctrl-Z byte, with the second bytes of double-byte
// characters masked under a double-byte ANSI code page. The statement-level
// reader needs the whole file (its units may be named only late in it).

#include <filesystem>
#include <optional>
#include <string>

namespace kelvo::extended {

// Nothing when the file cannot be opened. Throws FileError on a read failure.
std::optional<std::string> LoadAptText(const std::filesystem::path& path);

}  // namespace kelvo::extended
