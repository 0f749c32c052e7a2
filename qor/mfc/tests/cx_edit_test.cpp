// Calculating edits in a real dialog under Wine, driven with keys as a user
// would: Tab moves the focus in and out, typed text is committed when the
// focus leaves or Enter is pressed, and the colours are read off the screen.

#include "qor/mfc/cx_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qor/mfc/cx_dialog.h"
#include "qor/mfc/tests/cx_edit_test_ids.h"
#include "qor/win/gdi.h"
#include "tests/support/win/ui_driver.h"

namespace qor::mfc {
namespace {

// The edit's options follow from its control ID.
class TestEdit : public CxEdit {
 protected:
  void PreSubclassWindow() override {
    switch (::GetDlgCtrlID(GetSafeHwnd())) {
      case IDC_CALC: m_bCalculate = true; break;
      case IDC_CALC_WHOLE:
        m_bCalculate = true;
        m_nDecimals = 0;
        break;
      case IDC_UPPER: m_bUpperCase = true; break;
      case IDC_UPPER_LOWER: m_bUpperCase = m_bLowerCase = true; break;
      case IDC_LOWER: m_bLowerCase = true; break;
      case IDC_PLACEHOLDER: m_strPlaceholder = L"Width"; break;
      default: break;
    }
    CxEdit::PreSubclassWindow();
  }
};

class TestDialog : public CxDialog {
 public:
  TestDialog() : CxDialog(IDD_EDIT_TEST) { m_bSavePlacement = false; }
  int m_nOkPressed = 0;

