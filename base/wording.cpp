#include "base/wording.h"

namespace kelvo {

std::string Fill(std::string_view pattern, const std::string* args, std::size_t count, std::string_view inner) {
  std::string text;
  text.reserve(pattern.size() + inner.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '0' && pattern[i + 1] <= '9' &&
        pattern[i + 2] == '}') {
      const auto n = static_cast<std::size_t>(pattern[i + 1] - '0');
      if (n == 0) {
        text += inner;
        i += 2;
        continue;
      }
      if (n <= count) {
        text += args[n - 1];
        i += 2;
        continue;
      }
    }
    text += pattern[i];
  }
  return text;
}

}  // namespace kelvo
