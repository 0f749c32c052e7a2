#include "qor/math/calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "qor/math/archive.h"

namespace qor::math {
namespace {

std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

struct ValueCase {
  const wchar_t* text;
  double value;
};

// Parses and evaluates text, expecting both to succeed.
void ExpectValue(const ValueCase& c, double tolerance) {
  SCOPED_TRACE("text: \"" + Narrow(c.text) + '"');
  Calculator calc;
  ASSERT_EQ(calc.SetExpression(c.text), CALC_PARSED);
  double value = 12345.0;
  ASSERT_EQ(calc.Evaluate(value), CALC_OK);
  if (tolerance == 0.0) {
    EXPECT_EQ(value, c.value);
  } else {
    EXPECT_NEAR(value, c.value, tolerance);
  }
}

TEST(Calculator, OperatorLevelsAndAssociativity) {
  const ValueCase cases[] = {
      {L"1+2*3", 7},      {L"2^3^2", 64},       {L"2*3^2", 18},      {L"1+2<3", 2},       {L"(2*3)>5", 1},
      {L"8-3-2", 3},      {L"8/4/2", 1},        {L"2^3*2", 16},      {L"1<2^3", 1},       {L"3>2>1", 0},
      {L"1<2<3", 1},      {L"2<1", 0},          {L"|1-3|", 2},       {L"|2-5|*1.5", 4.5}, {L"(1+2)*3", 9},
      {L"!0", 1},         {L"!!5", 1},          {L"!3", 0},          {L"!0+1", 2},        {L"2*!0", 2},
      {L"-2+3", -5},      {L"-2^2", -4},        {L"2*-3+1", -8},     {L"(-2)+3", 1},      {L"|-2|+1", 3},
      {L"1.2.3", 1.2},    {L"7.", 7},           {L"0.25*4", 1},      {L"1 + 2", 3},       {L"  12  ", 12},
      {L"2 *3", 6},       {L"(  1)", 1},        {L"| 4|", 4},        {L"1 +2", 3},        {L"! 1", 0},
  };
  for (const ValueCase& c : cases) ExpectValue(c, 0.0);
}

TEST(Calculator, FunctionsInDegreesAndAnyCase) {
  const ValueCase cases[] = {
      {L"SIN(30)", 0.5},   {L"sin 30", 0.5},    {L"Sin(30)", 0.5},   {L"SIN-30", -0.5},   {L"SIN(30)*2", 1},
      {L"COS(60)", 0.5},   {L"TAN(45)", 1},     {L"CTG 45", 1},      {L"EXP(1)", std::numbers::e},    {L"LOG(EXP(2))", 2},
      {L"SQRT(16)", 4},    {L"sqrt 2*sqrt 2", 2}, {L"SIN COS 0", std::sin(0.017453292519943295)},
      {L"SIN(30) + 1", 1.5},
      // The inverse functions take a ratio and give degrees.
      {L"ASIN(0.5)", 30},  {L"ACOS(0.5)", 60},  {L"ATAN(1)", 45},    {L"asin 1", 90},     {L"ACOS(-1)", 180},
      {L"ATAN(-1)", -45},  {L"ASIN(SIN(30))", 30},
  };
  for (const ValueCase& c : cases) ExpectValue(c, 1e-12);
}

TEST(Calculator, NonNumbersPassWithoutError) {
  Calculator calc;
  ASSERT_EQ(calc.SetExpression(L"(0-8)^0.5"), CALC_PARSED);
  double value = 0.0;
  EXPECT_EQ(calc.Evaluate(value), CALC_OK);
  EXPECT_TRUE(std::isnan(value));
}

struct StopCase {
  const wchar_t* text;
  int stop;
};

TEST(Calculator, FailingTextsStopWhereParsingStopped) {
  const StopCase cases[] = {
      {L"", 0},          {L"   ", 3},        {L"(1) + 2", 3},   {L"(1) ", 3},      {L"|1-3", 4},
      {L"(1+2", 4},      {L"1+", 2},         {L"1+*2", 2},      {L"SIN", 3},       {L"SIN30", 5},
      {L"1.5e3", 5},     {L"2x", 2},         {L"x", 1},         {L"1 2", 2},       {L"1)", 1},
      {L")", 0},         {L".5", 0},         {L"1 2+", 2},      {L"2*#", 2},       {L"|1| ", 3},
      {L"-", 1},         {L"!", 1},          {L"!x", 2},        {L"SIN 30 x", 7},  {L"1,5", 1},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE("text: \"" + Narrow(c.text) + '"');
    Calculator calc;
    EXPECT_EQ(calc.SetExpression(c.text), c.stop);
    double value = 12345.0;
    EXPECT_EQ(calc.Evaluate(value), CALC_NO_EXPRESSION);
    EXPECT_EQ(value, 12345.0);
  }
}

TEST(Calculator, FailedParseDropsThePreviousTree) {
  Calculator calc;
  ASSERT_EQ(calc.SetExpression(L"1+1"), CALC_PARSED);
  double value = 0.0;
  ASSERT_EQ(calc.Evaluate(value), CALC_OK);
  EXPECT_EQ(value, 2.0);
  EXPECT_EQ(calc.SetExpression(L"1+"), 2);
  EXPECT_EQ(calc.Evaluate(value), CALC_NO_EXPRESSION);
  ASSERT_EQ(calc.SetExpression(L"5"), CALC_PARSED);
  EXPECT_EQ(calc.Evaluate(value), CALC_OK);
  EXPECT_EQ(value, 5.0);
}

struct ErrorCase {
  const wchar_t* text;
  int code;
  double value;
};

TEST(Calculator, EvaluationErrorCodes) {
  const ErrorCase cases[] = {
      {L"1/0", CALC_DIVISION_BY_ZERO, -1000},
      {L"10/0", CALC_DIVISION_BY_ZERO, -10000},
      {L"1/(0*-1)", CALC_DIVISION_BY_ZERO, -1000},
      {L"1/0+2", CALC_DIVISION_BY_ZERO, -998},
      {L"SQRT(-1)", CALC_DOMAIN_ERROR, 0},
      {L"SQRT(-1)+3", CALC_DOMAIN_ERROR, 3},
      {L"LOG 0", CALC_DOMAIN_ERROR, 0},
      {L"LOG(-2)", CALC_DOMAIN_ERROR, 0},
      {L"ASIN(2)", CALC_DOMAIN_ERROR, 0},
      {L"ACOS(-1.5)", CALC_DOMAIN_ERROR, 0},
      // Evaluation runs to the end, and the last error met is the one reported.
      {L"SQRT(-1)+1/0", CALC_DIVISION_BY_ZERO, -1000},
      {L"1/0+SQRT(-1)", CALC_DOMAIN_ERROR, -1000},
      {L"1/2", CALC_OK, 0.5},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE("text: \"" + Narrow(c.text) + '"');
    Calculator calc;
    ASSERT_EQ(calc.SetExpression(c.text), CALC_PARSED);
    double value = 12345.0;
    EXPECT_EQ(calc.Evaluate(value), c.code);
    EXPECT_DOUBLE_EQ(value, c.value);
  }
}

TEST(Calculator, EveryEvaluationStartsWithoutError) {
  Calculator failing, fine;
  ASSERT_EQ(failing.SetExpression(L"1/0"), CALC_PARSED);
  ASSERT_EQ(fine.SetExpression(L"1/4"), CALC_PARSED);
  double value = 0.0;
  EXPECT_EQ(failing.Evaluate(value), CALC_DIVISION_BY_ZERO);
  EXPECT_EQ(fine.Evaluate(value), CALC_OK);
  EXPECT_EQ(value, 0.25);
  EXPECT_EQ(failing.Evaluate(value), CALC_DIVISION_BY_ZERO);
}

// What the calculator stores.
std::vector<std::uint8_t> Stored(Calculator& calc) {
  Archive out;
  EXPECT_TRUE(calc.Serialize(out));
  return out.GetBytes();
}

TEST(CalculatorArchive, StoresTheTextWithTwoNulsAsUtf16) {
  Calculator calc;
  ASSERT_EQ(calc.SetExpression(L"1+2"), CALC_PARSED);
  const std::vector<std::uint8_t> expected = {5, 0, 0, 0, '1', 0, '+', 0, '2', 0, 0, 0, 0, 0};
  EXPECT_EQ(Stored(calc), expected);
}

TEST(CalculatorArchive, LoadParsesTheStoredText) {
  Calculator original;
  ASSERT_EQ(original.SetExpression(L"SIN(30)*|2-6|"), CALC_PARSED);
  Archive in(Stored(original));
  Calculator loaded;
  ASSERT_TRUE(loaded.Serialize(in));
  double value = 0.0;
  ASSERT_EQ(loaded.Evaluate(value), CALC_OK);
  EXPECT_NEAR(value, 2.0, 1e-12);
  EXPECT_EQ(Stored(loaded), Stored(original));
}

TEST(CalculatorArchive, RoundTripKeepsTextsThatDoNotParse) {
  Calculator original;
  ASSERT_EQ(original.SetExpression(L"(1) + 2"), 3);
  Archive in(Stored(original));
  Calculator loaded;
  ASSERT_EQ(loaded.SetExpression(L"4"), CALC_PARSED);
  ASSERT_TRUE(loaded.Serialize(in));
  double value = 0.0;
  EXPECT_EQ(loaded.Evaluate(value), CALC_NO_EXPRESSION);
  EXPECT_EQ(Stored(loaded), Stored(original));
}

TEST(CalculatorArchive, RoundTripOfAFreshCalculator) {
  Calculator fresh;
  const std::vector<std::uint8_t> bytes = Stored(fresh);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  Archive in(bytes);
  Calculator loaded;
  ASSERT_EQ(loaded.SetExpression(L"4"), CALC_PARSED);
  ASSERT_TRUE(loaded.Serialize(in));
  double value = 0.0;
  EXPECT_EQ(loaded.Evaluate(value), CALC_NO_EXPRESSION);
}

TEST(CalculatorArchive, TextsBeyondTheBasicPlaneSurviveAsSurrogatePairs) {
  Calculator original;
  original.SetExpression(L"1+\U0001F600");
  const std::vector<std::uint8_t> bytes = Stored(original);
  const std::vector<std::uint8_t> expected = {6, 0, 0, 0, '1', 0, '+', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0, 0, 0};
  EXPECT_EQ(bytes, expected);
  Archive in(bytes);
  Calculator loaded;
  ASSERT_TRUE(loaded.Serialize(in));
  EXPECT_EQ(Stored(loaded), bytes);
}

TEST(CalculatorArchive, RejectsShortOrForeignDataAndKeepsItsExpression) {
  struct BadCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const BadCase cases[] = {
      {"no count", {}},
      {"short count", {3, 0, 0}},
      {"short text", {5, 0, 0, 0, '1', 0, '+', 0, '2', 0, 0, 0, 0}},
      {"huge count", {0xFF, 0xFF, 0xFF, 0xFF, '1', 0}},
      {"no trailing NULs", {3, 0, 0, 0, '1', 0, '+', 0, '2', 0}},
      {"one trailing NUL", {4, 0, 0, 0, '1', 0, '+', 0, '2', 0, 0, 0}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Calculator calc;
    ASSERT_EQ(calc.SetExpression(L"6*7"), CALC_PARSED);
    Archive in(c.bytes);
    EXPECT_FALSE(calc.Serialize(in));
    double value = 0.0;
    ASSERT_EQ(calc.Evaluate(value), CALC_OK);
    EXPECT_EQ(value, 42.0);
  }
}

TEST(CalculatorArchive, ReadsStringsInSequence) {
  Calculator first, second;
  ASSERT_EQ(first.SetExpression(L"1"), CALC_PARSED);
  ASSERT_EQ(second.SetExpression(L"2+2"), CALC_PARSED);
  Archive out;
  ASSERT_TRUE(first.Serialize(out));
  ASSERT_TRUE(second.Serialize(out));
  Archive in(out.GetBytes());
  Calculator a, b;
  ASSERT_TRUE(a.Serialize(in));
  ASSERT_TRUE(b.Serialize(in));
  EXPECT_FALSE(Calculator().Serialize(in));
  double va = 0.0, vb = 0.0;
  ASSERT_EQ(a.Evaluate(va), CALC_OK);
  ASSERT_EQ(b.Evaluate(vb), CALC_OK);
  EXPECT_EQ(va, 1.0);
  EXPECT_EQ(vb, 4.0);
}

}  // namespace
}  // namespace qor::math