 protected:
  void OnOK() override { ++m_nOkPressed; }
};

void PumpMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!win::PreTranslateThroughWindows(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

void Press(WORD vk) {
  win::testing::PressKeys({vk});
  PumpMessages();
}

void PressShiftTab() {
  win::testing::PressChord(VK_SHIFT, VK_TAB);
  PumpMessages();
}

void Type(std::wstring_view text) {
  win::testing::TypeText(text);
  PumpMessages();
}

// The colour on screen near the right end of the edit, where no text is.
COLORREF BackgroundOf(HWND edit) {
  ::UpdateWindow(edit);
  RECT rc{};
  ::GetClientRect(edit, &rc);
  win::ClientDC dc(edit);
  return ::GetPixel(dc.get(), rc.right - 4, (rc.top + rc.bottom) / 2);
}

std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

class CxEditTest : public testing::Test {
 protected:
  void SetUp() override {
    CxDialog::s_bAutoCalcEdits = true;
    CxDialog::s_pfnNewCalcEdit = [] { return std::unique_ptr<CalcEdit>(std::make_unique<TestEdit>()); };
    ASSERT_TRUE(m_dialog.Create(IDD_EDIT_TEST, nullptr));
    ::ShowWindow(m_dialog.GetSafeHwnd(), SW_SHOW);
    ::SetForegroundWindow(m_dialog.GetSafeHwnd());
    PumpMessages();
  }
  void TearDown() override {
    m_dialog.DestroyWindow();
    PumpMessages();
    CxDialog::s_bAutoCalcEdits = false;
    CxDialog::s_pfnNewCalcEdit = &NewCxEdit;
  }

  HWND Item(int id) const { return m_dialog.GetDlgItem(id); }

  // Puts the focus on the control before id and tabs into id, as a user would.
  void TabInto(int id) {
    ::SetFocus(::GetNextDlgTabItem(m_dialog.GetSafeHwnd(), Item(id), TRUE));
    PumpMessages();
    Press(VK_TAB);
    ASSERT_EQ(::GetFocus(), Item(id));
  }

  // Tabs into id, types text over what it holds and tabs out again.
  std::wstring Commit(int id, std::wstring_view text) {
    TabInto(id);
    Type(text);
    Press(VK_TAB);
    EXPECT_NE(::GetFocus(), Item(id));
    return win::testing::WindowText(Item(id));
  }

  // The colours the edit gives for a repaint, as the parent asks for them.
  struct Colors {
    HBRUSH brush;
    COLORREF text;
    COLORREF back;
  };
  Colors ColorsOf(int id) {
    win::UniqueHdc dc(::CreateCompatibleDC(nullptr));
    const UINT request = (::GetWindowLongPtrW(Item(id), GWL_STYLE) & ES_READONLY) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    const auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(m_dialog.GetSafeHwnd(), request,
                                                               reinterpret_cast<WPARAM>(dc.get()),
                                                               reinterpret_cast<LPARAM>(Item(id))));
    return {brush, ::GetTextColor(dc.get()), ::GetBkColor(dc.get())};
  }

  TestDialog m_dialog;
};

TEST_F(CxEditTest, FocusedEditIsHighlighted) {
  const COLORREF window = ::GetSysColor(COLOR_WINDOW);
  // The dialog starts with the focus on its first edit.
  ASSERT_EQ(::GetFocus(), Item(IDC_PLAIN));
  EXPECT_EQ(BackgroundOf(Item(IDC_PLAIN)), CALC_EDIT_FOCUS_BACK);
  EXPECT_EQ(BackgroundOf(Item(IDC_CALC)), window);
  TabInto(IDC_CALC);
  EXPECT_EQ(BackgroundOf(Item(IDC_CALC)), CALC_EDIT_FOCUS_BACK);
  EXPECT_EQ(BackgroundOf(Item(IDC_PLAIN)), window);
  Press(VK_TAB);
  EXPECT_EQ(BackgroundOf(Item(IDC_CALC)), window);
  PressShiftTab();
  ASSERT_EQ(::GetFocus(), Item(IDC_CALC));
  EXPECT_EQ(BackgroundOf(Item(IDC_CALC)), CALC_EDIT_FOCUS_BACK);
}

TEST_F(CxEditTest, ReadOnlyEditKeepsTheSystemColours) {
  const COLORREF before = BackgroundOf(Item(IDC_READONLY));
  EXPECT_NE(before, CALC_EDIT_FOCUS_BACK);
  TabInto(IDC_READONLY);
  EXPECT_EQ(BackgroundOf(Item(IDC_READONLY)), before);
  EXPECT_EQ(ColorsOf(IDC_READONLY).brush, ::GetSysColorBrush(COLOR_3DFACE));
}

TEST_F(CxEditTest, CalculatesOnFocusLoss) {
  struct Case {
    int id;
    const wchar_t* typed;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {IDC_CALC, L"1+2", L"3"},         {IDC_CALC, L"1/3", L"0.333"},     {IDC_CALC, L"2/3", L"0.667"},
      {IDC_CALC, L"2.50", L"2.5"},      {IDC_CALC, L"7.", L"7"},          {IDC_CALC, L"1.23449", L"1.235"},
      {IDC_CALC, L"-0.0004", L"0"},     {IDC_CALC, L"SIN(30)", L"0.5"},   {IDC_CALC, L".5*2", L"1"},
      {IDC_CALC, L"-5+3", L"-2"},       {IDC_CALC, L"abc", L"0"},         {IDC_CALC, L"12abc", L"12"},
      {IDC_CALC, L"1e3", L"1000"},      {IDC_CALC, L"10/0", L"10"},       {IDC_CALC, L"SQRT(-4)", L"0"},
      {IDC_CALC, L"(1+2) ", L"0"},      {IDC_CALC, L"ASIN(0.5)", L"30"},  {IDC_CALC, L" 4*|2-5|", L"12"},
      {IDC_CALC_WHOLE, L"2.5", L"3"},   {IDC_CALC_WHOLE, L"-2.5", L"-2"}, {IDC_UPPER, L"abc", L"ABC"},
      {IDC_UPPER_LOWER, L"abc", L"abc"}, {IDC_LOWER, L"Mixed Case", L"mixed case"},
      {IDC_UPPER, L"ｗｉｄｔｈ x", L"ＷＩＤＴＨ X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "control " << c.id << " typed \"" << Narrow(c.typed) << '"');
    EXPECT_EQ(Commit(c.id, c.typed), c.shown);
  }
}

TEST_F(CxEditTest, EnterCommitsAndStillReachesTheDialog) {
  TabInto(IDC_CALC);
  Type(L"1/3");
  EXPECT_EQ(BackgroundOf(Item(IDC_CALC)), CALC_EDIT_FOCUS_BACK);
  Press(VK_RETURN);
  EXPECT_EQ(win::testing::WindowText(Item(IDC_CALC)), L"0.333");
  EXPECT_EQ(m_dialog.m_nOkPressed, 1);
  // The focus stays, but the highlight is gone until the focus comes back.
  EXPECT_EQ(::GetFocus(), Item(IDC_CALC));
  EXPECT_EQ(BackgroundOf(Item(IDC_CALC)), ::GetSysColor(COLOR_WINDOW));
  Press(VK_TAB);
  PressShiftTab();
  EXPECT_EQ(BackgroundOf(Item(IDC_CALC)), CALC_EDIT_FOCUS_BACK);
}

TEST_F(CxEditTest, DefaultOptionsOnlyClearBlankTexts) {
  HWND plain = Item(IDC_PLAIN);
  ::SetWindowTextW(plain, L"   ");
  TabInto(IDC_PLAIN);
  EXPECT_EQ(win::testing::WindowText(plain), L"");
  Type(L"\u3000 ");
  Press(VK_TAB);
  EXPECT_EQ(win::testing::WindowText(plain), L"");
  EXPECT_EQ(Commit(IDC_PLAIN, L"  1/3 x "), L"  1/3 x ");
}

TEST_F(CxEditTest, PlaceholderShowsGreyWhileEmpty) {
  HWND edit = Item(IDC_PLACEHOLDER);
  EXPECT_EQ(win::testing::WindowText(edit), L"Width");
  EXPECT_EQ(ColorsOf(IDC_PLACEHOLDER).text, ::GetSysColor(COLOR_GRAYTEXT));
  TabInto(IDC_PLACEHOLDER);
  EXPECT_EQ(win::testing::WindowText(edit), L"");
  EXPECT_EQ(ColorsOf(IDC_PLACEHOLDER).back, CALC_EDIT_FOCUS_BACK);
  Press(VK_TAB);
  EXPECT_EQ(win::testing::WindowText(edit), L"Width");
  // Typed text stays and is painted normally; typing the placeholder in any case shows the placeholder.
  EXPECT_EQ(Commit(IDC_PLACEHOLDER, L"12"), L"12");
  EXPECT_EQ(ColorsOf(IDC_PLACEHOLDER).text, ::GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(Commit(IDC_PLACEHOLDER, L" WIDTH "), L"Width");
  EXPECT_EQ(Commit(IDC_PLACEHOLDER, L"  "), L"Width");
}

TEST(CxEditSwitch, AttachesCalculatingEditsToEditChildrenOnly) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "switch on" : "switch off");
    CxDialog::s_bAutoCalcEdits = on;
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_EDIT_TEST, nullptr));
    for (const int id : {IDC_PLAIN, IDC_READONLY, IDC_PLACEHOLDER}) {
      win::Window* attached = win::Window::FromHandle(dialog.GetDlgItem(id));
      EXPECT_EQ(attached != nullptr, on);
      if (attached) {
        EXPECT_NE(dynamic_cast<CxEdit*>(attached), nullptr);
      }
    }
    EXPECT_EQ(win::Window::FromHandle(dialog.GetDlgItem(IDOK)), nullptr);
    dialog.DestroyWindow();
  }
  CxDialog::s_bAutoCalcEdits = false;
}

}  // namespace
}  // namespace qor::mfc
