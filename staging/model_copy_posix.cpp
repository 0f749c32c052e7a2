#include "staging/model_copy.h"

#include <system_error>

namespace kelvo {

bool CopyModelFile(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
  std::error_code ec;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace kelvo
