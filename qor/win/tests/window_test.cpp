// The window layer under Wine: dialogs from the test template driven by key
// presses and clicks from a user thread.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "qor/win/cmd_ui.h"
#include "qor/win/dialog.h"
#include "qor/win/file_dialog.h"
#include "qor/win/application.h"
#include "qor/win/gdi.h"
#include "tests/support/win/ui_driver.h"
#include "qor/win/resources.h"
#include "qor/win/tests/window_test_ids.h"
#include "qor/win/tooltip.h"

namespace win {
namespace {

using testing::AsUser;
using testing::Click;
using testing::FindDialogOf;
using testing::GiveUp;
using testing::PostKeys;
using testing::PressKeys;
using testing::RunWithUser;
using testing::TypeText;
using testing::WaitFor;
using testing::WindowText;

class TestDialog : public Dialog {
 public:
  explicit TestDialog(UINT id = IDD_TEST) : Dialog(id) {}

  std::wstring m_strFirst;
  std::wstring m_strSecond;
  std::function<void(TestDialog&)> onInit;
  std::function<void(DataExchange&)> moreExchange;
  std::function<bool(MSG&)> preTranslate;
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> handle;  // true: handled, result set

  LRESULT CallDefault() { return Default(); }

 protected:
  bool OnInitDialog() override {
    const bool result = Dialog::OnInitDialog();
    if (onInit) onInit(*this);
    return result;
  }
  void DoDataExchange(DataExchange& dx) override {
    dx.Text(IDC_FIRST, m_strFirst);
    dx.Text(IDC_SECOND, m_strSecond);
    if (moreExchange) moreExchange(dx);
  }
  bool PreTranslateMessage(MSG& msg) override {
    if (preTranslate && preTranslate(msg)) return true;
    return Dialog::PreTranslateMessage(msg);
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = 0;
    if (handle && handle(msg, wParam, lParam, result)) return result;
    return Dialog::WindowProc(msg, wParam, lParam);
  }
};

TEST(Dialog, KeysAndButtonsEndTheModalLoop) {
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    INT_PTR expected;
  };
  const Case cases[] = {
      {"Enter presses the default button", [](HWND) { PressKeys({VK_RETURN}); }, IDOK},
      {"Escape cancels", [](HWND) { PressKeys({VK_ESCAPE}); }, IDCANCEL},
      {"Cancel button", [](HWND d) { Click(::GetDlgItem(d, IDCANCEL)); }, IDCANCEL},
      {"close box", [](HWND d) { ::PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    EXPECT_EQ(RunWithUser(dialog, [&](HWND d, DWORD) { c.act(d); }), c.expected);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
  }
}

TEST(Dialog, MissingTemplateFailsWithoutWindow) {
  TestDialog dialog(999);
  EXPECT_EQ(dialog.DoModal(), -1);
}

TEST(Dialog, TemplateWithoutVisibleStyleIsShown) {
  TestDialog dialog(IDD_TEST_PLAIN);
  bool visible = false;
  EXPECT_EQ(RunWithUser(dialog,
                        [&](HWND d, DWORD) {
                          visible = ::IsWindowVisible(d) != FALSE;
                          PressKeys({VK_ESCAPE});
                        }),
            IDCANCEL);
  EXPECT_TRUE(visible);
}

TEST(DataExchange, FillsTheControlsAtInitAndTheFieldsOnOk) {
  TestDialog dialog;
  dialog.m_strFirst = L"before";
  dialog.m_strSecond = L"second";
  std::wstring shown;
  const INT_PTR result = RunWithUser(dialog, [&](HWND d, DWORD ui) {
    HWND first = ::GetDlgItem(d, IDC_FIRST);
    shown = WindowText(first);
    ::SendMessageW(first, EM_SETSEL, 0, -1);
    TypeText(L"after");
    if (!WaitFor([&] { return WindowText(first) == L"after"; })) return GiveUp(ui);
    PressKeys({VK_RETURN});
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(shown, L"before");
  EXPECT_EQ(dialog.m_strFirst, L"after");
  EXPECT_EQ(dialog.m_strSecond, L"second");
}

TEST(DataExchange, FailedExchangeKeepsTheDialogOpen) {
  TestDialog dialog;
  dialog.moreExchange = [](DataExchange& dx) {
    std::wstring missing;
    dx.Text(999, missing);
  };
  // OK must not end the dialog: the Escape after it does.
  const INT_PTR result = RunWithUser(dialog, [&](HWND d, DWORD) {
    Click(::GetDlgItem(d, IDOK));
    PressKeys({VK_ESCAPE});
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(dialog.UpdateData(true));  // no window: every control is missing
}

TEST(Dispatch, DefaultRunsWhereTheHandlerCallsIt) {
  struct Case {
    const char* name;
    bool callsDefault;
    const wchar_t* expectedCaption;
  };
  for (const Case& c : {Case{"default first, then our step", true, L"Renamed"},
                        Case{"no default: the system never sees it", false, L"Window layer test"}}) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    std::wstring seenInHandler;
    dialog.handle = [&](UINT msg, WPARAM, LPARAM, LRESULT& result) {
      if (msg != WM_SETTEXT) return false;
      result = c.callsDefault ? dialog.CallDefault() : TRUE;
      seenInHandler = WindowText(dialog.GetSafeHwnd());
      return true;
    };
    dialog.onInit = [](TestDialog& d) { ::SetWindowTextW(d.GetSafeHwnd(), L"Renamed"); };
    std::wstring caption;
    RunWithUser(dialog, [&](HWND d, DWORD) {
      caption = WindowText(d);
      PressKeys({VK_ESCAPE});
    });
    EXPECT_EQ(seenInHandler, c.expectedCaption);
    EXPECT_EQ(caption, c.expectedCaption);
  }
}

// A handler's exception is shown to the user; the dialog then goes on.
TEST(Dispatch, ExceptionInHandlerIsShownAndTheDialogKeepsWorking) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::wstring expectedText;
  };
  static const std::system_error diskFull(std::make_error_code(std::errc::no_space_on_device), "write failed");
  static const std::string diskWhat = diskFull.what();  // ASCII: the system's English words
  const Case cases[] = {
      {"runtime error", [] { throw std::runtime_error("boom"); }, L"boom"},
      {"error with a code of the system", [] { throw diskFull; }, std::wstring(diskWhat.begin(), diskWhat.end())},
      {"exhausted memory", [] { throw std::bad_alloc(); }, L"メモリが不足しています。"},
      {"something else", [] { throw 42; }, L"予期しないエラーが発生しました。"},
  };
  // The program's own texts for failures without a message.
  SetFailureTexts({L"メモリが不足しています。", L"予期しないエラーが発生しました。"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    std::atomic<int> counted{0};
    dialog.AddCommand(IDC_THROW, c.fail);
    dialog.AddCommand(IDC_COUNT, [&] { ++counted; });
    std::wstring boxText;
    const INT_PTR result = RunWithUser(dialog, [&](HWND d, DWORD ui) {
      Click(::GetDlgItem(d, IDC_THROW));
      HWND box = nullptr;
      if (!WaitFor([&] { return (box = FindDialogOf(ui, d)) != nullptr; })) return GiveUp(ui);
      boxText = testing::MessageBoxText(box);
      Click(::GetDlgItem(box, IDOK));
      if (!WaitFor([&] { return !::IsWindow(box); })) return GiveUp(ui);
      Click(::GetDlgItem(d, IDC_COUNT));
      if (!WaitFor([&] { return counted == 1; })) return GiveUp(ui);
      PostKeys(d, {VK_ESCAPE});  // typed keys may not reach it now that the box has closed
    });
    EXPECT_EQ(boxText, c.expectedText);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(result, IDCANCEL);
  }
}

TEST(Dispatch, ExceptionBeforeDispatchIsShownAndTheKeyDropped) {
  TestDialog dialog;
  dialog.preTranslate = [](MSG& msg) -> bool {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F2) throw std::runtime_error("no F2 here");
    return false;
  };
  std::wstring boxText;
  const INT_PTR result = RunWithUser(dialog, [&](HWND d, DWORD ui) {
    PressKeys({VK_F2});
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = FindDialogOf(ui, d)) != nullptr; })) return GiveUp(ui);
    boxText = testing::MessageBoxText(box);
    Click(::GetDlgItem(box, IDOK));
    if (!WaitFor([&] { return !::IsWindow(box); })) return GiveUp(ui);
    PostKeys(d, {VK_RETURN});  // typed keys may not reach it now that the box has closed
  });
  EXPECT_EQ(boxText, L"no F2 here");
  EXPECT_EQ(result, IDOK);
}

