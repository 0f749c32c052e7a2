#include <filesystem>

#include "qor/filesystem/path.h"

namespace qor::filesystem {

// The standard removal already counts a path at which nothing exists (also
// on a missing drive or host, or under a malformed name) as success; what it
// throws is a real failure, and memory exhaustion counts as one too.
bool RemoveFile(const std::wstring& path) noexcept {
  try {
    std::filesystem::remove(std::filesystem::path(path));
    return false;
  } catch (...) {
    return true;
  }
}

}  // namespace qor::filesystem
