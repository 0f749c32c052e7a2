// Texts nested beyond the limit fail to parse instead of exhausting the
// stack; long operator chains, which nest nothing, still work.

#include <gtest/gtest.h>

#include <string>

#include "qor/math/calculator.h"

namespace qor::math {
namespace {

constexpr int kBomb = 200'000;

struct NestingCase {
  const char* name;
  std::wstring open;    // one unit of nesting
  std::wstring close;   // its end, if it needs one
  int levels;           // nested levels one unit opens
  int firstOpenLength;  // characters of the unit's first opening: parsing stops after it
};

const NestingCase kNestings[] = {
    {"parentheses", L"(", L")", 1, 1},   {"bars", L"|", L"|", 1, 1},       {"unary minus", L"-", L"", 1, 1},
    {"negation", L"!", L"", 1, 1},       {"functions", L"SIN ", L"", 1, 3}, {"mixed", L"(-|!COS ", L"|)", 5, 1},
};

std::wstring Nest(const NestingCase& c, int units) {
  std::wstring text;
  for (int i = 0; i < units; ++i) text += c.open;
  text += L"1";
  for (int i = 0; i < units; ++i) text += c.close;
  return text;
}

// Where parsing stops once the unit that goes beyond the limit begins.
int StopBeyondLimit(const NestingCase& c) {
  return CALC_MAX_NESTING / c.levels * static_cast<int>(c.open.size()) + c.firstOpenLength;
}

TEST(CalculatorNesting, TheLimitParsesAndOneLevelMoreStops) {
  for (const NestingCase& c : kNestings) {
    SCOPED_TRACE(c.name);
    Calculator calc;
    double value = 0.0;
    ASSERT_EQ(calc.SetExpression(Nest(c, CALC_MAX_NESTING / c.levels)), CALC_PARSED);
    EXPECT_EQ(calc.Evaluate(value), CALC_OK);
    EXPECT_EQ(calc.SetExpression(Nest(c, CALC_MAX_NESTING / c.levels + 1)), StopBeyondLimit(c));
    EXPECT_EQ(calc.Evaluate(value), CALC_NO_EXPRESSION);
  }
}

TEST(CalculatorNesting, DeepBombsFailCleanly) {
  for (const NestingCase& c : kNestings) {
    SCOPED_TRACE(c.name);
    Calculator calc;
    EXPECT_EQ(calc.SetExpression(Nest(c, kBomb)), StopBeyondLimit(c));
    double value = 0.0;
    EXPECT_EQ(calc.Evaluate(value), CALC_NO_EXPRESSION);
  }
}

TEST(CalculatorNesting, DeepestNegationsEvaluate) {
  Calculator calc;
  ASSERT_EQ(calc.SetExpression(Nest(kNestings[2], CALC_MAX_NESTING)), CALC_PARSED);
  double value = 0.0;
  ASSERT_EQ(calc.Evaluate(value), CALC_OK);
  EXPECT_EQ(value, 1.0);  // an even number of unary minus
  ASSERT_EQ(calc.SetExpression(Nest(kNestings[3], CALC_MAX_NESTING - 1)), CALC_PARSED);
  ASSERT_EQ(calc.Evaluate(value), CALC_OK);
  EXPECT_EQ(value, 0.0);  // an odd number of "!"
}

TEST(CalculatorNesting, LongOperatorChainsEvaluateAndRelease) {
  struct ChainCase {
    const char* name;
    std::wstring link;
    double value;
  };
  const ChainCase cases[] = {
      {"sum", L"+1", kBomb + 1.0},
      {"difference", L"-1", 1.0 - kBomb},
      {"quotient", L"/1", 1.0},
      {"power", L"^1", 1.0},
      {"comparison", L"<2", 1.0},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring text = L"1";
    for (int i = 0; i < kBomb; ++i) text += c.link;
    Calculator calc;
    ASSERT_EQ(calc.SetExpression(text), CALC_PARSED);
    double value = 0.0;
    ASSERT_EQ(calc.Evaluate(value), CALC_OK);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
}  // namespace qor::math
