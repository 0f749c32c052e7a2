#include "base/number_text.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace kelvo {
namespace {

std::string Fixed6(double v) {
  char buf[kFixed6MaxChars + 1];
  return std::string(buf, FormatFixed6(v, buf));
}

std::string Printf6(double v) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

struct RealCase {
  const char* text;
  double value;
};

TEST(ParseReal, LongestNumericPrefix) {
  const RealCase cases[] = {
      {"10", 10},          {"-2.5", -2.5},         {"+3", 3},          {"  7.25", 7.25},
      {"1.", 1},           {".5", 0.5},            {"1e3", 1000},      {"1.5E-2", 0.015},
      {"1e", 1},           {"2e+", 2},             {"12abc", 12},      {"3,4", 3},
      {"", 0},             {"MMPM", 0},            {"-", 0},           {".", 0},
      {"$", 0},            {"0x1A", 0},            {"INF", 0},         {"NAN", 0},
      {"76.2", 76.2},      {"1 2", 1},             {"-0.000001", -0.000001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseReal(c.text), c.value);
  }
}

TEST(ParseReal, NegativeZeroAndRangeLimits) {
  EXPECT_TRUE(std::signbit(ParseReal("-0")));
  EXPECT_EQ(ParseReal("1e999"), std::numeric_limits<double>::max());
  EXPECT_EQ(ParseReal("-123456e400"), -std::numeric_limits<double>::max());
  EXPECT_EQ(ParseReal(std::string(400, '9')), std::numeric_limits<double>::max());
  EXPECT_EQ(ParseReal("1e-999"), 0.0);
  EXPECT_TRUE(std::signbit(ParseReal("-0.0001e-400")));
  EXPECT_EQ(ParseReal("4.9406564584124654e-324"), std::numeric_limits<double>::denorm_min());
}

TEST(ParseReal, AgreesWithStrtodOnRandomTexts) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mag(-12, 12);
  char buf[64];
  for (int n = 0; n < 200000; ++n) {
    const double v = std::pow(10.0, mag(rng)) * (rng() & 1 ? -1 : 1);
    std::snprintf(buf, sizeof buf, (n & 1) ? "%.17g" : "%.6f", v);
    ASSERT_EQ(ParseReal(buf), std::strtod(buf, nullptr)) << buf;
  }
}

TEST(ParseInt, PrefixAndClamping) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"12", 12},          {"-300", -300},        {" +7,", 7},         {"1200.9", 1200},
      {"1e3", 1},          {"RPM", 0},            {"", 0},             {"2147483647", 2147483647},
      {"2147483648", 2147483647},                 {"-2147483648", -2147483647 - 1},
      {"-999999999999999999999999999999", -2147483647 - 1},          {"999999999999999999999999999999", 2147483647},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInt(c.text), c.value);
  }
}

TEST(FormatFixed6, SpecialValues) {
  EXPECT_EQ(Fixed6(0.0), "0.000000");
  EXPECT_EQ(Fixed6(-0.0), "-0.000000");
  EXPECT_EQ(Fixed6(-1e-9), "-0.000000");
  EXPECT_EQ(Fixed6(76.19999999999999), "76.200000");
  EXPECT_EQ(Fixed6(9.996), "9.996000");
  EXPECT_EQ(Fixed6(1.0 / 128), "0.007812");   // exact tie, to even
  EXPECT_EQ(Fixed6(3.0 / 128), "0.023438");   // exact tie, to even (up)
  EXPECT_EQ(Fixed6(1e300), Printf6(1e300));
  EXPECT_EQ(Fixed6(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(Fixed6(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(Fixed6(std::numeric_limits<double>::quiet_NaN()), "nan");
}

// The hand-written formatter must agree with the C library byte for byte.
TEST(FormatFixed6, AgreesWithPrintfOnMillionsOfValues) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> mag(-10, 16);
  std::uniform_int_distribution<int> small(-100000, 100000);
  for (int n = 0; n < 2000000; ++n) {
    double v;
    switch (n % 4) {
      case 0: v = std::pow(10.0, mag(rng)); break;
      case 1: v = small(rng) / 128.0; break;                    // exact ties at the 7th decimal
      case 2: v = small(rng) / 1e6 + small(rng) / 2e7; break;   // near ties
      default: {                                                // any bit pattern
        std::uint64_t bits = rng();
        std::memcpy(&v, &bits, sizeof v);
        if (std::isnan(v)) v = 1.5;
      }
    }
    if (rng() & 1) v = -v;
    ASSERT_EQ(Fixed6(v), Printf6(v)) << std::hexfloat << v;
  }
}

}  // namespace
}  // namespace kelvo
