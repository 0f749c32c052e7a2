// Fuzzes parsing and evaluation of typed expressions, and loading stored
// ones: nothing may crash, overflow the stack or leak, a stored expression
// must load back to the same value, and a failed parse must leave no tree.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qor/math/archive.h"
#include "qor/math/calculator.h"
#include "qor/string/string_calculator.h"
#include "text_input.h"

namespace {
bool SameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = WideText(data, size);

  qor::string::StringCalculator calculator;
  const bool failed = calculator.SetExpression(text);
  double value = 0;
  const int code = calculator.Evaluate(value);
  if (failed && code != qor::math::CALC_NO_EXPRESSION) std::abort();

  // A stored expression loads back into a calculator with the same value.
  qor::math::Archive out;
  if (!calculator.Serialize(out)) std::abort();
  qor::math::Archive in(out.GetBytes());
  qor::string::StringCalculator loaded;
  if (!loaded.Serialize(in)) std::abort();
  double again = 0;
  if (loaded.Evaluate(again) != code || (code == qor::math::CALC_OK && !SameValue(value, again))) std::abort();

  // Arbitrary bytes as a stored expression.
  qor::math::Archive raw(std::vector<std::uint8_t>(data, data + size));
  qor::math::Calculator plain;
  plain.Serialize(raw);
  plain.Evaluate(value);
  return 0;
}
