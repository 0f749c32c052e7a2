#include "tests/e2e/kelvo_driver.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "test_files.h"

namespace kelvo::e2e {
namespace {


DWORD ProcessOf(HWND hWnd) {
  DWORD id = 0;
  ::GetWindowThreadProcessId(hWnd, &id);
  return id;
}

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
  struct Search {
    DWORD processId;
    std::vector<HWND> found;
  } search{processId, {}};
  ::EnumWindows(
      [](HWND hWnd, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (::IsWindowVisible(hWnd) && ProcessOf(hWnd) == s.processId) s.found.push_back(hWnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> ChildrenOf(HWND hWnd) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

std::wstring ClassOf(HWND hWnd) {
  wchar_t name[64];
  const int length = ::GetClassNameW(hWnd, name, 64);
  return std::wstring(name, static_cast<size_t>(length > 0 ? length : 0));
}

// Under Wine the pointer is moved through the X server (x-input.sh): the
// pointer warps that Wine makes for injected mouse input come back as late
// motion events and can put the pointer back where it was before a click.
std::optional<std::filesystem::path> XInputFolder() {
  wchar_t folder[MAX_PATH];
  const DWORD length = ::GetEnvironmentVariableW(L"KELVO_E2E_INPUT", folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return std::filesystem::path(WindowsPath(folder));
}

// Hands one xdotool command to x-input.sh and waits until it is carried out.
void XInput(const std::filesystem::path& folder, const std::string& command) {
  static int counter = 0;
  char name[16];
  std::snprintf(name, sizeof name, "%08d", ++counter);
  const std::filesystem::path pending = folder / (std::string(name) + ".tmp");
  const std::filesystem::path done = folder / (std::string(name) + ".done");
  kelvo::test::WriteBytes(pending, command);
  std::filesystem::rename(pending, folder / (std::string(name) + ".cmd"));
  WaitUntil([&] { return std::filesystem::exists(done); }, 10);
  std::error_code ignored;
  std::filesystem::remove(done, ignored);
}

// Where Wine keeps a file of a Windows path on the Unix side; empty outside Wine.
std::string UnixPath(const std::wstring& path) {
  using ToUnix = char* (*)(const wchar_t*);
  const auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* unix = toUnix ? toUnix(path.c_str()) : nullptr;
  if (!unix) return {};
  std::string result(unix);
  ::HeapFree(::GetProcessHeap(), 0, unix);
  return result;
}

enum class Button { kLeft, kRight };

bool ButtonDown(Button button) {
  return (::GetAsyncKeyState(button == Button::kLeft ? VK_LBUTTON : VK_RBUTTON) & 0x8000) != 0;
}

// Presses or releases a mouse button and waits until the system has seen it,
// so that keys pressed next come after it.
void MouseButton(Button button, bool down) {
  if (const auto folder = XInputFolder()) {
    XInput(*folder, std::string(down ? "mousedown " : "mouseup ") + (button == Button::kLeft ? "1" : "3"));
  } else {
    INPUT input{};
    input.type = INPUT_MOUSE;
    if (button == Button::kLeft) {
      input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    } else {
      input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    }
    ::SendInput(1, &input, sizeof input);
  }
  WaitUntil([&] { return ButtonDown(button) == down; }, 10);
}

void LeftButton(bool down) { MouseButton(Button::kLeft, down); }

bool InMoveOrSize(HWND hWnd) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return ::GetGUIThreadInfo(::GetWindowThreadProcessId(hWnd, nullptr), &info) && (info.flags & GUI_INMOVESIZE);
}

void SendKey(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  ::SendInput(1, &input, sizeof input);
}

qor::os::UniqueHkey OpenProfileSection(const std::wstring& profile, const std::wstring& section) {
  qor::os::UniqueHkey key;
  const std::wstring path = L"Software\\Torvix\\" + profile + L"\\" + section;
  ::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put());
  return key;
}

}  // namespace

std::wstring KelvoExecutablePath() { return WindowsPath(L"" KELVO_EXE); }

std::wstring WindowsPath(std::wstring path) {
  if (path.empty() || path[0] != L'/') return path;
  path = L"Z:" + path;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

KelvoProcess::KelvoProcess(const std::wstring& arguments)
    : KelvoProcess(KelvoExecutablePath(),
                   L"\"" + KelvoExecutablePath() + L"\"" + (arguments.empty() ? L"" : L" " + arguments)) {}

KelvoProcess::KelvoProcess(const std::wstring& program, std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (::CreateProcessW(program.empty() ? nullptr : program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &startup, &info)) {
    m_process.reset(info.hProcess);
    m_nProcessId = info.dwProcessId;
    ::CloseHandle(info.hThread);
  }
}

KelvoProcess::~KelvoProcess() {
  if (Running()) {
    ::TerminateProcess(m_process.get(), 99);
    ::WaitForSingleObject(m_process.get(), 10000);
  }
}

HWND KelvoProcess::Dialog() {
  if (m_hDialog && ::IsWindow(m_hDialog)) return m_hDialog;
  m_hDialog = nullptr;
  WaitUntil([this] {
    for (HWND hWnd : TopLevelWindowsOf(m_nProcessId)) {
      if (TextOf(hWnd) == kDialogCaption) m_hDialog = hWnd;
    }
    return m_hDialog != nullptr || !Running();
  });
  if (m_hDialog) Settle();
  return m_hDialog;
}

void KelvoProcess::Settle() const {
  // A window can be visible while its initialisation still runs; input sent
  // then may reach it before it has its place. Wait as a person would.
  if (Running()) ::WaitForInputIdle(m_process.get(), 30000);
}

bool KelvoProcess::Running() const {
  return m_process && ::WaitForSingleObject(m_process.get(), 0) == WAIT_TIMEOUT;
}

bool KelvoProcess::WaitForExit() {
  return WaitUntil([this] { return !Running(); });
}

DWORD KelvoProcess::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (m_process) ::GetExitCodeProcess(m_process.get(), &code);
  return code;
}

std::vector<HWND> KelvoProcess::Popups() const {
  std::vector<HWND> popups;
  for (HWND hWnd : TopLevelWindowsOf(m_nProcessId)) {
    if (hWnd != m_hDialog && ClassOf(hWnd) == L"#32770") popups.push_back(hWnd);
  }
  return popups;
}

HWND KelvoProcess::WaitForPopup() {
  HWND popup = nullptr;
  WaitUntil([&] {
    const auto popups = Popups();
    popup = popups.empty() ? nullptr : popups.front();
    return popup != nullptr || !Running();
  });
  if (popup) Settle();
  return popup;
}

MessageBoxView ReadMessageBox(HWND hWnd) {
  MessageBoxView view;
  view.hWnd = hWnd;
  view.caption = TextOf(hWnd);
  for (HWND child : ChildrenOf(hWnd)) {
    if (!::IsWindowVisible(child)) continue;
    const std::wstring cls = ClassOf(child);
    const LONG style = ::GetWindowLongW(child, GWL_STYLE);
    if (cls == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
      view.hasIcon = ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
    } else if (cls == L"Static" && !TextOf(child).empty()) {
      view.text = TextOf(child);
    } else if (cls == L"Button") {
      view.buttons.push_back(TextOf(child));
    }
  }
  return view;
}

namespace person {

void MoveMouse(POINT screen) {
  if (const auto folder = XInputFolder()) {
    XInput(*folder, "mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y));
  } else {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>(screen.x * 65535LL / (::GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = static_cast<LONG>(screen.y * 65535LL / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &input, sizeof input);
  }
  WaitUntil(
      [&] {
        POINT at{};
        ::GetCursorPos(&at);
        return at.x == screen.x && at.y == screen.y;
      },
      10);
}

void Click(POINT screen) {
  MoveMouse(screen);
  LeftButton(true);
  LeftButton(false);
}

void RightClick(POINT screen) {
  MoveMouse(screen);
  MouseButton(Button::kRight, true);
  MouseButton(Button::kRight, false);
}

bool DropFiles(POINT screen, const std::vector<std::wstring>& paths) {
  const auto folder = XInputFolder();
  if (!folder) return false;
  // One word a line: paths may hold blanks.
  std::string command = "drop\n" + std::to_string(screen.x) + "\n" + std::to_string(screen.y);
  for (const std::wstring& path : paths) {
    const std::string unix = UnixPath(path);
    if (unix.empty()) return false;
    command += "\n" + unix;
  }
  XInput(*folder, command);
  return true;
}

void Click(HWND hWnd) {
  const RECT r = WindowRect(hWnd);
  Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

void Press(WORD vk, bool ctrl, bool shift) {
  if (ctrl) SendKey(VK_CONTROL, false);
  if (shift) SendKey(VK_SHIFT, false);
  SendKey(vk, false);
  SendKey(vk, true);
  if (shift) SendKey(VK_SHIFT, true);
  if (ctrl) SendKey(VK_CONTROL, true);
}

void Type(std::wstring_view text) {
  for (wchar_t c : text) {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wScan = input[1].ki.wScan = c;
    input[0].ki.dwFlags = KEYEVENTF_UNICODE;
    input[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    ::SendInput(2, input, sizeof(INPUT));
  }
}

void Retype(HWND edit, std::wstring_view text) {
  Click(edit);
  WaitUntil([&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(edit, nullptr), &info) && info.hwndFocus == edit;
  });
  Press(VK_END);
  Press(VK_HOME, false, true);
  if (text.empty()) {
    Press(VK_DELETE);
  } else {
    Type(text);
  }
}

void Drag(HWND window, POINT from, POINT to) {
  MoveMouse(from);
  LeftButton(true);
  // The window follows only once it has taken the press.
  WaitUntil([&] { return InMoveOrSize(window); }, 10);
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    MoveMouse(POINT{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps});
  }
  LeftButton(false);
  WaitUntil([&] { return !InMoveOrSize(window); }, 10);
}

}  // namespace person

std::wstring TextOf(HWND hWnd) {
  // WM_GETTEXT, unlike GetWindowText, reaches controls of other processes.
  wchar_t buffer[1024] = {};
  DWORD_PTR length = 0;
  ::SendMessageTimeoutW(hWnd, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                        10000, &length);
  return std::wstring(buffer, length);
}

RECT WindowRect(HWND hWnd) {
  RECT r{};
  ::GetWindowRect(hWnd, &r);
  return r;
}

RECT ChildRect(HWND hParent, int id) {
  RECT r = WindowRect(::GetDlgItem(hParent, id));
  ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::vector<std::wstring> VisibleTexts(HWND hWnd) {
  std::vector<std::wstring> texts;
  for (HWND child : ChildrenOf(hWnd)) {
    const LONG type = ::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK;
    const bool picture = ClassOf(child) == L"Static" && (type == SS_ICON || type == SS_BITMAP);
    if (::IsWindowVisible(child) && !picture) texts.push_back(TextOf(child));
  }
  return texts;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<DWORD> ProfileInt(const std::wstring& profile, const std::wstring& section, const std::wstring& entry) {
  const qor::os::UniqueHkey key = OpenProfileSection(profile, section);
  DWORD value = 0, size = sizeof value, type = 0;
  if (!key || ::RegQueryValueExW(key.get(), entry.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                  ERROR_SUCCESS ||
      type != REG_DWORD) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::wstring> ProfileString(const std::wstring& profile, const std::wstring& section,
                                          const std::wstring& entry) {
  const qor::os::UniqueHkey key = OpenProfileSection(profile, section);
  wchar_t value[512] = {};
  DWORD size = sizeof value - sizeof(wchar_t), type = 0;
  if (!key || ::RegQueryValueExW(key.get(), entry.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
                  ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::nullopt;
  }
  return std::wstring(value);
}

void DeleteProfiles() { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Torvix"); }

bool MutexExists(const std::wstring& name) {
  const qor::os::UniqueHandleKernel mutex(::OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()));
  return static_cast<bool>(mutex);
}

}  // namespace kelvo::e2e
