// Fuzzes the reading of version texts from executables' resources: fields
// split at any separator, and the four version numbers.
#include <cstdlib>
#include <string>

#include "qor/util/version.h"
#include "text_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = WideText(data, size);
  // The first character (if any) is the separator, the next one the index.
  const std::wstring separator = text.substr(0, 1);
  const std::size_t index = text.size() > 1 ? static_cast<std::size_t>(text[1]) % 8 : 0;
  const std::wstring rest = text.size() > 2 ? text.substr(2) : std::wstring();
  const std::wstring field = qor::util::ExtractField(rest, separator, index);
  if (field.size() > rest.size()) std::abort();
  if (!separator.empty() && field.find(separator) != std::wstring::npos) std::abort();
  qor::util::ParseFileVersion(text);
  return 0;
}
