#include "qor/util/version.h"

#include <charconv>
#include <limits>
#include <string>

namespace qor::util {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// Reads a field as the C runtime's wide atoi does: blanks, an optional sign,
// then digits up to the first other character; 0 without digits. Values out
// of range are clamped, as that function does.
std::int32_t LeadingInteger(std::wstring_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  std::string digits;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
    if (text[i] == L'-') digits += '-';
    ++i;
  }
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) digits += static_cast<char>(text[i]);

  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range)
    return digits.front() == '-' ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
  return value;
}

Version SplitVersion(std::wstring_view text, std::wstring_view separator) {
  Version version;
  version.major = LeadingInteger(ExtractField(text, separator, 0));
  version.minor = LeadingInteger(ExtractField(text, separator, 1));
  version.build = LeadingInteger(ExtractField(text, separator, 2));
  version.revision = LeadingInteger(ExtractField(text, separator, 3));
  return version;
}

}  // namespace

std::wstring VersionString(const VersionStrings& strings, std::wstring_view key) {
  const auto found = strings.find(key);
  return found == strings.end() ? std::wstring() : found->second;
}

std::wstring ExtractField(std::wstring_view text, std::wstring_view separator, std::size_t index) {
  std::size_t position = 0;
  std::wstring_view field;
  for (std::size_t i = 0; i <= index; ++i) {
    const std::size_t start = position;
    const std::size_t found = text.find(separator, start);
    if (found == std::wstring_view::npos) {
      field = text.substr(start);
      position = text.size();
    } else {
      field = text.substr(start, found - start);
      position = found + separator.size();
    }
  }
  return std::wstring(field);
}

// A version without a revision may have been written with commas: the whole
// text is then read again, field by field, at the commas.
Version ParseFileVersion(std::wstring_view fileVersion) {
  const Version dotted = SplitVersion(fileVersion, L".");
  return dotted.revision != 0 ? dotted : SplitVersion(fileVersion, L",");
}

}  // namespace qor::util
