// The dialog base under Wine: test dialogs driven by key presses, clicks and
// window moves from a user thread, with the profile in a test registry key.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qor/mfc/cx_dialog.h"
#include "qor/mfc/placement_text.h"
#include "qor/mfc/tests/cx_dialog_test_ids.h"
#include "qor/win/application.h"
#include "qor/win/cmd_ui.h"
#include "qor/win/dpi.h"
#include "qor/win/gdi.h"
#include "tests/support/win/ui_driver.h"

namespace qor::mfc {
namespace {

using win::testing::Click;
using win::testing::FocusOf;
using win::testing::GiveUp;
using win::testing::PressChord;
using win::testing::PressKeys;
using win::testing::RunWithUser;
using win::testing::WaitFor;

constexpr const wchar_t* kTestKey = L"Software\\KelvoTests";
constexpr const wchar_t* kProfileKey = L"Software\\KelvoTests\\CxDialogTests";

void ClearProfile() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }

// The profile lives under a test key of its own, removed before and after.
class ProfileEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ClearProfile();
    m_app = std::make_unique<win::Application>();
    m_app->SetRegistryKey(L"KelvoTests");
    m_app->SetProfileName(L"CxDialogTests");
  }
  void TearDown() override {
    m_app.reset();
    ClearProfile();
  }

 private:
  std::unique_ptr<win::Application> m_app;
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ProfileEnvironment);

std::optional<std::wstring> ReadText(const std::wstring& section, const std::wstring& entry) {
  const std::wstring key = std::wstring(kProfileKey) + L"\\" + section;
  wchar_t buffer[512];
  DWORD size = sizeof buffer;
  if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), entry.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(buffer);
}

std::optional<DWORD> ReadDword(const std::wstring& section, const std::wstring& entry) {
  const std::wstring key = std::wstring(kProfileKey) + L"\\" + section;
  DWORD value = 0, size = sizeof value;
  if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), entry.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

void StorePlacementText(const std::wstring& entry, const std::wstring& text) {
  const std::wstring key = std::wstring(kProfileKey) + L"\\WindowPlacement";
  ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), entry.c_str(), REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::wstring PlacementText(Rect normal, std::uint32_t showCmd = PLACEMENT_SHOW_NORMAL) {
  Placement p;
  p.showCmd = showCmd;
  p.minX = p.minY = p.maxX = p.maxY = -1;
  p.normal = normal;
  return FormatPlacement(p);
}

class TestCxDialog : public CxDialog {
 public:
  explicit TestCxDialog(UINT id = IDD_CX) : CxDialog(id) {}
  ~TestCxDialog() override {
    if (m_pDestroyed) *m_pDestroyed = true;
    if (m_pDeletedDuringOk) *m_pDeletedDuringOk = m_bInOk;
  }

  using CxDialog::m_anchors;
  using CxDialog::m_bAutoDelete;
  using CxDialog::m_bDragMove;
  using CxDialog::m_bModeless;
  using CxDialog::m_bSizeGrip;
  using CxDialog::m_bVisible;
  using CxDialog::m_calcEdits;
  using CxDialog::m_hAccel;
  using CxDialog::m_hBackground;
  using CxDialog::m_intValues;
  using CxDialog::m_nBackgroundMode;
  using CxDialog::m_nKeyFlags;
  using CxDialog::m_ptInitial;
  using CxDialog::m_realValues;
  using CxDialog::m_sizeBackground;
  using CxDialog::m_sizeInitial;
  using CxDialog::m_sizeMinTrack;
  using CxDialog::m_strProfileKey;
  using CxDialog::m_textValues;
  using CxDialog::m_toolTip;

  std::function<void(TestCxDialog&)> onInit;
  std::function<void(TestCxDialog&)> onPostInit;
  // Sees every message after the dialog handled it.
  std::function<void(UINT, WPARAM, LPARAM)> after;
  int m_nPostInits = 0;
  std::atomic<bool> m_bPostInitDone{false};
  std::chrono::steady_clock::time_point m_initAt, m_postInitAt;
  bool* m_pDestroyed = nullptr;
  bool* m_pDeletedDuringOk = nullptr;
  int m_nFocusAtEnd = 0;  // the focused control when OK or Cancel came

 protected:
  void OnOK() override {
    m_bInOk = true;
    CxDialog::OnOK();
    m_bInOk = false;  // the object must still be there
  }
  bool m_bInOk = false;

  bool OnInitDialog() override {
    m_initAt = std::chrono::steady_clock::now();
    const bool result = CxDialog::OnInitDialog();
    if (onInit) onInit(*this);
    return result;
  }
  void OnPostInitDialog() override {
    m_postInitAt = std::chrono::steady_clock::now();
    ++m_nPostInits;
    if (onPostInit) onPostInit(*this);
    m_bPostInitDone = true;
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
      m_nFocusAtEnd = ::GetDlgCtrlID(::GetFocus());
    const LRESULT result = CxDialog::WindowProc(msg, wParam, lParam);
    if (after) after(msg, wParam, lParam);
    return result;
  }
};

void Close(HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }

RECT WindowRect(HWND hWnd) {
  RECT r{};
  ::GetWindowRect(hWnd, &r);
  return r;
}

