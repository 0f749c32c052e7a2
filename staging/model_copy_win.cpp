#include <windows.h>

#include "staging/model_copy.h"

namespace kelvo {

bool CopyModelFile(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
  return CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

}  // namespace kelvo
