#include "qor/string/format_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qor::string {
namespace {

struct FormatCase {
  double value;
  int decimals;
  const wchar_t* text;
};

TEST(FormatNumber, RoundsTwiceAndDropsTrailingZeros) {
  const FormatCase cases[] = {
      {3, 3, L"3"},
      {1.0 / 3, 3, L"0.333"},
      {2.0 / 3, 3, L"0.667"},
      {2.5, 3, L"2.5"},
      {7, 3, L"7"},
      {1.23449, 3, L"1.235"},  // 1.2345 after the first stage
      {1.2344, 3, L"1.234"},
      {-0.0004, 3, L"0"},
      {-0.0005, 3, L"0"},      // halves round upwards
      {-0.0006, 3, L"-0.001"},
      {0.0005, 3, L"0.001"},
      {-1.23449, 3, L"-1.234"},
      {2.5, 0, L"3"},
      {-2.5, 0, L"-2"},
      {-2.4, 0, L"-2"},
      {0.5, 0, L"1"},
      {10, 0, L"10"},
      {1000, 3, L"1000"},
      {100.05, 1, L"100.1"},
      {0.1 + 0.2, 3, L"0.3"},
      {-0.0, 3, L"0"},
      {1e20, 3, L"100000000000000000000"},
      {4503599627370495.5, 0, L"4503599627370496"},
      {123456789012.3456, 3, L"123456789012.346"},
      {1.5, -2, L"2"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals << " decimals");
    EXPECT_EQ(FormatNumber(c.value, c.decimals), c.text);
  }
}

TEST(FormatNumber, HugeValuesKeepTheirDigits) {
  const std::wstring text = FormatNumber(std::numeric_limits<double>::max(), 3);
  EXPECT_EQ(text.size(), 309u);
  EXPECT_EQ(text.substr(0, 6), L"179769");
  // Every digit of the double's exact value, as "%.0f" writes it.
  const std::wstring negative = FormatNumber(-1e306, 3);
  EXPECT_EQ(negative.size(), 308u);
  EXPECT_EQ(negative.substr(0, 21), L"-10000000000000000172");
}

TEST(FormatNumber, ManyDecimalsAreCapped) {
  const std::wstring text = FormatNumber(1.0 / 3, 1'000'000);
  EXPECT_EQ(text.substr(0, 18), L"0.3333333333333333");
  EXPECT_LE(text.size(), 102u);
  EXPECT_EQ(FormatNumber(0.25, std::numeric_limits<int>::max()), L"0.25");
}

}  // namespace
}  // namespace qor::string
