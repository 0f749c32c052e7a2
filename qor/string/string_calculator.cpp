#include "qor/string/string_calculator.h"

namespace qor::string {
namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Every "." without a digit before it gets a "0" in front: ".5" -> "0.5".
std::wstring AddLeadingZeros(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'.' && (i == 0 || !IsDigit(text[i - 1]))) out += L'0';
    out += text[i];
  }
  return out;
}

// A text that starts with "-" has its leading number bracketed at the first
// character (before the last one) that is neither a digit nor a point:
// "-5+3" -> "(-5)+3", "- 5+3" -> "(-) 5+3"; "-5" and "-x" stay.
void BracketLeadingNumber(std::wstring& text) {
  if (text.empty() || text[0] != L'-') return;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (!IsDigit(text[i]) && text[i] != L'.') {
      text.insert(i, 1, L')');
      text.insert(0, 1, L'(');
      return;
    }
  }
}

// Characters that may appear in names typed by users become letters.
void ReplaceSpecialCharacters(std::wstring& text) {
  constexpr std::wstring_view from = L"_@#$&!%";
  constexpr std::wstring_view to = L"uosdabp";
  for (wchar_t& c : text) {
    if (const std::size_t k = from.find(c); k != std::wstring_view::npos) c = to[k];
  }
}

}  // namespace

StringCalculator::StringCalculator() : Calculator(&m_variables) {}

std::wstring StringCalculator::Prepare(std::wstring_view text) {
  std::wstring prepared = AddLeadingZeros(text);
  BracketLeadingNumber(prepared);
  ReplaceSpecialCharacters(prepared);
  return prepared;
}

bool StringCalculator::SetExpression(std::wstring_view text) {
  return Calculator::SetExpression(Prepare(text)) != qor::math::CALC_PARSED;
}

}  // namespace qor::string