// A child edit bound to an object of ours: what its parent reflects to it.
class ReflectingEdit : public Window {
 public:
  explicit ReflectingEdit(bool swallowFocusNotices) : m_bSwallow(swallowFocusNotices) {}
  std::vector<UINT> m_codes;
  int m_nColorRequests = 0;
  bool m_bPreSubclassed = false;
  static constexpr COLORREF kBack = RGB(10, 200, 30);

 protected:
  void PreSubclassWindow() override { m_bPreSubclassed = GetSafeHwnd() != nullptr; }
  HBRUSH OnReflectedCtlColor(HDC dc, UINT msg) override {
    if (msg != WM_CTLCOLOREDIT) return nullptr;
    ++m_nColorRequests;
    ::SetBkColor(dc, kBack);
    return m_brush.get();
  }
  bool OnReflectedCommand(UINT code) override {
    if (code != EN_SETFOCUS && code != EN_KILLFOCUS) return false;
    m_codes.push_back(code);
    return m_bSwallow;
  }

 private:
  bool m_bSwallow;
  qor::os::UniqueHbrush m_brush = MakeSolidBrush(kBack);
};

TEST(Reflection, ChildGetsItsColourRequestAndFocusNotices) {
  for (bool swallow : {false, true}) {
    SCOPED_TRACE(swallow ? "child keeps the notices" : "parent sees them too");
    TestDialog dialog;
    ReflectingEdit edit(swallow);
    bool subclassed = false;
    int parentSaw = 0;
    dialog.onInit = [&](TestDialog& d) {
      subclassed = edit.SubclassDlgItem(IDC_FIRST, d.GetSafeHwnd());
      d.AddCommand(IDC_FIRST, [&] { ++parentSaw; }, EN_KILLFOCUS);
    };
    COLORREF painted = CLR_INVALID;
    RunWithUser(dialog, [&](HWND d, DWORD ui) {
      HWND first = ::GetDlgItem(d, IDC_FIRST);
      auto backgroundPixel = [&] {
        RECT client{};
        ::GetClientRect(first, &client);
        ClientDC dc(first);
        return ::GetPixel(dc.get(), client.right - 2, client.bottom / 2);
      };
      if (!WaitFor([&] { return (painted = backgroundPixel()) == ReflectingEdit::kBack; })) return GiveUp(ui);
      PressKeys({VK_TAB});  // the focus leaves the edit
      if (!WaitFor([&] { return ::GetDlgCtrlID(testing::FocusOf(d)) == IDC_SECOND; })) return GiveUp(ui);
      PressKeys({VK_ESCAPE});
    });
    EXPECT_TRUE(subclassed);
    EXPECT_TRUE(edit.m_bPreSubclassed);
    EXPECT_EQ(painted, ReflectingEdit::kBack);
    EXPECT_GT(edit.m_nColorRequests, 0);
    ASSERT_FALSE(edit.m_codes.empty());
    EXPECT_EQ(edit.m_codes.front(), static_cast<UINT>(EN_SETFOCUS));
    EXPECT_EQ(edit.m_codes.back(), static_cast<UINT>(EN_KILLFOCUS));
    for (size_t i = 1; i < edit.m_codes.size(); ++i) EXPECT_NE(edit.m_codes[i], edit.m_codes[i - 1]);
    EXPECT_EQ(parentSaw > 0, !swallow);
    EXPECT_EQ(edit.GetSafeHwnd(), nullptr);  // unbound when its window went
  }
}

