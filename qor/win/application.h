#pragma once
// The process's one application object: start-up and shut-down around the
// user interface, the command line, the profile in the registry and the wait
// cursor. A program derives its application class from this (directly or via
// qor::mfc::CxWinApp), defines one global instance, and its wWinMain calls
// win::RunApplication.
//
// <windows.h> maps GetProfileInt/GetProfileString/WriteProfileString to their
// W forms; every file that sees these members sees the same mapping, so the
// names work as written.

#include <windows.h>

#include <string>
#include <string_view>

namespace win {

class Window;  // the window layer's base class; the application only keeps its address

// What the command line asks for. A switch is an argument beginning with '/'
// or '-'; only the first argument that is not a switch is kept.
struct CommandLineInfo {
  std::wstring m_strFileName;  // empty when there was none
};

class Application {
 public:
  // Registers the object as the process's application object (there is one).
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The process's application object; null when none exists.
  static Application* Current();

  // Start-up. True runs the message loop until WM_QUIT; false ends the
  // application at once. The default does nothing and returns true.
  virtual bool InitInstance();
  // Shut-down, after InitInstance returned false or the message loop ended.
  // The result is the process's exit code: the WM_QUIT code, else 0.
  virtual int ExitInstance();

  // The module of the running executable.
  HINSTANCE InstanceHandle() const { return m_hInstance; }
  // The executable's file name without extension: the caption of message boxes.
  const std::wstring& DisplayName() const { return m_strDisplayName; }
  // The language of the dialogs and texts the application shows
  // (win/resources.h); LANG_NEUTRAL leaves the choice to the system's loader.
  LANGID ResourceLanguage() const { return m_wResourceLanguage; }

  // The main window (owner of file dialogs and the like); null when none.
  Window* MainWindow() const { return m_pMainWnd; }
  void SetMainWindow(Window* pWnd) { m_pMainWnd = pWnd; }

  // Parses this process's command line into `info`.
  void ParseCommandLine(CommandLineInfo& info) const;
  // Parses a whole command line (program name first, quoted as Windows does).
  static CommandLineInfo ParseCommandLineText(const std::wstring& commandLine);

  // Profile: HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>.
  // Sets the registry key, and the profile name to the display name.
  void SetRegistryKey(std::wstring_view key);
  // Empty until SetRegistryKey.
  const std::wstring& RegistryKey() const { return m_strRegistryKey; }
  void SetProfileName(std::wstring_view name);
  const std::wstring& ProfileName() const { return m_strProfileName; }

  // Without a registry key, reads give the default and writes fail.
  // An integer entry is a REG_DWORD value; an entry of another type reads as absent.
  int GetProfileInt(std::wstring_view section, std::wstring_view entry, int nDefault) const;
  bool WriteProfileInt(std::wstring_view section, std::wstring_view entry, int nValue);
  // A text entry is a REG_SZ value.
  std::wstring GetProfileString(std::wstring_view section, std::wstring_view entry,
                                std::wstring_view strDefault = {}) const;
  bool WriteProfileString(std::wstring_view section, std::wstring_view entry, std::wstring_view value);

  // The wait cursor shows from the first BeginWaitCursor to the matching
  // EndWaitCursor (calls nest); then the cursor from before comes back.
  void BeginWaitCursor();
  void EndWaitCursor();
  bool IsWaitCursorShown() const { return m_nWaitCursorCount > 0; }

 protected:
  HINSTANCE m_hInstance = nullptr;
  Window* m_pMainWnd = nullptr;
  LANGID m_wResourceLanguage = LANG_NEUTRAL;

 private:
  friend int RunApplication(HINSTANCE hInstance);
  int Run();
  std::wstring SectionKeyPath(std::wstring_view section) const;

  std::wstring m_strDisplayName;
  std::wstring m_strRegistryKey;
  std::wstring m_strProfileName;
  int m_nExitCode = 0;
  int m_nWaitCursorCount = 0;
  HCURSOR m_hcurBeforeWait = nullptr;
};

// Runs the process's application object: InitInstance, the message loop when
// it returned true, then ExitInstance, whose result it returns. An executable
// has one line in its entry point:
//   int WINAPI wWinMain(HINSTANCE h, HINSTANCE, PWSTR, int) { return win::RunApplication(h); }
// Without an application object it returns 1.
int RunApplication(HINSTANCE hInstance);

}  // namespace win