RECT ControlRect(HWND dialog, int id) {
  RECT r{};
  ::GetWindowRect(::GetDlgItem(dialog, id), &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Where a dialog with nothing stored and no presets opens.
Rect FreshRect(UINT id = IDD_CX) {
  ClearProfile();
  TestCxDialog dialog(id);
  RECT shown{};
  RunWithUser(dialog, [&](HWND d, DWORD) {
    shown = WindowRect(d);
    Close(d);
  });
  ClearProfile();
  return ToRect(shown);
}

TEST(CxDialogKeys, EscapeAndEnterFollowTheKeyFlags) {
  const int kFirst = IDC_CX_FIRST, kSecond = IDC_CX_SECOND;
  const UINT all = KEY_EAT_ESCAPE | KEY_EAT_ENTER | KEY_ENTER_AS_TAB;
  struct Case {
    const char* name;
    UINT flags;
    std::function<void()> keys;
    INT_PTR expected;
    int focusAtEnd;
  };
  const Case cases[] = {
      {"Escape cancels", 0, [] { PressKeys({VK_ESCAPE}); }, IDCANCEL, kFirst},
      {"Escape eaten", KEY_EAT_ESCAPE, [] { PressKeys({VK_ESCAPE, VK_RETURN}); }, IDOK, kFirst},
      {"Enter presses OK", 0, [] { PressKeys({VK_RETURN}); }, IDOK, kFirst},
      {"Enter eaten", KEY_EAT_ENTER, [] { PressKeys({VK_RETURN, VK_ESCAPE}); }, IDCANCEL, kFirst},
      {"Enter as Tab", KEY_ENTER_AS_TAB, [] { PressKeys({VK_RETURN, VK_ESCAPE}); }, IDCANCEL, kSecond},
      {"Enter both eaten and as Tab", KEY_EAT_ENTER | KEY_ENTER_AS_TAB, [] { PressKeys({VK_RETURN, VK_ESCAPE}); },
       IDCANCEL, kFirst},
      {"Enter on OK passes", all,
       [] {
         PressChord(VK_SHIFT, VK_TAB);  // Cancel
         PressChord(VK_SHIFT, VK_TAB);  // OK
         PressKeys({VK_RETURN});
       },
       IDOK, IDOK},
      {"Enter on Cancel passes", all,
       [] {
         PressChord(VK_SHIFT, VK_TAB);
         PressKeys({VK_RETURN});
       },
       IDCANCEL, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestCxDialog dialog;
    dialog.m_nKeyFlags = c.flags;
    const INT_PTR result = RunWithUser(dialog, [&](HWND d, DWORD ui) {
      if (!WaitFor([&] { return ::GetDlgCtrlID(FocusOf(d)) == IDC_CX_FIRST; })) return GiveUp(ui);
      c.keys();
    });
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(dialog.m_nFocusAtEnd, c.focusAtEnd);
  }
  ClearProfile();
}

TEST(CxDialogKeys, TranslatedAcceleratorStillMeetsTheKeyFilter) {
  constexpr UINT kCommand = 401;
  for (UINT flags : {0u, static_cast<UINT>(KEY_EAT_ENTER)}) {
    SCOPED_TRACE(flags ? "Enter eaten after its accelerator" : "Enter goes on after its accelerator");
    ACCEL accel{FVIRTKEY, VK_RETURN, kCommand};
    HACCEL table = ::CreateAcceleratorTableW(&accel, 1);
    TestCxDialog dialog;
    int commands = 0;
    dialog.m_hAccel = table;
    dialog.m_nKeyFlags = flags;
    dialog.AddCommand(kCommand, [&] { ++commands; });
    const INT_PTR result = RunWithUser(dialog, [](HWND, DWORD) { PressKeys({VK_RETURN, VK_ESCAPE}); });
    ::DestroyAcceleratorTable(table);
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(result, flags ? IDCANCEL : IDOK);
  }
  ClearProfile();
}

TEST(CxDialog, PostInitHookRunsOnceAfterInit) {
  TestCxDialog dialog;
  bool timerGone = false;
  dialog.onPostInit = [&](TestCxDialog& d) { timerGone = !::KillTimer(d.GetSafeHwnd(), IDT_POST_INIT); };
  RunWithUser(dialog, [&](HWND d, DWORD ui) {
    if (!WaitFor([&] { return dialog.m_bPostInitDone.load(); })) return GiveUp(ui);
    Close(d);
  });
  EXPECT_EQ(dialog.m_nPostInits, 1);
  EXPECT_TRUE(timerGone);
  EXPECT_GE(dialog.m_postInitAt - dialog.m_initAt, std::chrono::milliseconds(50));
  ClearProfile();
}

TEST(CxDialog, InvisibleDialogStaysHiddenWhenAskedToShow) {
  TestCxDialog dialog;
  dialog.m_bVisible = false;
  bool everVisible = true;
  RunWithUser(
      dialog,
      [&](HWND d, DWORD ui) {
        if (!WaitFor([&] { return dialog.m_bPostInitDone.load(); })) return GiveUp(ui);
        const bool afterInit = ::IsWindowVisible(d) != FALSE;
        ::ShowWindow(d, SW_SHOWNORMAL);
        ::SetWindowPos(d, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        everVisible = afterInit || ::IsWindowVisible(d) != FALSE;
        Close(d);
      },
      false);
  EXPECT_FALSE(everVisible);
  ClearProfile();
}

// Runs a modeless dialog's messages the way an application's loop does.
void PumpWhile(const std::function<bool()>& running) {
  MSG msg;
  while (running() && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!win::PreTranslateThroughWindows(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

TEST(CxDialogModeless, OkDestroysTheWindowAndTheSelfDeletingObject) {
  ClearProfile();
  bool destroyed = false, deletedDuringOk = true;
  auto* dialog = new TestCxDialog;
  dialog->m_bModeless = true;
  dialog->m_bAutoDelete = true;
  dialog->m_pDestroyed = &destroyed;
  dialog->m_pDeletedDuringOk = &deletedDuringOk;
  ASSERT_TRUE(dialog->Create(IDD_CX, nullptr));
  EXPECT_EQ(dialog->m_strProfileKey, L"Dialog:300");
  HWND hWnd = dialog->GetSafeHwnd();
  const DWORD ui = ::GetCurrentThreadId();
  auto user = win::testing::AsUser([&] {
    if (!WaitFor([&] { return ::IsWindowVisible(hWnd) != FALSE; })) return GiveUp(ui);
    Click(::GetDlgItem(hWnd, IDOK));
  });
  PumpWhile([&] { return ::IsWindow(hWnd) != FALSE; });
  user.get();
  EXPECT_FALSE(::IsWindow(hWnd));
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(deletedDuringOk);  // deleted once OnOK, which destroyed the window, had returned
  EXPECT_TRUE(ReadText(L"WindowPlacement", L"Dialog:300").has_value());
  ClearProfile();
}

TEST(CxDialogModeless, SameObjectCreatesItsWindowAgainUnderTheTemplateKey) {
  ClearProfile();
  TestCxDialog dialog;
  dialog.m_bModeless = true;
  std::vector<std::wstring> keys;
  std::vector<SIZE> minimums;
  const DWORD ui = ::GetCurrentThreadId();
  for (int round = 0; round < 2; ++round) {
    const bool created = round == 0 ? dialog.Create(L"CXNAMED", nullptr) : dialog.Create(IDD_CX, nullptr);
    ASSERT_TRUE(created);
    keys.push_back(dialog.m_strProfileKey);
    HWND hWnd = dialog.GetSafeHwnd();
    const RECT created_at = WindowRect(hWnd);
    minimums.push_back(dialog.m_sizeMinTrack);
    EXPECT_EQ(dialog.m_sizeMinTrack.cx, created_at.right - created_at.left);
    auto user = win::testing::AsUser([&] {
      if (!WaitFor([&] { return dialog.m_bPostInitDone.load(); })) return GiveUp(ui);
      dialog.m_bPostInitDone = false;
      Click(::GetDlgItem(hWnd, IDCANCEL));
    });
    PumpWhile([&] { return ::IsWindow(hWnd) != FALSE; });
    user.get();
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dialog.m_sizeMinTrack.cx, 0);  // reset with the window
  }
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"Dialog:CXNAMED", L"Dialog:300"}));
  EXPECT_NE(minimums[0].cx, minimums[1].cx);
  EXPECT_EQ(dialog.m_nPostInits, 2);
  ClearProfile();
}

TEST(CxDialogPlacement, TextIsWrittenAndReadBack) {
  ClearProfile();
  WINDOWPLACEMENT written{};
  written.length = sizeof written;
  written.showCmd = SW_SHOWNORMAL;
  written.ptMinPosition = {-1, -1};
  written.ptMaxPosition = {-1, -1};
  written.rcNormalPosition = {100, 50, 400, 300};
  ASSERT_TRUE(WritePlacementProfile(L"Dialog:900", written));
  EXPECT_EQ(ReadText(L"WindowPlacement", L"Dialog:900"),
            L"flags(1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,400,50,300)");
  WINDOWPLACEMENT read{};
  ASSERT_TRUE(ReadPlacementProfile(L"Dialog:900", read));
  EXPECT_EQ(read.length, 44u);
  EXPECT_EQ(std::memcmp(&read, &written, sizeof read), 0);
  WINDOWPLACEMENT absent{};
  EXPECT_FALSE(ReadPlacementProfile(L"Dialog:901", absent));
  EXPECT_EQ(absent.length, 44u);
  ClearProfile();
}

TEST(CxDialogPlacement, DialogReopensWhereItWasClosed) {
  const Rect fresh = FreshRect();
  const Rect moved{fresh.left / 2 + 7, fresh.top / 2 + 5, fresh.left / 2 + 7 + fresh.Width() + 40,
                   fresh.top / 2 + 5 + fresh.Height() + 30};
  TestCxDialog first;
  RunWithUser(first, [&](HWND d, DWORD) {
    ::SetWindowPos(d, nullptr, moved.left, moved.top, moved.Width(), moved.Height(), SWP_NOZORDER);
    Close(d);
  });
  EXPECT_EQ(ReadText(L"WindowPlacement", L"Dialog:300"), PlacementText(moved));
  TestCxDialog second;
  RECT reopened{};
  RunWithUser(second, [&](HWND d, DWORD) {
    reopened = WindowRect(d);
    Close(d);
  });
  EXPECT_EQ(ToRect(reopened), moved);
  ClearProfile();
}

// A placement saved on a monitor of another DPI keeps its corner and its
// size on screen; scaled below the creation size, it takes that size.
TEST(CxDialogPlacement, PlacementSavedAtAnotherDpiKeepsItsSizeOnScreen) {
  const Rect fresh = FreshRect();
  const UINT dpi = win::DpiOf(nullptr);
  const struct {
    const char* name;
    int storedDpi;  // 0: none stored (saved before the DPI was)
    Rect stored, expected;
  } cases[] = {
      {"twice the DPI", static_cast<int>(2 * dpi), {20, 30, 20 + 2 * (fresh.Width() + 100), 30 + 2 * (fresh.Height() + 50)},
       {20, 30, 20 + fresh.Width() + 100, 30 + fresh.Height() + 50}},
      {"half the DPI", static_cast<int>(dpi / 2), {20, 30, 20 + fresh.Width() / 2 + 50, 30 + fresh.Height() / 2 + 40},
       {20, 30, 20 + 2 * (fresh.Width() / 2 + 50), 30 + 2 * (fresh.Height() / 2 + 40)}},
      {"smaller than the minimum", static_cast<int>(2 * dpi), {20, 30, 20 + fresh.Width(), 30 + fresh.Height()},
       {20, 30, 20 + fresh.Width(), 30 + fresh.Height()}},
      {"no DPI stored", 0, {20, 30, 20 + fresh.Width() + 10, 30 + fresh.Height() + 10},
       {20, 30, 20 + fresh.Width() + 10, 30 + fresh.Height() + 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearProfile();
    StorePlacementText(L"Dialog:300", PlacementText(c.stored));
    if (c.storedDpi) {
      const std::wstring key = std::wstring(kProfileKey) + L"\\WindowPlacement";
      const DWORD value = static_cast<DWORD>(c.storedDpi);
      ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Dialog:300:Dpi", REG_DWORD, &value, sizeof value);
    }
    TestCxDialog dialog;
    RECT shown{};
    RunWithUser(dialog, [&](HWND d, DWORD) {
      shown = WindowRect(d);
      Close(d);
    });
    EXPECT_EQ(ToRect(shown), c.expected);
    EXPECT_EQ(ReadDword(L"WindowPlacement", L"Dialog:300:Dpi"), dpi) << "saved with the placement";
  }
  ClearProfile();
}

TEST(CxDialogPlacement, UnusableTextsOpenTheDialogCentred) {
  const Rect fresh = FreshRect();
  struct Case {
    const char* name;
    std::wstring text;
  };
  const Case cases[] = {
      {"nine numbers", L"flags(1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,400,50)"},
      {"hidden show command", PlacementText({100, 50, 400, 300}, 0)},
      {"inverted rectangle", L"flags(1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(400,100,300,50)"},
      {"garbage", L"\x5168\x90e8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearProfile();
    StorePlacementText(L"Dialog:300", c.text);
    TestCxDialog dialog;
    RECT shown{};
    bool visible = false;
    RunWithUser(dialog, [&](HWND d, DWORD) {
      shown = WindowRect(d);
      visible = ::IsWindowVisible(d) != FALSE;
      Close(d);
    });
    EXPECT_TRUE(visible);
    EXPECT_EQ(ToRect(shown), fresh);
  }
  ClearProfile();
}

TEST(CxDialogPlacement, StoredStatesAreRepairedOrRestored) {
  const Rect fresh = FreshRect();
  const Rect fixedFresh = FreshRect(IDD_CX_FIXED);
  const int screenWidth = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  struct Case {
    const char* name;
    UINT id;
    std::wstring stored;
    Rect expected;
  };
  const Case cases[] = {
      {"wholly off screen moves to the origin", IDD_CX, PlacementText({-2000, 100, -1500, 400}), {0, 0, 500, 300}},
      {"one pixel on screen stays", IDD_CX, PlacementText({screenWidth - 1, 10, screenWidth + 299, 310}),
       {screenWidth - 1, 10, screenWidth + 299, 310}},
      {"minimized opens normal", IDD_CX, PlacementText({20, 30, 20 + fresh.Width(), 30 + fresh.Height()}, 2),
       {20, 30, 20 + fresh.Width(), 30 + fresh.Height()}},
      {"fixed size keeps its template size", IDD_CX_FIXED, PlacementText({50, 60, 1049, 1060}),
       {50, 60, 50 + fixedFresh.Width(), 60 + fixedFresh.Height()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearProfile();
    StorePlacementText(L"Dialog:" + std::to_wstring(c.id), c.stored);
    TestCxDialog dialog(c.id);
    RECT shown{};
    bool iconic = true;
    RunWithUser(dialog, [&](HWND d, DWORD) {
      shown = WindowRect(d);
      iconic = ::IsIconic(d) != FALSE;
      Close(d);
    });
    EXPECT_EQ(ToRect(shown), c.expected);
    EXPECT_FALSE(iconic);
  }
  ClearProfile();
}

TEST(CxDialogPlacement, ClosedMaximizedReopensMaximized) {
  ClearProfile();
  TestCxDialog first;
  RunWithUser(first, [&](HWND d, DWORD ui) {
    ::PostMessageW(d, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    if (!WaitFor([&] { return ::IsZoomed(d) != FALSE; })) return GiveUp(ui);
    Close(d);
  });
  const std::optional<std::wstring> text = ReadText(L"WindowPlacement", L"Dialog:300");
  ASSERT_TRUE(text.has_value());
  const std::optional<Placement> stored = ParsePlacement(*text);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->showCmd, PLACEMENT_SHOW_MAXIMIZED);
  EXPECT_TRUE(stored->flags & WPF_RESTORETOMAXIMIZED);
  TestCxDialog second;
  bool zoomed = false;
  RunWithUser(second, [&](HWND d, DWORD) {
    zoomed = WaitFor([&] { return ::IsZoomed(d) != FALSE; });
    Close(d);
  });
  EXPECT_TRUE(zoomed);
  ClearProfile();
}

TEST(CxDialogPlacement, PresetsPlaceADialogWithNothingStored) {
  const Rect fresh = FreshRect();
  const int w = fresh.Width(), h = fresh.Height();
  struct Case {
    const char* name;
    POINT at;
    SIZE size;
    Rect expected;
    SIZE sizeAfter;
  };
  const Case cases[] = {
      {"none: centred", {-1, -1}, {-1, -1}, fresh, {-1, -1}},
      {"position, own size", {30, 40}, {0, 0}, {30, 40, 30 + w, 40 + h}, {w, h}},
      {"position and size", {30, 40}, {w + 50, h + 20}, {30, 40, 80 + w, 60 + h}, {w + 50, h + 20}},
      {"half a position is none", {-1, 10}, {-1, -1}, fresh, {-1, -1}},
      {"size only", {-1, -1}, {w + 50, h + 20}, {fresh.left, fresh.top, fresh.right + 50, fresh.bottom + 20},
       {w + 50, h + 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearProfile();
    TestCxDialog dialog;
    dialog.m_ptInitial = c.at;
    dialog.m_sizeInitial = c.size;
    RECT shown{};
    RunWithUser(dialog, [&](HWND d, DWORD) {
      shown = WindowRect(d);
      Close(d);
    });
    EXPECT_EQ(ToRect(shown), c.expected);
    EXPECT_EQ(dialog.m_sizeInitial.cx, c.sizeAfter.cx);
    EXPECT_EQ(dialog.m_sizeInitial.cy, c.sizeAfter.cy);
  }
  ClearProfile();
}

TEST(CxDialogData, NamedValuesAreWrittenWhenTheWindowGoes) {
  ClearProfile();
  TestCxDialog dialog;
  dialog.m_strProfileKey = L"Dialog:102";
  int topMost = 0;
  double ratio = 0;
  std::wstring name;
  dialog.m_intValues[L"TopMost"] = &topMost;
  dialog.m_realValues[L"Ratio"] = &ratio;
  dialog.m_textValues[L"Name"] = &name;
  dialog.onInit = [&](TestCxDialog&) {
    topMost = 1;
    ratio = 2.5;
    name = L"部品 1";
  };
  RunWithUser(dialog, [](HWND d, DWORD) { Close(d); });
  EXPECT_EQ(ReadDword(L"DialogData", L"Dialog:102:TopMost"), 1u);
  EXPECT_EQ(ReadText(L"DialogData", L"Dialog:102:Ratio"), L"2.500000");
  EXPECT_EQ(ReadText(L"DialogData", L"Dialog:102:Name"), L"部品 1");
  EXPECT_TRUE(ReadText(L"WindowPlacement", L"Dialog:102").has_value());
  ClearProfile();
}

TEST(CxDialogData, WriteDialogDataFormsTheEntryAndTheValue) {
  ClearProfile();
  TestCxDialog dialog;
  dialog.m_strProfileKey = L"Dialog:102";
  EXPECT_TRUE(dialog.WriteDialogData(L"TopMost", 1));
  EXPECT_TRUE(dialog.WriteDialogData(L"Half", -0.5));
  EXPECT_TRUE(dialog.WriteDialogData(L"Big", 1e20));
  EXPECT_TRUE(dialog.WriteDialogData(L"Tiny", 1e-7));
  EXPECT_TRUE(dialog.WriteDialogData(L"Text", std::wstring_view(L" as is ")));
  EXPECT_EQ(ReadDword(L"DialogData", L"Dialog:102:TopMost"), 1u);
  EXPECT_EQ(ReadText(L"DialogData", L"Dialog:102:Half"), L"-0.500000");
  EXPECT_EQ(ReadText(L"DialogData", L"Dialog:102:Big"), L"100000000000000000000.000000");
  EXPECT_EQ(ReadText(L"DialogData", L"Dialog:102:Tiny"), L"0.000000");
  EXPECT_EQ(ReadText(L"DialogData", L"Dialog:102:Text"), L" as is ");
  ClearProfile();
}

TEST(CxDialogLayout, AnchoredControlsFollowGrowingShrinkingButNotMinimizing) {
  ClearProfile();
  std::vector<RECT> plain;
  {
    TestCxDialog dialog;
    RunWithUser(dialog, [&](HWND d, DWORD) {
      for (int id : {IDC_CX_MOVE, IDC_CX_SIZE, IDC_CX_SIZE_AND_MOVE, IDC_CX_CENTER}) plain.push_back(ControlRect(d, id));
      Close(d);
    });
  }
  ClearProfile();
  TestCxDialog dialog;
  dialog.m_anchors = {{IDC_CX_MOVE, ANCHOR_MOVE_H | ANCHOR_MOVE_V},
                      {IDC_CX_SIZE, ANCHOR_SIZE_H | ANCHOR_SIZE_V},
                      {IDC_CX_SIZE_AND_MOVE, ANCHOR_SIZE_H | ANCHOR_MOVE_H},
                      {IDC_CX_CENTER, ANCHOR_CENTER_H},
                      {999, ANCHOR_MOVE_H}};
  const int ids[] = {IDC_CX_MOVE, IDC_CX_SIZE, IDC_CX_SIZE_AND_MOVE, IDC_CX_CENTER};
  std::vector<Rect> base, grown, shrunk, restored;
  RECT grownClient{};
  RunWithUser(dialog, [&](HWND d, DWORD ui) {
    for (int id : ids) base.push_back(ToRect(ControlRect(d, id)));
    const RECT w = WindowRect(d);
    ::SetWindowPos(d, nullptr, 0, 0, w.right - w.left + 50, w.bottom - w.top + 20, SWP_NOMOVE | SWP_NOZORDER);
    ::GetClientRect(d, &grownClient);
    for (int id : ids) grown.push_back(ToRect(ControlRect(d, id)));
    ::SetWindowPos(d, nullptr, 0, 0, w.right - w.left + 20, w.bottom - w.top + 10, SWP_NOMOVE | SWP_NOZORDER);
    for (int id : ids) shrunk.push_back(ToRect(ControlRect(d, id)));
    ::PostMessageW(d, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    if (!WaitFor([&] { return ::IsIconic(d) != FALSE; })) return GiveUp(ui);
    ::PostMessageW(d, WM_SYSCOMMAND, SC_RESTORE, 0);
    if (!WaitFor([&] { return ::IsIconic(d) == FALSE; })) return GiveUp(ui);
    for (int id : ids) restored.push_back(ToRect(ControlRect(d, id)));
    Close(d);
  });
  ASSERT_EQ(restored.size(), std::size(ids));
  for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(base[i], ToRect(plain[i]));  // the first size moves nothing
  EXPECT_EQ(grown[0], base[0].Offset(50, 20));
  EXPECT_EQ(grown[1], (Rect{base[1].left, base[1].top, base[1].right + 50, base[1].bottom + 20}));
  EXPECT_EQ(grown[2], (Rect{base[2].left, base[2].top, base[2].right + 50, base[2].bottom}));
  const int centre = (grownClient.left + grownClient.right) / 2 - (base[3].left + base[3].right) / 2;
  EXPECT_EQ(grown[3], base[3].Offset(centre, 0));
  EXPECT_EQ(shrunk[0], grown[0].Offset(-30, -10));
  EXPECT_EQ(shrunk[1], (Rect{grown[1].left, grown[1].top, grown[1].right - 30, grown[1].bottom - 10}));
  EXPECT_EQ(shrunk[2], (Rect{grown[2].left, grown[2].top, grown[2].right - 30, grown[2].bottom}));
  for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(restored[i], shrunk[i]);
  ClearProfile();
}

// Moved to a monitor at 150 %, the dialog takes the suggested rectangle;
// its controls, their font and its minimum grow by half, anchored controls
// keep to their edges, and back at 100 % all is where it was.
TEST(CxDialogLayout, DpiChangeScalesControlsFontAndMinimum) {
  ClearProfile();
  TestCxDialog dialog;
  dialog.m_anchors = {{IDC_CX_MOVE, ANCHOR_MOVE_H | ANCHOR_MOVE_V}, {IDC_CX_SIZE, ANCHOR_SIZE_H}};
  const int ids[] = {IDC_CX_FIRST, IDC_CX_MOVE, IDC_CX_SIZE, IDOK};
  const auto fontHeight = [](HWND control) {
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
  };
  const auto changeDpi = [](HWND d, UINT dpi, const RECT& window) {
    ::SendMessageW(d, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&window));
  };
  const auto minTrack = [](HWND d) {
    MINMAXINFO info{};
    ::SendMessageW(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info.ptMinTrackSize;
  };
  std::vector<Rect> before, scaled, back;
  RECT window{}, shown{}, scaledClient{}, client{};
  LONG font = 0, scaledFont = 0, backFont = 0;
  POINT minimum{}, scaledMinimum{};
  RunWithUser(dialog, [&](HWND d, DWORD) {
    window = WindowRect(d);
    ::GetClientRect(d, &client);
    for (int id : ids) before.push_back(ToRect(ControlRect(d, id)));
    font = fontHeight(::GetDlgItem(d, IDC_CX_FIRST));
    minimum = minTrack(d);
    const RECT larger{window.left, window.top, window.left + (window.right - window.left) * 3 / 2,
                      window.top + (window.bottom - window.top) * 3 / 2};
    changeDpi(d, 144, larger);
    shown = WindowRect(d);
    ::GetClientRect(d, &scaledClient);
    for (int id : ids) scaled.push_back(ToRect(ControlRect(d, id)));
    scaledFont = fontHeight(::GetDlgItem(d, IDC_CX_FIRST));
    scaledMinimum = minTrack(d);
    changeDpi(d, 96, window);
    for (int id : ids) back.push_back(ToRect(ControlRect(d, id)));
    backFont = fontHeight(::GetDlgItem(d, IDC_CX_FIRST));
    Close(d);
  });
  ASSERT_EQ(back.size(), std::size(ids));
  const auto x15 = [](int v) { return ::MulDiv(v, 3, 2); };
  EXPECT_EQ(shown.right - shown.left, x15(window.right - window.left));
  EXPECT_EQ(scaledFont, ::MulDiv(font, 3, 2));
  EXPECT_EQ(backFont, font);
  EXPECT_EQ(scaledMinimum.x, x15(minimum.x));
  EXPECT_EQ(scaledMinimum.y, x15(minimum.y));
  // Not anchored: exactly half as large again.
  EXPECT_EQ(scaled[0], (Rect{x15(before[0].left), x15(before[0].top), x15(before[0].right), x15(before[0].bottom)}));
  // Anchored: the distance to the right and bottom edges scales (the frame
  // does not, so the client area may differ from 150 % by a pixel or two).
  const auto within1 = [](int a, int b) { return std::abs(a - b) <= 1; };
  EXPECT_TRUE(within1(scaledClient.right - scaled[1].right, x15(client.right - before[1].right))) << scaled[1].right;
  EXPECT_TRUE(within1(scaledClient.bottom - scaled[1].bottom, x15(client.bottom - before[1].bottom))) << scaled[1].bottom;
  EXPECT_EQ(scaled[1].Width(), x15(before[1].right) - x15(before[1].left));
  EXPECT_EQ(scaled[2].left, x15(before[2].left));
  EXPECT_TRUE(within1(scaledClient.right - scaled[2].right, x15(client.right - before[2].right))) << scaled[2].right;
  for (size_t i = 0; i < std::size(ids); ++i) {
    SCOPED_TRACE(ids[i]);
    EXPECT_TRUE(within1(back[i].left, before[i].left) && within1(back[i].top, before[i].top) &&
                within1(back[i].right, before[i].right) && within1(back[i].bottom, before[i].bottom));
  }
  ClearProfile();
}

TEST(CxDialogLayout, CreationSizeIsTheMinimumWhateverPlacementFollows) {
  const Rect fresh = FreshRect();
  StorePlacementText(L"Dialog:300", PlacementText({10, 10, 10 + fresh.Width() + 200, 10 + fresh.Height() + 100}));
  TestCxDialog dialog;
  MINMAXINFO info{};
  RECT shown{};
  RunWithUser(dialog, [&](HWND d, DWORD) {
    shown = WindowRect(d);
    ::SendMessageW(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    Close(d);
  });
  EXPECT_EQ(shown.right - shown.left, fresh.Width() + 200);
  EXPECT_EQ(info.ptMinTrackSize.x, fresh.Width());
  EXPECT_EQ(info.ptMinTrackSize.y, fresh.Height());
  ClearProfile();
}

COLORREF ClientPixel(HWND hWnd, int x, int y) {
  win::ClientDC dc(hWnd);
  return ::GetPixel(dc.get(), x, y);
}

TEST(CxDialogLayout, SizeGripIsDrawnAndAnswersWhereTheSystemSaysClient) {
  for (bool grip : {true, false}) {
    SCOPED_TRACE(grip ? "grip on" : "grip off");
    ClearProfile();
    TestCxDialog dialog;
    dialog.m_bSizeGrip = grip;
    LRESULT cornerHit = 0, centreHit = 0, frameHit = 0;
    bool painted = false;
    RunWithUser(dialog, [&](HWND d, DWORD) {
      RECT c{};
      ::GetClientRect(d, &c);
      auto light = [&] { return ClientPixel(d, c.right - 2, c.bottom - 2); };
      auto shadow = [&] { return ClientPixel(d, c.right - 4, c.bottom - 4); };
      const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
      painted = grip ? WaitFor([&] {
        return light() == ::GetSysColor(COLOR_3DLIGHT) && shadow() == ::GetSysColor(COLOR_BTNSHADOW);
      })
                     : WaitFor([&] { return light() == face && shadow() == face; });
      POINT corner{c.right - 2, c.bottom - 2}, centre{c.right / 2, c.bottom / 2};
      ::ClientToScreen(d, &corner);
      ::ClientToScreen(d, &centre);
      const RECT w = WindowRect(d);
      cornerHit = ::SendMessageW(d, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y));
      centreHit = ::SendMessageW(d, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y));
      frameHit = ::SendMessageW(d, WM_NCHITTEST, 0, MAKELPARAM(w.left + 1, w.bottom - 1));
      Close(d);
    });
    EXPECT_NE(::GetSysColor(COLOR_3DLIGHT), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(painted);
    EXPECT_EQ(cornerHit, grip ? HTBOTTOMRIGHT : HTCLIENT);
    EXPECT_EQ(centreHit, HTCLIENT);
    EXPECT_EQ(frameHit, HTBOTTOMLEFT);  // the frame answers for itself
  }
  ClearProfile();
}

// A bitmap of width x height in blue with the given pixels red.
qor::os::UniqueHbitmap MarkedBitmap(int width, int height, const std::vector<POINT>& red) {
  win::ClientDC screen(nullptr);
  qor::os::UniqueHbitmap bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
  win::UniqueHdc memory(::CreateCompatibleDC(screen.get()));
  win::SelectedObject selected(memory.get(), bitmap.get());
  win::FillSolidRect(memory.get(), RECT{0, 0, width, height}, RGB(0, 0, 255));
  for (POINT p : red) ::SetPixel(memory.get(), p.x, p.y, RGB(255, 0, 0));
  return bitmap;
}

TEST(CxDialogBackground, TilesAndCentresTheBitmap) {
  struct Case {
    const char* name;
    int mode;
    SIZE bitmap;
    std::vector<POINT> redInBitmap;
    SIZE client;
    std::vector<POINT> red, blue;
  };
  const Case cases[] = {
      {"100 x 50 tiled over 250 x 120: nine copies",
       BG_TILE,
       {100, 50},
       {{0, 0}},
       {250, 120},
       {{0, 0}, {100, 0}, {200, 0}, {0, 50}, {100, 50}, {200, 50}, {0, 100}, {100, 100}, {200, 100}},
       {{1, 0}, {50, 25}, {150, 75}, {249, 119}}},
      {"400 wide centred in 201: left edge at -99, not -100",
       BG_CENTER,
       {400, 20},
       {{99, 0}, {99, 19}},
       {201, 80},
       {{0, 30}, {0, 49}},
       {{1, 30}, {200, 49}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearProfile();
    TestCxDialog dialog(IDD_CX_EMPTY);
    dialog.m_hBackground = MarkedBitmap(c.bitmap.cx, c.bitmap.cy, c.redInBitmap);
    dialog.m_sizeBackground = c.bitmap;
    dialog.m_nBackgroundMode = c.mode;
    std::vector<COLORREF> reds, blues;
    RECT client{};
    bool drawn = false;
    RunWithUser(dialog, [&](HWND d, DWORD) {
      RECT frame{0, 0, c.client.cx, c.client.cy};
      ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(d, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(::GetWindowLongPtrW(d, GWL_EXSTYLE)));
      ::SetWindowPos(d, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
      ::RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      ::GetClientRect(d, &client);
      drawn = WaitFor([&] {
        for (POINT p : c.red)
          if (ClientPixel(d, p.x, p.y) != RGB(255, 0, 0)) return false;
        for (POINT p : c.blue)
          if (ClientPixel(d, p.x, p.y) != RGB(0, 0, 255)) return false;
        return true;
      });
      Close(d);
    });
    EXPECT_EQ(client.right, c.client.cx);
    EXPECT_EQ(client.bottom, c.client.cy);
    EXPECT_TRUE(drawn);
  }
  ClearProfile();
}

TEST(CxDialog, MainWindowIconsAndTheTooltip) {
  ClearProfile();
  win::Window main;
  ASSERT_TRUE(main.CreateEx(0, L"STATIC", L"main", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
  const HICON icon = ::LoadIconW(nullptr, IDI_APPLICATION);
  ::SendMessageW(main.GetSafeHwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  win::Application::Current()->SetMainWindow(&main);
  TestCxDialog dialog;
  LRESULT big = 0, small = 0, tipWidth = 0, tipActive = 0;
  dialog.onInit = [&](TestCxDialog& d) {
    big = ::SendMessageW(d.GetSafeHwnd(), WM_GETICON, ICON_BIG, 0);
    small = ::SendMessageW(d.GetSafeHwnd(), WM_GETICON, ICON_SMALL, 0);
    tipWidth = ::SendMessageW(d.m_toolTip.GetSafeHwnd(), TTM_GETMAXTIPWIDTH, 0, 0);
    tipActive = d.m_toolTip.GetSafeHwnd() != nullptr;
  };
  RunWithUser(dialog, [](HWND d, DWORD) { Close(d); });
  win::Application::Current()->SetMainWindow(nullptr);
  EXPECT_EQ(big, reinterpret_cast<LRESULT>(icon));
  EXPECT_EQ(small, reinterpret_cast<LRESULT>(icon));
  EXPECT_TRUE(tipActive);
  EXPECT_EQ(tipWidth, TOOLTIP_MAX_WIDTH);
  ClearProfile();
}

TEST(CxDialog, PopupMenuItemsAreRefreshedByTheirHandlers) {
  ClearProfile();
  TestCxDialog dialog;
  dialog.AddCommandUpdate(500, [](win::CmdUI& ui) { ui.SetCheck(1); });
  dialog.AddCommand(502, [] {});
  dialog.AddCommandUpdate(503, [](win::CmdUI& ui) { ui.Enable(false); });
  UINT states[6] = {};
  dialog.onInit = [&](TestCxDialog& d) {
    HMENU popup = ::CreatePopupMenu();
    HMENU sub = ::CreatePopupMenu();
    ::AppendMenuW(sub, MF_STRING, 503, L"first of sub");
    ::AppendMenuW(popup, MF_STRING, 500, L"updated");
    ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(popup, MF_STRING, 501, L"no handler");
    ::AppendMenuW(popup, MF_STRING, 502, L"command handler");
    ::AppendMenuW(popup, MF_STRING, SC_CLOSE, L"system command");
    ::AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"sub");
    ::SendMessageW(d.GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(0, FALSE));
    for (UINT i = 0; i < 6; ++i) states[i] = ::GetMenuState(popup, i, MF_BYPOSITION);
    ::DestroyMenu(popup);
  };
  RunWithUser(dialog, [](HWND d, DWORD) { Close(d); });
  EXPECT_TRUE(states[0] & MF_CHECKED);
  EXPECT_FALSE(states[0] & MF_GRAYED);
  EXPECT_TRUE(states[2] & MF_GRAYED);   // no handler: disabled
  EXPECT_FALSE(states[3] & MF_GRAYED);  // has a command handler
  EXPECT_FALSE(states[4] & MF_GRAYED);  // system commands are never disabled for want of one
  EXPECT_TRUE(states[5] & MF_GRAYED);   // the sub-menu follows its first item's handler
  ClearProfile();
}

TEST(CxDialog, DragMoveAsksTheSystemToMoveFromTheClickPoint) {
  for (bool drag : {true, false}) {
    SCOPED_TRACE(drag ? "drag on" : "drag off");
    ClearProfile();
    TestCxDialog dialog;
    dialog.m_bDragMove = drag;
    bool asked = false;
    MSG posted{};
    dialog.after = [&](UINT msg, WPARAM, LPARAM) {
      // Taken off the queue here, so the system's move loop never starts.
      if (msg == WM_LBUTTONDOWN)
        asked = ::PeekMessageW(&posted, dialog.GetSafeHwnd(), WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE);
    };
    RunWithUser(dialog, [](HWND d, DWORD) {
      ::PostMessageW(d, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 25));
      Close(d);
    });
    EXPECT_EQ(asked, drag);
    if (drag) {
      EXPECT_EQ(posted.wParam, static_cast<WPARAM>(HTCAPTION));
      EXPECT_EQ(posted.lParam, MAKELPARAM(15, 25));
    }
  }
  ClearProfile();
}

// A stand-in for the calculating edit: what the dialog base asks of one.
class FakeCalcEdit : public CalcEdit {
 public:
  void HighlightFocus(COLORREF focusBack) override { m_crHighlight = focusBack; }
  COLORREF m_crHighlight = CLR_INVALID;
};

std::unique_ptr<CalcEdit> NewFakeCalcEdit() { return std::make_unique<FakeCalcEdit>(); }

TEST(CxDialogCalcEdits, AttachedToEditChildrenOnlyWhileTheSwitchIsOn) {
  struct Case {
    const char* name;
    bool on;
    std::vector<UINT> expected;
  };
  for (const Case& c : {Case{"off", false, {}}, Case{"on", true, {IDC_CX_FIRST, IDC_CX_SECOND}}}) {
    SCOPED_TRACE(c.name);
    ClearProfile();
    const auto previousFactory = CxDialog::s_pfnNewCalcEdit;
    CxDialog::s_bAutoCalcEdits = c.on;
    CxDialog::s_pfnNewCalcEdit = NewFakeCalcEdit;
    TestCxDialog dialog;
    std::vector<UINT> attached;
    std::vector<COLORREF> highlights;
    bool bound = true;
    dialog.onInit = [&](TestCxDialog& d) {
      for (const auto& [id, edit] : d.m_calcEdits) {
        attached.push_back(id);
        highlights.push_back(static_cast<FakeCalcEdit&>(*edit).m_crHighlight);
        bound = bound && win::Window::FromHandle(d.GetDlgItem(static_cast<int>(id))) == edit.get();
      }
    };
    RunWithUser(dialog, [](HWND d, DWORD) { Close(d); });
    CxDialog::s_bAutoCalcEdits = false;
    CxDialog::s_pfnNewCalcEdit = previousFactory;
    EXPECT_EQ(attached, c.expected);
    EXPECT_EQ(highlights, std::vector<COLORREF>(c.expected.size(), CALC_EDIT_FOCUS_BACK));
    EXPECT_TRUE(bound);
  }
  ClearProfile();
}

}  // namespace
}  // namespace qor::mfc
