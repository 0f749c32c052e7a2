#pragma once
// Copies one model file over its staged name. Windows copies with the
// system's file copy (attributes and all); elsewhere the standard library.

#include <filesystem>

namespace kelvo {

// Copies `from` to `to`, replacing `to`. False when the copy failed; never throws.
bool CopyModelFile(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

}  // namespace kelvo