TEST(Window, SubclassDlgItemRefusesMissingAndBoundChildren) {
  TestDialog dialog;
  Window other, again;
  bool missing = true, bound = false, twice = true;
  dialog.onInit = [&](TestDialog& d) {
    missing = other.SubclassDlgItem(999, d.GetSafeHwnd());
    bound = other.SubclassDlgItem(IDC_SECOND, d.GetSafeHwnd());
    twice = again.SubclassDlgItem(IDC_SECOND, d.GetSafeHwnd());
  };
  RunWithUser(dialog, [](HWND, DWORD) { PressKeys({VK_ESCAPE}); });
  EXPECT_FALSE(missing);
  EXPECT_TRUE(bound);
  EXPECT_FALSE(twice);
}

TEST(CommandUpdate, ControlsFollowTheirHandlers) {
  struct Case {
    const char* name;
    bool disableIfNoHandler;
    bool countEnabled, throwEnabled, unhandledEnabled, okEnabled, editEnabled;
  };
  const Case cases[] = {
      {"handlers only", false, false, true, true, true, true},
      {"buttons without handler disabled", true, false, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    dialog.AddCommand(IDC_THROW, [] {});
    dialog.AddCommandUpdate(IDC_COUNT, [](CmdUI& ui) { ui.Enable(false); });
    dialog.onInit = [&](TestDialog& d) { d.UpdateDialogControls(d, c.disableIfNoHandler); };
    bool enabled[5] = {};
    RunWithUser(dialog, [&](HWND d, DWORD) {
      const int ids[5] = {IDC_COUNT, IDC_THROW, IDC_UNHANDLED, IDOK, IDC_FIRST};
      for (int i = 0; i < 5; ++i) enabled[i] = ::IsWindowEnabled(::GetDlgItem(d, ids[i])) != FALSE;
      PressKeys({VK_ESCAPE});
    });
    EXPECT_EQ(enabled[0], c.countEnabled);
    EXPECT_EQ(enabled[1], c.throwEnabled);
    EXPECT_EQ(enabled[2], c.unhandledEnabled);
    EXPECT_EQ(enabled[3], c.okEnabled);
    EXPECT_EQ(enabled[4], c.editEnabled);
  }
}

TEST(CommandUpdate, MenuItemsTakeStateAndText) {
  TestDialog dialog;
  dialog.AddCommandUpdate(7001, [](CmdUI& ui) {
    ui.Enable(false);
    ui.SetCheck(1);
    ui.SetText(L"Renamed");
  });
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, 7001, L"Item");
  CmdUI ui(7001, menu, 0);
  ui.DoUpdate(dialog, false);
  wchar_t text[32] = {};
  ::GetMenuStringW(menu, 0, text, 32, MF_BYPOSITION);
  const UINT state = ::GetMenuState(menu, 0, MF_BYPOSITION);
  ::DestroyMenu(menu);
  EXPECT_STREQ(text, L"Renamed");
  EXPECT_TRUE(state & MF_GRAYED);
  EXPECT_TRUE(state & MF_CHECKED);
}

