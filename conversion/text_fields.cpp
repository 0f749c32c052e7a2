#include "conversion/text_fields.h"

#include "base/number_text.h"

namespace kelvo {

std::string_view Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

int SplitArguments(std::string_view text, std::vector<std::string_view>& fields) {
  fields.clear();
  if (text.empty()) return 0;
  for (;;) {
    const std::size_t comma = text.find(',');
    fields.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return static_cast<int>(fields.size());
}

}  // namespace kelvo
