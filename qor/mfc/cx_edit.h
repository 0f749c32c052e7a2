#pragma once
// The calculating edit: a single-line edit that paints itself in a highlight
// colour while it has the focus, can show a grey placeholder while it holds
// nothing else, and commits its text when the focus leaves it or Enter is
// pressed. Committing tidies the text and, as its options say, changes its
// case or replaces the arithmetic expression it holds by the value:
//
//   1/3  -> 0.333     SIN(30) -> 0.5     -5+3 -> -2     12abc -> 12 (its leading number)
//
// The parent reflects the colour request and EN_SETFOCUS/EN_KILLFOCUS to it
// (win/window.h); Enter still reaches the dialog after the commit.

#include <windows.h>

#include <memory>
#include <string>

#include "qor/mfc/cx_dialog.h"
#include "qor/os/unique_handle.h"

namespace qor::mfc {

class CxEdit : public CalcEdit {
 public:
  void HighlightFocus(COLORREF focusBack) override;
  // Commits on Enter, then lets the message go on.
  bool PreTranslateMessage(MSG& msg) override;

  // True when the trimmed text equals the placeholder, ignoring case; with
  // no placeholder, when the control holds nothing but white space.
  virtual bool IsPlaceholderShown() const;
  // Puts the control's text, trimmed of white space at both ends, into text
  // and returns its length. An empty control gives 0 and leaves text alone.
  virtual int GetTrimmedText(std::wstring& text) const;

 protected:
  void PreSubclassWindow() override;
  HBRUSH OnReflectedCtlColor(HDC dc, UINT msg) override;
  bool OnReflectedCommand(UINT code) override;

  // Options, read at each commit or repaint. A derived edit assigns them in
  // its constructor; the dialog base turns on the highlight (HighlightFocus).
  bool m_bHighlightFocus = false;  // paint in the focus colours while focused
  bool m_bUpperCase = false;       // committing makes the text upper case
  bool m_bLowerCase = false;       // ... lower case (this wins over upper case)
  bool m_bCalculate = false;       // committing replaces the text by its value
  int m_nDecimals = 3;             // decimals of a calculated value
  std::wstring m_strPlaceholder;   // shown in grey while the control holds nothing else

 private:
  void OnSetFocusReflect();
  // The commit.
  void OnKillFocusReflect();
  std::wstring GetText() const;
  void SetText(const std::wstring& text) const;
  void Repaint() const;

  bool m_bHasFocus = false;  // from gaining the focus to the next commit
  qor::os::UniqueHbrush m_brFocus;
  qor::os::UniqueHbrush m_brNormal;
  COLORREF m_crText = 0;  // fixed when the control is subclassed
  COLORREF m_crFocusBack = 0;
  COLORREF m_crNormalBack = 0;
};

// A new calculating edit with the default options: what the dialog base
// attaches while CxDialog::s_bAutoCalcEdits is on.
std::unique_ptr<CalcEdit> NewCxEdit();

}  // namespace qor::mfc
