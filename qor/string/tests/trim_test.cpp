#include "qor/string/trim.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::string {
namespace {

struct TrimCase {
  const char* name;
  const wchar_t* text;
  const wchar_t* trimmed;
};

TEST(TrimWhiteSpace, DropsWhiteSpaceAtBothEndsOnly) {
  const TrimCase cases[] = {
      {"plain", L"abc", L"abc"},
      {"spaces around", L"  1 + 2  ", L"1 + 2"},
      {"control white space", L"\t\r\n\v\f7\n", L"7"},
      {"ideographic space", L"\u3000x\u3000", L"x"},
      {"only white space", L" \t\u3000 ", L""},
      {"empty", L"", L""},
      {"other characters stay", L"\u00A0x_", L"\u00A0x_"},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TrimWhiteSpace(c.text), std::wstring_view(c.trimmed));
  }
}

}  // namespace
}  // namespace qor::string