TEST(Window, CreatedWindowIsBoundFromItsFirstMessagesAndDestroyedWithTheObject) {
  struct Recorder : Window {
    std::vector<UINT> seen;
    bool* ncDestroyed = nullptr;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
      seen.push_back(msg);
      return Window::WindowProc(msg, wParam, lParam);
    }
    void PostNcDestroy() override { *ncDestroyed = true; }
  };
  bool ncDestroyed = false;
  HWND hWnd = nullptr;
  {
    Recorder recorder;
    recorder.ncDestroyed = &ncDestroyed;
    ASSERT_TRUE(recorder.CreateEx(0, L"STATIC", L"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    hWnd = recorder.GetSafeHwnd();
    EXPECT_EQ(Window::FromHandle(hWnd), &recorder);
    EXPECT_NE(std::find(recorder.seen.begin(), recorder.seen.end(), static_cast<UINT>(WM_NCCREATE)),
              recorder.seen.end());
    EXPECT_NE(std::find(recorder.seen.begin(), recorder.seen.end(), static_cast<UINT>(WM_CREATE)),
              recorder.seen.end());
  }
  EXPECT_FALSE(::IsWindow(hWnd));
  EXPECT_FALSE(ncDestroyed);  // the object was gone before its window

  Recorder survivor;
  survivor.ncDestroyed = &ncDestroyed;
  ASSERT_TRUE(survivor.CreateEx(0, L"STATIC", L"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
  hWnd = survivor.GetSafeHwnd();
  ::DestroyWindow(hWnd);
  EXPECT_TRUE(ncDestroyed);
  EXPECT_EQ(survivor.GetSafeHwnd(), nullptr);
}

TEST(ToolTip, TakesItsWidthActivationAndTools) {
  ToolTip tip;
  TestDialog dialog;
  LRESULT width = 0, tools = 0;
  bool added = false;
  dialog.onInit = [&](TestDialog& d) {
    ASSERT_TRUE(tip.Create(d.GetSafeHwnd(), 0));
    tip.SetMaxTipWidth(420);
    tip.Activate(true);
    added = tip.AddTool(::GetDlgItem(d.GetSafeHwnd(), IDC_THROW), L"Throws");
    width = ::SendMessageW(tip.GetSafeHwnd(), TTM_GETMAXTIPWIDTH, 0, 0);
    tools = ::SendMessageW(tip.GetSafeHwnd(), TTM_GETTOOLCOUNT, 0, 0);
  };
  RunWithUser(dialog, [](HWND, DWORD) { PressKeys({VK_ESCAPE}); });
  EXPECT_EQ(width, 420);
  EXPECT_TRUE(added);
  EXPECT_EQ(tools, 1);
  EXPECT_EQ(tip.GetSafeHwnd(), nullptr);  // gone with its owner
}

TEST(FileDialog, SelectionBufferGivesFullPaths) {
  struct Case {
    const char* name;
    std::wstring buffer;  // as the dialog leaves it, NULs included
    std::vector<std::wstring> expected;
  };
  const Case cases[] = {
      {"one file", std::wstring(L"C:\\data\\a.apt\0\0", 15), {L"C:\\data\\a.apt"}},
      {"folder and files",
       std::wstring(L"C:\\data\0a.apt\0b.apt\0\0", 21),
       {L"C:\\data\\a.apt", L"C:\\data\\b.apt"}},
      {"drive root", std::wstring(L"C:\\\0a.apt\0b.apt\0\0", 17), {L"C:\\a.apt", L"C:\\b.apt"}},
      {"nothing", std::wstring(L"\0\0", 2), {}},
      {"unterminated stays inside the buffer", std::wstring(L"C:\\x", 4), {L"C:\\x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitSelection(c.buffer.data(), c.buffer.size()), c.expected);
  }
}

// An application that shows its resources in one language.
class LanguageApplication : public Application {
 public:
  explicit LanguageApplication(LANGID language) { m_wResourceLanguage = language; }
};

TEST(Resources, StringsComeInTheApplicationsLanguage) {
  const LANGID japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
  const LANGID english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  const struct {
    LANGID language;
    UINT id;
    const wchar_t* expected;
  } cases[] = {
      {japanese, IDS_FIRST, L"最初"},
      {japanese, IDS_SIXTH, L"六番目"},
      {japanese, IDS_NEXT_BLOCK, L"次のブロック"},
      {english, IDS_FIRST, L"first"},
      {english, IDS_SIXTH, L"sixth"},
      {english, IDS_NEXT_BLOCK, L"next block"},
      {japanese, IDS_SIXTH + 1, L""},  // in a block, but not given
      {japanese, 999, L""},            // no such block
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "language " << c.language << ", id " << c.id);
    const LanguageApplication app(c.language);
    EXPECT_EQ(LoadLocalizedString(c.id), c.expected);
  }
  // Missing in the application's language: the one the loader finds.
  const LanguageApplication app(japanese);
  EXPECT_EQ(LoadLocalizedString(IDS_ENGLISH_ONLY), L"English only");
}

}  // namespace
}  // namespace win
