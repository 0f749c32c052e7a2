#pragma once
// Drives the real Kelvo.exe from outside its process, as a person would:
// the mouse moves and clicks, keys are pressed and text typed through the
// system's input queue, and what is on screen is read back from the windows.
// The driver runs in the same Wine prefix (or Windows session) as Kelvo.exe.

#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qor/os/unique_handle.h"

namespace kelvo::e2e {

inline constexpr const wchar_t* kDialogCaption = L"Torvix APT Import for VANTREL";

// Where the build put Kelvo.exe.
std::wstring KelvoExecutablePath();
// A path given as a Unix path by the build, as Wine reaches it (Z:\...);
// other paths stay as they are.
std::wstring WindowsPath(std::wstring path);

// Polls `done` until it is true; false when `seconds` passed first. For
// waiting on another process, never as a measure of speed.
bool WaitUntil(const std::function<bool()>& done, double seconds = 30);

// One run of Kelvo.exe, ended at the latest when the object goes.
class KelvoProcess {
 public:
  // `arguments` follow the quoted program name as they are.
  explicit KelvoProcess(const std::wstring& arguments = L"");
  // Starts a whole command line, as the shell does for a file's verb.
  static KelvoProcess FromCommandLine(std::wstring commandLine) { return KelvoProcess(L"", std::move(commandLine)); }
  ~KelvoProcess();
  KelvoProcess(const KelvoProcess&) = delete;
  KelvoProcess& operator=(const KelvoProcess&) = delete;

  // The import dialog, once it is shown; null when it did not appear.
  HWND Dialog();
  // True once the process has ended.
  bool WaitForExit();
  bool Running() const;
  DWORD ExitCode() const;

  // Visible top-level windows of the process besides the import dialog
  // (message boxes, file dialogs), newest first.
  std::vector<HWND> Popups() const;
  // The first popup to appear; null when none did.
  HWND WaitForPopup();
  // Waits until the process has dealt with its input and waits for more.
  void Settle() const;

 private:
  // An empty program: the command line's first word names it.
  KelvoProcess(const std::wstring& program, std::wstring commandLine);

  qor::os::UniqueHandleKernel m_process;
  DWORD m_nProcessId = 0;
  HWND m_hDialog = nullptr;
};

// A message box as the user sees it.
struct MessageBoxView {
  HWND hWnd = nullptr;
  std::wstring caption;
  std::wstring text;
  std::vector<std::wstring> buttons;  // button texts in window order
  bool hasIcon = false;
};
// Reads a window as a message box: caption, text, buttons, icon.
MessageBoxView ReadMessageBox(HWND hWnd);

// What a person does with mouse and keyboard. Each returns once the system
// has taken the input; callers wait for its effect on the windows.
namespace person {
void MoveMouse(POINT screen);
void Click(POINT screen);
// Clicks the middle of a control or window.
void Click(HWND hWnd);
// Clicks with the right button, which asks for a context menu.
void RightClick(POINT screen);
// Drags files from a file manager and drops them on whatever window is at
// `screen` (under Wine: through the X server's drag-and-drop protocol, by
// x-drop.py); false where no such file manager can be played.
bool DropFiles(POINT screen, const std::vector<std::wstring>& paths);
// Presses and releases one key; with `ctrl` or `shift` held.
void Press(WORD vk, bool ctrl = false, bool shift = false);
// Types text as Unicode keystrokes into whatever has the focus.
void Type(std::wstring_view text);
// Clicks into an edit control, selects all it holds and types text over it.
void Retype(HWND edit, std::wstring_view text);
// Holds the left button on a window's frame or caption at `from` and moves
// to `to` in steps; returns once the window has let go of the mouse.
void Drag(HWND window, POINT from, POINT to);
}  // namespace person

// Read back from the screen.
std::wstring TextOf(HWND hWnd);
RECT WindowRect(HWND hWnd);
// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND hParent, int id);
// The text of every visible child control but pictures, in window order.
std::vector<std::wstring> VisibleTexts(HWND hWnd);

// Files: the host's import folder of this prefix, set up and read back.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

// The profile, HKCU\Software\Torvix\<profile>\<section>.
std::optional<DWORD> ProfileInt(const std::wstring& profile, const std::wstring& section, const std::wstring& entry);
std::optional<std::wstring> ProfileString(const std::wstring& profile, const std::wstring& section,
                                          const std::wstring& entry);
void DeleteProfiles();

// True while a mutex of that name exists.
bool MutexExists(const std::wstring& name);

}  // namespace kelvo::e2e
