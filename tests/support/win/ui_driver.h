#pragma once
// Drives the tests' windows as a user would: real key presses (SendInput)
// and button clicks from a thread of its own, while the test's thread runs
// the dialog's message loop. The user's thread only looks at windows through
// Win32 calls; the test checks the objects once the dialog has returned.

#include <windows.h>

#include <chrono>
#include <functional>
#include <future>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>

#include "qor/win/dialog.h"

namespace win::testing {

// Polls until done() holds; false when it still does not after ten seconds
// (a hung dialog fails the test instead of hanging it).
inline bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

inline void SendKey(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  ::SendInput(1, &input, sizeof input);
}

// Presses and releases each key in turn.
inline void PressKeys(std::initializer_list<WORD> keys) {
  for (WORD vk : keys) {
    SendKey(vk, false);
    SendKey(vk, true);
  }
}

// Holds modifier down while pressing key (Shift+Tab).
inline void PressChord(WORD modifier, WORD key) {
  SendKey(modifier, false);
  PressKeys({key});
  SendKey(modifier, true);
}

inline void TypeText(std::wstring_view text) {
  for (wchar_t c : text) {
    INPUT input[2]{};
    for (int i = 0; i < 2; ++i) {
      input[i].type = INPUT_KEYBOARD;
      input[i].ki.wScan = c;
      input[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
    }
    ::SendInput(2, input, sizeof input[0]);
  }
}

inline std::wstring WindowText(HWND hWnd) {
  wchar_t buffer[1024] = {};
  ::GetWindowTextW(hWnd, buffer, 1024);
  return buffer;
}

inline std::wstring ClassName(HWND hWnd) {
  wchar_t buffer[64] = {};
  ::GetClassNameW(hWnd, buffer, 64);
  return buffer;
}

// The window with the keyboard focus in the thread of window.
inline HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

// Presses keys by posting them to whatever has the focus in window's thread
// (to window itself when nothing of it does). Typed keys go to the foreground
// window, and after another window of the thread has closed, Wine without a
// window manager may have given the foreground to the desktop for good: keys
// pressed then never arrive. Posted ones still go through the dialog's loop.
inline void PostKeys(HWND window, std::initializer_list<WORD> keys) {
  HWND target = FocusOf(window);
  if (target != window && !::IsChild(window, target)) target = window;
  for (WORD vk : keys) {
    const LPARAM down = 1 | static_cast<LPARAM>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
    ::PostMessageW(target, WM_KEYDOWN, vk, down);
    ::PostMessageW(target, WM_KEYUP, vk, down | LPARAM{3} << 30);  // previous state down, released
  }
}

// The first top-level dialog of thread that is not `other`; with
// visibleOnly, the first visible one.
inline HWND FindDialogOf(DWORD thread, HWND other = nullptr, bool visibleOnly = true) {
  struct Search {
    HWND other;
    bool visibleOnly;
    HWND found;
  } search{other, visibleOnly, nullptr};
  ::EnumThreadWindows(
      thread,
      [](HWND hWnd, LPARAM p) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(p);
        if (hWnd == s.other || (s.visibleOnly && !::IsWindowVisible(hWnd)) || ClassName(hWnd) != L"#32770")
          return TRUE;
        s.found = hWnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The texts of a message box's static controls, joined by newlines.
inline std::wstring MessageBoxText(HWND box) {
  std::wstring text;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM p) -> BOOL {
        if (ClassName(child) == L"Static" && ::IsWindowVisible(child)) {
          auto& t = *reinterpret_cast<std::wstring*>(p);
          const std::wstring part = WindowText(child);
          if (!part.empty()) t += (t.empty() ? L"" : L"\n") + part;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

// Runs user on a thread of its own; the caller runs the UI and then get()s.
template <class F>
auto AsUser(F user) {
  return std::async(std::launch::async, std::move(user));
}

// Clicks a button like the mouse does, from any thread.
inline void Click(HWND button) { ::PostMessageW(button, BM_CLICK, 0, 0); }

// Ends the modal loop of uiThread when the user cannot go on (DoModal gives -1).
inline void GiveUp(DWORD uiThread) { ::PostThreadMessageW(uiThread, WM_QUIT, 0, 0); }

// Runs a modal loop (modal() returns its result) while user acts on the
// dialog it shows from another thread. visibleOnly: the user waits for the
// dialog to show and take the focus.
inline INT_PTR RunModalWithUser(const std::function<INT_PTR()>& modal,
                                const std::function<void(HWND dialog, DWORD uiThread)>& user,
                                bool visibleOnly = true) {
  const DWORD uiThread = ::GetCurrentThreadId();
  auto acting = AsUser([&] {
    HWND hWnd = nullptr;
    if (!WaitFor([&] { return (hWnd = FindDialogOf(uiThread, nullptr, visibleOnly)) != nullptr; }))
      return GiveUp(uiThread);
    // Typed keys go to the focus of the foreground window: wait until the
    // dialog is both. Wine gives the first window of a program the focus of
    // its thread some time before the foreground.
    if (visibleOnly && !WaitFor([&] {
          HWND focus = FocusOf(hWnd);
          return ::GetForegroundWindow() == hWnd && (focus == hWnd || ::IsChild(hWnd, focus));
        }))
      return GiveUp(uiThread);
    user(hWnd, uiThread);
    // A dialog the user could not end fails the test instead of hanging it.
    if (!WaitFor([&] { return !::IsWindow(hWnd); })) GiveUp(uiThread);
  });
  const INT_PTR result = modal();
  acting.get();
  // Keys typed after the dialog ended, and the WM_QUIT of a user who gave
  // up, must not reach the next dialog.
  MSG left;
  while (::PeekMessageW(&left, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) ||
         ::PeekMessageW(&left, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  return result;
}

// The same for a dialog of ours; returns DoModal's result.
inline INT_PTR RunWithUser(Dialog& dialog, const std::function<void(HWND dialog, DWORD uiThread)>& user,
                           bool visibleOnly = true) {
  return RunModalWithUser([&] { return dialog.DoModal(); }, user, visibleOnly);
}

}  // namespace win::testing
