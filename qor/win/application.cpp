#include "qor/win/application.h"

#include <shellapi.h>

#include "qor/filesystem/path.h"
#include "qor/win/registry.h"
#include "qor/win/window.h"

namespace win {

namespace {

Application* g_pApplication = nullptr;

bool IsSwitch(const wchar_t* argument) { return argument[0] == L'/' || argument[0] == L'-'; }

bool IsDialog(HWND hWnd) { return ::GetClassLongPtrW(hWnd, GCW_ATOM) == reinterpret_cast<ULONG_PTR>(WC_DIALOG); }

}  // namespace

// The global object is constructed before wWinMain runs, so the instance
// handle and display name come from the process's executable right away.
Application::Application()
    : m_hInstance(::GetModuleHandleW(nullptr)),
      m_strDisplayName(qor::filesystem::Path::ModuleFile(m_hInstance).Stem()) {
  g_pApplication = this;
}

Application::~Application() {
  if (g_pApplication == this) g_pApplication = nullptr;
}

Application* Application::Current() { return g_pApplication; }

bool Application::InitInstance() { return true; }

int Application::ExitInstance() { return m_nExitCode; }

// Window objects see each message first (a modeless dialog's key flags,
// tooltip and dialog-manager navigation live there); a dialog that no object
// owns still gets the dialog manager's keyboard navigation.
int Application::Run() {
  MSG msg;
  for (;;) {
    const BOOL result = ::GetMessageW(&msg, nullptr, 0, 0);
    if (result == 0) return static_cast<int>(msg.wParam);
    if (result == -1) return -1;
    if (PreTranslateThroughWindows(msg)) continue;
    const HWND hActive = ::GetActiveWindow();
    if (hActive != nullptr && IsDialog(hActive) && !Window::FromHandle(hActive) && ::IsDialogMessageW(hActive, &msg)) {
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

void Application::ParseCommandLine(CommandLineInfo& info) const { info = ParseCommandLineText(::GetCommandLineW()); }

CommandLineInfo Application::ParseCommandLineText(const std::wstring& commandLine) {
  CommandLineInfo info;
  int count = 0;
  const qor::os::UniqueArgv arguments(::CommandLineToArgvW(commandLine.c_str(), &count));
  if (!arguments) return info;
  for (int i = 1; i < count; ++i) {  // [0] is the program
    if (!IsSwitch(arguments.get()[i])) {
      info.m_strFileName = arguments.get()[i];
      break;
    }
  }
  return info;
}

void Application::SetRegistryKey(std::wstring_view key) {
  m_strRegistryKey = key;
  m_strProfileName = m_strDisplayName;
}

void Application::SetProfileName(std::wstring_view name) { m_strProfileName = name; }

std::wstring Application::SectionKeyPath(std::wstring_view section) const {
  std::wstring path = L"Software\\";
  path += m_strRegistryKey;
  path += L'\\';
  path += m_strProfileName;
  path += L'\\';
  path += section;
  return path;
}

int Application::GetProfileInt(std::wstring_view section, std::wstring_view entry, int nDefault) const {
  if (m_strRegistryKey.empty()) return nDefault;
  const qor::os::UniqueHkey key = registry::OpenKey(HKEY_CURRENT_USER, SectionKeyPath(section));
  if (!key) return nDefault;
  const auto value = registry::ReadDword(key.get(), std::wstring(entry));
  return value ? static_cast<int>(*value) : nDefault;
}

bool Application::WriteProfileInt(std::wstring_view section, std::wstring_view entry, int nValue) {
  if (m_strRegistryKey.empty()) return false;
  const qor::os::UniqueHkey key = registry::CreateKey(HKEY_CURRENT_USER, SectionKeyPath(section));
  return key && registry::WriteDword(key.get(), std::wstring(entry), static_cast<DWORD>(nValue));
}

std::wstring Application::GetProfileString(std::wstring_view section, std::wstring_view entry,
                                           std::wstring_view strDefault) const {
  if (m_strRegistryKey.empty()) return std::wstring(strDefault);
  const qor::os::UniqueHkey key = registry::OpenKey(HKEY_CURRENT_USER, SectionKeyPath(section));
  if (!key) return std::wstring(strDefault);
  auto value = registry::ReadString(key.get(), std::wstring(entry));
  return value ? std::move(*value) : std::wstring(strDefault);
}

bool Application::WriteProfileString(std::wstring_view section, std::wstring_view entry, std::wstring_view value) {
  if (m_strRegistryKey.empty()) return false;
  const qor::os::UniqueHkey key = registry::CreateKey(HKEY_CURRENT_USER, SectionKeyPath(section));
  return key && registry::WriteString(key.get(), std::wstring(entry), value);
}

// System cursors are shared: nothing to free.
void Application::BeginWaitCursor() {
  const HCURSOR hWait = ::LoadCursorW(nullptr, IDC_WAIT);
  if (m_nWaitCursorCount++ == 0)
    m_hcurBeforeWait = ::SetCursor(hWait);
  else
    ::SetCursor(hWait);
}

void Application::EndWaitCursor() {
  if (m_nWaitCursorCount == 0) return;
  if (--m_nWaitCursorCount == 0) ::SetCursor(m_hcurBeforeWait);
}

int RunApplication(HINSTANCE hInstance) {
  Application* pApp = Application::Current();
  if (pApp == nullptr) return 1;
  pApp->m_hInstance = hInstance;
  if (pApp->InitInstance()) pApp->m_nExitCode = pApp->Run();
  return pApp->ExitInstance();
}

}  // namespace win
