#pragma once
// White space at the ends of typed text.

#include <string_view>

namespace qor::string {

// The C library's white space (space, tab, line feed, vertical tab, form
// feed, carriage return) and the ideographic space that Japanese input
// methods type.
constexpr bool IsWhiteSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r') || c == L'\u3000'; }

// text without white space at either end.
constexpr std::wstring_view TrimWhiteSpace(std::wstring_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace qor::string
