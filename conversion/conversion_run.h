#pragma once
// One conversion run: the APT file in, the path file out.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "conversion/conversion_ui.h"

namespace kelvo {

struct ConversionSummary {
  std::int32_t toolNumber = 0;
  std::int32_t spindleSpeed = 0;
  std::size_t points = 0;
  std::size_t rapidPoints = 0;
};

inline constexpr int kConversionSucceeded = 0;
inline constexpr int kConversionFailed = 1;

// Reads `aptFile` completely (it is closed before the path file is touched,
// so it may be the path file itself), then replaces `pathFile`. Returns 0 on
// success and fills `summary`; 1 on failure, after telling `ui` when the APT
// file cannot be opened. Never creates a folder. A read failure of the APT
// file raises FileError; the path file is then left as it was.
// `threads`: how many to read and write with; 0 uses every core.
int ConvertAptFile(const std::filesystem::path& aptFile, const std::filesystem::path& pathFile, ConversionUi& ui,
                   ConversionSummary* summary = nullptr, unsigned threads = 0);

}  // namespace kelvo
