#include <windows.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "qor/win/application.h"
#include "qor/win/message_box.h"

namespace win {
namespace {

// What a user sees in a message box.
struct SeenBox {
  std::wstring caption;
  std::wstring text;
  std::vector<int> buttonIds;
  bool hasIcon = false;
  HWND hOwner = nullptr;
  bool ownerEnabled = true;
};

BOOL CALLBACK FindDialog(HWND hWnd, LPARAM found) {
  wchar_t className[16];
  if (::GetClassNameW(hWnd, className, 16) && std::wstring(className) == L"#32770" && ::IsWindowVisible(hWnd)) {
    *reinterpret_cast<HWND*>(found) = hWnd;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND hChild, LPARAM seen) {
  auto& box = *reinterpret_cast<SeenBox*>(seen);
  wchar_t className[32];
  ::GetClassNameW(hChild, className, 32);
  const LONG_PTR style = ::GetWindowLongPtrW(hChild, GWL_STYLE);
  if (!(style & WS_VISIBLE)) return TRUE;
  if (::lstrcmpiW(className, L"Button") == 0) box.buttonIds.push_back(::GetDlgCtrlID(hChild));
  if (::lstrcmpiW(className, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON &&
      ::SendMessageW(hChild, STM_GETICON, 0, 0) != 0)
    box.hasIcon = true;
  return TRUE;
}

// Waits on another thread for the box that `thread` shows, reads it and
// presses OK, as a user would.
std::future<SeenBox> DismissBoxOf(DWORD thread) {
  return std::async(std::launch::async, [thread] {
    HWND hBox = nullptr;
    while (hBox == nullptr) {
      ::EnumThreadWindows(thread, FindDialog, reinterpret_cast<LPARAM>(&hBox));
      if (hBox == nullptr) ::Sleep(20);
    }
    SeenBox box;
    wchar_t buffer[512];
    ::GetWindowTextW(hBox, buffer, 512);
    box.caption = buffer;
    ::GetDlgItemTextW(hBox, 0xFFFF, buffer, 512);
    box.text = buffer;
    ::EnumChildWindows(hBox, CollectChild, reinterpret_cast<LPARAM>(&box));
    box.hOwner = ::GetWindow(hBox, GW_OWNER);
    box.ownerEnabled = box.hOwner == nullptr || ::IsWindowEnabled(box.hOwner);
    ::PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return box;
  });
}

TEST(ShowMessageBox, OkOnlyWithoutIconCaptionedWithTheDisplayName) {
  const Application app;
  auto seen = DismissBoxOf(::GetCurrentThreadId());
  ShowMessageBox(std::wstring_view(L"The file cannot be opened."));
  const SeenBox box = seen.get();
  EXPECT_EQ(box.caption, app.DisplayName());
  EXPECT_EQ(box.text, L"The file cannot be opened.");
  EXPECT_EQ(box.buttonIds, std::vector<int>{IDOK});
  EXPECT_FALSE(box.hasIcon);
}

TEST(ShowMessageBox, Utf8TextArrivesIntact) {
  auto seen = DismissBoxOf(::GetCurrentThreadId());
  ShowMessageBox(std::string_view("指定されたファイルを開くことができません。"));
  EXPECT_EQ(seen.get().text, L"指定されたファイルを開くことができません。");
}

TEST(ShowMessageBox, CaptionWithoutApplicationObjectIsTheExecutableStem) {
  ASSERT_EQ(Application::Current(), nullptr);
  auto seen = DismissBoxOf(::GetCurrentThreadId());
  ShowMessageBox(std::wstring_view(L"x"));
  EXPECT_EQ(::lstrcmpiW(seen.get().caption.c_str(), L"win_tests"), 0);
}

TEST(ShowMessageBox, BlocksTheActiveWindowWhileShown) {
  const HWND hWnd = ::CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                      nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(hWnd, nullptr);
  ::SetActiveWindow(hWnd);
  ASSERT_EQ(::GetActiveWindow(), hWnd);
  auto seen = DismissBoxOf(::GetCurrentThreadId());
  ShowMessageBox(std::wstring_view(L"modal"));
  const SeenBox box = seen.get();
  EXPECT_EQ(box.hOwner, hWnd);
  EXPECT_FALSE(box.ownerEnabled);
  EXPECT_TRUE(::IsWindowEnabled(hWnd)) << "enabled again once dismissed";
  ::DestroyWindow(hWnd);
}

}  // namespace
}  // namespace win
