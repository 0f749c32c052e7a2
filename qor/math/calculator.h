#pragma once
// Arithmetic expression calculator. A text is parsed once into a tree that
// can be evaluated any number of times; trigonometry works in degrees.
//
//   SIN(30)*2    2 x sin 30 degrees = 1
//   |2-5|*1.5    4.5
//   1+2<3        1 + (2<3) = 2: comparisons bind tighter than arithmetic
//   2^3^2        (2^3)^2 = 64: ^ is left-associative
//   -2+3         -(2+3) = -5: a unary minus negates the whole sum after it

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace qor::math {

class Archive;

// The value of one named variable. Derived classes supply real values.
class CalculatorValue {
 public:
  CalculatorValue() = default;
  CalculatorValue(const CalculatorValue&) = delete;
  CalculatorValue& operator=(const CalculatorValue&) = delete;
  virtual ~CalculatorValue() = default;

  virtual double GetValue() const { return 0.0; }
};

// Names are compared exactly, case included.
using CalculatorVariables = std::map<std::wstring, std::unique_ptr<CalculatorValue>, std::less<>>;

// SetExpression: the whole text was parsed.
inline constexpr int CALC_PARSED = -1;
// Evaluate: there is no parsed expression.
inline constexpr int CALC_NO_EXPRESSION = -1;
// Evaluate: the evaluation error codes. When one evaluation meets several
// errors, the last one met (operands are evaluated left first) is reported.
inline constexpr int CALC_OK = 0;
inline constexpr int CALC_DIVISION_BY_ZERO = 1;  // the quotient is left / -0.001
inline constexpr int CALC_UNKNOWN_VARIABLE = 3;  // the variable counts as 0
inline constexpr int CALC_DOMAIN_ERROR = 4;      // SQRT, LOG, ASIN, ACOS outside their domain give 0
// Parsing fails when a text opens more nested levels than this (parentheses,
// bars, unary minus, "!" and function applications together), so that no
// text can exhaust the stack.
inline constexpr int CALC_MAX_NESTING = 1000;

struct CalculatorNode;

class Calculator {
 public:
  Calculator();
  Calculator(const Calculator&) = delete;
  Calculator& operator=(const Calculator&) = delete;
  virtual ~Calculator();

  // Replaces the expression and parses it. Returns CALC_PARSED, or the index
  // at which parsing stopped; the calculator then holds no tree.
  int SetExpression(std::wstring_view text);

  // Sets value to the expression's value and returns CALC_OK or an error
  // code; returns CALC_NO_EXPRESSION, leaving value alone, without a tree.
  // Variables are read as they are at this moment.
  int Evaluate(double& value) const;

  // Stores the expression, or loads one and parses it. Loading fails
  // (returns false, changing nothing) when the archive ends early or its
  // text, unless empty, does not end in the two NUL characters that every
  // set expression has.
  bool Serialize(Archive& archive);

 protected:
  // The table in which names are looked up; none by default.
  explicit Calculator(const CalculatorVariables* pVariables);

 private:
  int Parse();

  const CalculatorVariables* m_pVariables = nullptr;
  // The text last set, followed by two NUL characters; parsing stops at the first NUL.
  std::wstring m_strExpression;
  std::unique_ptr<CalculatorNode> m_pTree;
};

}  // namespace qor::math
