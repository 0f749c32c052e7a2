#pragma once
// A calculator for free-typed text: it owns a table of named variables and
// tidies the text before parsing it.
//
//   .5*2     -> 0.5*2      a point without a digit before it gets a 0
//   -5+3     -> (-5)+3     a leading negative number binds as a number
//   #1       -> s1         special characters become letters

#include <string>
#include <string_view>

#include "qor/math/calculator.h"

namespace qor::string {

class StringCalculator : public qor::math::Calculator {
 public:
  StringCalculator();

  // Prepares the text and parses it. Returns true when parsing failed.
  bool SetExpression(std::wstring_view text);

  // The table in which the expression's names are looked up, at parsing and
  // at every evaluation. Names are found in their prepared form.
  qor::math::CalculatorVariables& GetVariables() { return m_variables; }

  // The text as SetExpression hands it to the parser.
  static std::wstring Prepare(std::wstring_view text);

 private:
  qor::math::CalculatorVariables m_variables;
};

}  // namespace qor::string
