#include "qor/mfc/cx_edit.h"

#include "qor/math/leading_number.h"
#include "qor/string/format_number.h"
#include "qor/string/string_calculator.h"
#include "qor/string/trim.h"
#include "qor/win/gdi.h"

namespace qor::mfc {
namespace {

// Case mapping that does not depend on the user's locale, full-width letters included.
std::wstring MapCase(const std::wstring& text, DWORD flag) {
  if (text.empty()) return text;
  const int length = static_cast<int>(text.size());
  std::wstring mapped(text.size(), L'\0');
  const int written = ::LCMapStringEx(LOCALE_NAME_INVARIANT, flag, text.c_str(), length, mapped.data(), length,
                                      nullptr, nullptr, 0);
  return written == length ? mapped : text;
}

// The value a commit writes: the expression's, or else the text's leading number.
double CalculatedValue(const std::wstring& text) {
  qor::string::StringCalculator calculator;
  calculator.SetExpression(text);
  double value = 0.0;
  if (calculator.Evaluate(value) != qor::math::CALC_OK) value = qor::math::ParseLeadingNumber(text);
  return value;
}

}  // namespace

std::unique_ptr<CalcEdit> NewCxEdit() { return std::make_unique<CxEdit>(); }

void CxEdit::HighlightFocus(COLORREF focusBack) {
  m_bHighlightFocus = true;
  m_crFocusBack = focusBack;
  m_brFocus = win::MakeSolidBrush(focusBack);
}

void CxEdit::PreSubclassWindow() {
  m_crFocusBack = CALC_EDIT_FOCUS_BACK;
  m_brFocus = win::MakeSolidBrush(m_crFocusBack);
  m_crNormalBack = ::GetSysColor(COLOR_WINDOW);
  m_brNormal = win::MakeSolidBrush(m_crNormalBack);
  m_crText = ::GetSysColor(COLOR_WINDOWTEXT);
  if (!m_strPlaceholder.empty() && ::GetWindowTextLengthW(GetSafeHwnd()) == 0) SetText(m_strPlaceholder);
}

bool CxEdit::PreTranslateMessage(MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) OnKillFocusReflect();
  return CalcEdit::PreTranslateMessage(msg);
}

HBRUSH CxEdit::OnReflectedCtlColor(HDC dc, UINT) {
  // Read-only controls keep the system's colours.
  if (::GetWindowLongPtrW(GetSafeHwnd(), GWL_STYLE) & ES_READONLY) return nullptr;
  if (m_bHasFocus && m_bHighlightFocus) {
    ::SetTextColor(dc, m_crText);
    ::SetBkColor(dc, m_crFocusBack);
    return m_brFocus.get();
  }
  ::SetTextColor(dc, IsPlaceholderShown() ? ::GetSysColor(COLOR_GRAYTEXT) : m_crText);
  ::SetBkColor(dc, m_crNormalBack);
  return m_brNormal.get();
}

bool CxEdit::OnReflectedCommand(UINT code) {
  switch (code) {
    case EN_SETFOCUS:
      OnSetFocusReflect();
      return true;
    case EN_KILLFOCUS:
      OnKillFocusReflect();
      return true;
    default:
      return false;
  }
}

void CxEdit::OnSetFocusReflect() {
  m_bHasFocus = true;
  if (IsPlaceholderShown()) SetText(L"");
  Repaint();
}

void CxEdit::OnKillFocusReflect() {
  m_bHasFocus = false;
  const std::wstring raw = GetText();
  std::wstring trimmed;
  if (IsPlaceholderShown() || GetTrimmedText(trimmed) == 0) {
    SetText(m_strPlaceholder);
  } else {
    // Each option starts again from the text as typed, so the last one on wins.
    if (m_bUpperCase) SetText(MapCase(raw, LCMAP_UPPERCASE));
    if (m_bLowerCase) SetText(MapCase(raw, LCMAP_LOWERCASE));
    if (m_bCalculate) SetText(qor::string::FormatNumber(CalculatedValue(raw), m_nDecimals));
  }
  Repaint();
}

bool CxEdit::IsPlaceholderShown() const {
  std::wstring trimmed;
  GetTrimmedText(trimmed);
  return ::CompareStringOrdinal(trimmed.c_str(), static_cast<int>(trimmed.size()), m_strPlaceholder.c_str(),
                                static_cast<int>(m_strPlaceholder.size()), TRUE) == CSTR_EQUAL;
}

int CxEdit::GetTrimmedText(std::wstring& text) const {
  if (::GetWindowTextLengthW(GetSafeHwnd()) == 0) return 0;
  text = qor::string::TrimWhiteSpace(GetText());
  return static_cast<int>(text.size());
}

std::wstring CxEdit::GetText() const {
  HWND hWnd = GetSafeHwnd();
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hWnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(hWnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

void CxEdit::SetText(const std::wstring& text) const { ::SetWindowTextW(GetSafeHwnd(), text.c_str()); }

// Repaints the whole control, background included, in the colours of its focus state.
void CxEdit::Repaint() const { ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE); }

}  // namespace qor::mfc
