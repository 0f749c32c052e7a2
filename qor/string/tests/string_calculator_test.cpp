#include "qor/string/string_calculator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qor::string {
namespace {

using qor::math::CALC_OK;
using qor::math::CALC_UNKNOWN_VARIABLE;

std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

struct PrepareCase {
  const wchar_t* text;
  const wchar_t* prepared;
};

TEST(StringCalculator, PreparesTypedText) {
  const PrepareCase cases[] = {
      // Points without a digit before them.
      {L".5", L"0.5"},
      {L"2*.5", L"2*0.5"},
      {L"..", L"0.0."},
      {L"1.5", L"1.5"},
      {L"(.5)", L"(0.5)"},
      // A leading negative number.
      {L"-5+3", L"(-5)+3"},
      {L"-2^2", L"(-2)^2"},
      {L"-.5*2", L"(-0.5)*2"},
      {L"-5", L"-5"},
      {L"-x", L"-x"},
      {L"-5x", L"-5x"},
      {L"-", L"-"},
      {L"- 5+3", L"(-) 5+3"},
      {L"2-5", L"2-5"},
      // Special characters become letters, all of them.
      {L"_@#$&!%", L"uosdabp"},
      {L"#1", L"s1"},
      {L"5%", L"5p"},
      {L"!0", L"b0"},
      {L"-#1+2", L"(-)s1+2"},
      {L"", L""},
  };
  for (const PrepareCase& c : cases) {
    SCOPED_TRACE("text: \"" + Narrow(c.text) + '"');
    EXPECT_EQ(StringCalculator::Prepare(c.text), c.prepared);
  }
}

struct ValueCase {
  const wchar_t* text;
  double value;
};

TEST(StringCalculator, LeadingNumbersBindAsNumbers) {
  const ValueCase cases[] = {
      {L"-2+3", 1}, {L"-2^2", 4}, {L".5*2", 1}, {L"-5+3", -2}, {L"-5", -5}, {L"2*.5", 1}, {L"SIN(30)", 0.5},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE("text: \"" + Narrow(c.text) + '"');
    StringCalculator calc;
    ASSERT_FALSE(calc.SetExpression(c.text));
    double value = 0.0;
    ASSERT_EQ(calc.Evaluate(value), CALC_OK);
    EXPECT_NEAR(value, c.value, 1e-12);
  }
}

TEST(StringCalculator, ReportsFailureAsTrue) {
  for (const wchar_t* text : {L"5%", L"!0", L"- 5+3", L"", L"(1+2) ", L"abc"}) {
    SCOPED_TRACE("text: \"" + Narrow(text) + '"');
    StringCalculator calc;
    EXPECT_TRUE(calc.SetExpression(text));
    double value = 7.0;
    EXPECT_EQ(calc.Evaluate(value), qor::math::CALC_NO_EXPRESSION);
  }
}

// A variable whose value lives in a cell the test changes.
class CellValue : public qor::math::CalculatorValue {
 public:
  explicit CellValue(const double& cell) : m_cell(cell) {}
  double GetValue() const override { return m_cell; }

 private:
  const double& m_cell;
};

TEST(StringCalculator, EvaluationReadsVariablesAsTheyAreNow) {
  double cell = 2.0;
  StringCalculator calc;
  calc.GetVariables()[L"x"] = std::make_unique<CellValue>(cell);
  ASSERT_FALSE(calc.SetExpression(L"x*10+x"));
  double value = 0.0;
  ASSERT_EQ(calc.Evaluate(value), CALC_OK);
  EXPECT_EQ(value, 22.0);
  cell = 5.0;
  ASSERT_EQ(calc.Evaluate(value), CALC_OK);
  EXPECT_EQ(value, 55.0);
}

TEST(StringCalculator, NamesAreExactAndInPreparedForm) {
  double cell = 3.0;
  StringCalculator calc;
  auto& variables = calc.GetVariables();
  variables[L"s1"] = std::make_unique<CellValue>(cell);        // typed as "#1"
  variables[L"1.5e3"] = std::make_unique<CellValue>(cell);     // a name, not a number
  variables[L"SIN30"] = std::make_unique<CellValue>(cell);     // a name, not a function
  variables[L"Width"] = std::make_unique<CellValue>(cell);
  const ValueCase found[] = {{L"#1*2", 6}, {L"1.5e3+1", 4}, {L"SIN30", 3}, {L"Width", 3}, {L"|-Width|", 3}};
  for (const ValueCase& c : found) {
    SCOPED_TRACE("text: \"" + Narrow(c.text) + '"');
    ASSERT_FALSE(calc.SetExpression(c.text));
    double value = 0.0;
    ASSERT_EQ(calc.Evaluate(value), CALC_OK);
    EXPECT_EQ(value, c.value);
  }
  for (const wchar_t* text : {L"width", L"WIDTH", L"s2", L"1.5E3", L"_1"}) {
    SCOPED_TRACE("text: \"" + Narrow(text) + '"');
    EXPECT_TRUE(calc.SetExpression(text));
  }
}

TEST(StringCalculator, VariableRemovedAfterParsingCountsAsZeroWithCode3) {
  double cell = 4.0;
  StringCalculator calc;
  calc.GetVariables()[L"a"] = std::make_unique<CellValue>(cell);
  ASSERT_FALSE(calc.SetExpression(L"a+1"));
  calc.GetVariables().erase(L"a");
  double value = 0.0;
  EXPECT_EQ(calc.Evaluate(value), CALC_UNKNOWN_VARIABLE);
  EXPECT_EQ(value, 1.0);
}

TEST(StringCalculator, BaseValueIsZero) {
  StringCalculator calc;
  calc.GetVariables()[L"v"] = std::make_unique<qor::math::CalculatorValue>();
  ASSERT_FALSE(calc.SetExpression(L"v+2"));
  double value = 0.0;
  ASSERT_EQ(calc.Evaluate(value), CALC_OK);
  EXPECT_EQ(value, 2.0);
}

}  // namespace
}  // namespace qor::string
