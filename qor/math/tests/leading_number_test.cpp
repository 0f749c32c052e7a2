#include "qor/math/leading_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qor::math {
namespace {

struct NumberCase {
  const wchar_t* text;
  double value;
};

TEST(ParseLeadingNumber, ReadsTheLongestDecimalPrefix) {
  const double inf = std::numeric_limits<double>::infinity();
  const NumberCase cases[] = {
      {L"12", 12},          {L"-2.5", -2.5},   {L"+3", 3},           {L" \t7.25", 7.25}, {L"7.", 7},
      {L".5", 0.5},         {L"-.5", -0.5},    {L"1e3", 1000},       {L"1.5E-2", 0.015}, {L"1e", 1},
      {L"2e+", 2},          {L"12abc", 12},    {L"1.2.3", 1.2},      {L"3,4", 3},        {L"1 2", 1},
      {L"", 0},             {L"abc", 0},       {L"-", 0},            {L".", 0},          {L"- 5", 0},
      {L"inf", 0},          {L"nan", 0},       {L"0x1A", 0},         {L"(1+2) ", 0},     {L"1e999", inf},
      {L"-1e999", -inf},    {L"1e-999", 0},    {L"0.001e311", 1e308},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "text: \"" << std::wstring(c.text) << '"');
    EXPECT_EQ(ParseLeadingNumber(c.text), c.value);
  }
}

TEST(ParseLeadingNumber, OverlongDigitRunsOverflowAndUnderflow) {
  EXPECT_EQ(ParseLeadingNumber(std::wstring(400, L'9')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseLeadingNumber(L"0." + std::wstring(400, L'0') + L"1"), 0.0);
  EXPECT_TRUE(std::signbit(ParseLeadingNumber(L"-0." + std::wstring(400, L'0') + L"1")));
  EXPECT_EQ(ParseLeadingNumber(L"0.000" + std::wstring(400, L'9') + L"e-330"), 0.0);
}

}  // namespace
}  // namespace qor::math
