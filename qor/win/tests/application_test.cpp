#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qor/win/application.h"
#include "qor/os/unique_handle.h"

namespace win {
namespace {

TEST(Application, CurrentIsTheLivingObject) {
  EXPECT_EQ(Application::Current(), nullptr);
  {
    Application app;
    EXPECT_EQ(Application::Current(), &app);
    EXPECT_EQ(app.InstanceHandle(), ::GetModuleHandleW(nullptr));
  }
  EXPECT_EQ(Application::Current(), nullptr);
}

TEST(Application, DisplayNameIsTheExecutableStem) {
  const Application app;
  EXPECT_EQ(::lstrcmpiW(app.DisplayName().c_str(), L"win_tests"), 0);
}

TEST(Application, CommandLineKeepsTheFirstArgumentThatIsNoSwitch) {
  struct Case {
    const char* name;
    std::wstring commandLine;
    std::wstring fileName;
  };
  const Case cases[] = {
      {"NoArguments", L"Kelvo.exe", L""},
      {"OnePlainArgument", L"Kelvo.exe C:\\cam\\part.apt", L"C:\\cam\\part.apt"},
      {"QuotedWithBlanks", L"\"C:\\Program Files\\Kelvo.exe\" \"C:\\my cam\\a b.apt\"", L"C:\\my cam\\a b.apt"},
      {"SlashSwitchOnly", L"Kelvo.exe /dde", L""},
      {"HyphenSwitchOnly", L"Kelvo.exe -x", L""},
      {"SwitchBeforeFile", L"Kelvo.exe /s C:\\a.apt", L"C:\\a.apt"},
      {"FirstOfTwo", L"Kelvo.exe first.apt second.apt", L"first.apt"},
      {"ProgramNameIsNoArgument", L"\"C:\\a b\\Kelvo.exe\"", L""},
      {"JapaneseName", L"Kelvo.exe \"C:\\加工\\部品.apt\"", L"C:\\加工\\部品.apt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Application::ParseCommandLineText(c.commandLine).m_strFileName, c.fileName);
  }
}

// Each test works under its own registry key and removes it afterwards.
class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_key = L"QorProfileTest" + std::to_wstring(::GetCurrentProcessId());
    m_app.SetRegistryKey(m_key);
    m_app.SetProfileName(L"Kelvo2");
  }
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + m_key).c_str()); }

  std::wstring SectionPath(const std::wstring& section) const {
    return L"Software\\" + m_key + L"\\Kelvo2\\" + section;
  }
  bool KeyExists(const std::wstring& path) const {
    qor::os::UniqueHkey key;
    return ::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
  }
  // The raw value as the registry holds it: type and bytes.
  std::pair<DWORD, std::vector<BYTE>> RawValue(const std::wstring& section, const std::wstring& entry) const {
    DWORD type = 0;
    std::vector<BYTE> data(512);
    DWORD size = static_cast<DWORD>(data.size());
    if (::RegGetValueW(HKEY_CURRENT_USER, SectionPath(section).c_str(), entry.c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                       &type, data.data(), &size) != ERROR_SUCCESS)
      return {REG_NONE, {}};
    data.resize(size);
    return {type, data};
  }
  void WriteRaw(const std::wstring& section, const std::wstring& entry, DWORD type, const void* data, DWORD size) {
    qor::os::UniqueHkey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, SectionPath(section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                key.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key.get(), entry.c_str(), 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
  }

  Application m_app;
  std::wstring m_key;
};

TEST_F(Profile, SetRegistryKeyNamesTheProfileAfterTheProgram) {
  Application app;
  EXPECT_TRUE(app.RegistryKey().empty());
  app.SetRegistryKey(L"Torvix");
  EXPECT_EQ(app.RegistryKey(), L"Torvix");
  EXPECT_EQ(app.ProfileName(), app.DisplayName());
}

TEST_F(Profile, IntegerIsADwordUnderKeyProfileAndSection) {
  ASSERT_TRUE(m_app.WriteProfileInt(L"DialogData", L"Dialog:102:TopMost", -5));
  const auto [type, data] = RawValue(L"DialogData", L"Dialog:102:TopMost");
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  const std::vector<BYTE> minusFive = {0xFB, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(data, minusFive);
  EXPECT_EQ(m_app.GetProfileInt(L"DialogData", L"Dialog:102:TopMost", 7), -5);
}

TEST_F(Profile, TextIsAStringUnderKeyProfileAndSection) {
  const std::wstring placement = L"flags(1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,400,50,300)";
  ASSERT_TRUE(m_app.WriteProfileString(L"WindowPlacement", L"Dialog:102", placement));
  const auto [type, data] = RawValue(L"WindowPlacement", L"Dialog:102");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(data.data())), placement);
  EXPECT_EQ(m_app.GetProfileString(L"WindowPlacement", L"Dialog:102"), placement);

  ASSERT_TRUE(m_app.WriteProfileString(L"DialogData", L"名前", L"加工データ"));
  EXPECT_EQ(m_app.GetProfileString(L"DialogData", L"名前"), L"加工データ");
  ASSERT_TRUE(m_app.WriteProfileString(L"DialogData", L"Empty", L""));
  EXPECT_EQ(m_app.GetProfileString(L"DialogData", L"Empty", L"default"), L"");
}

TEST_F(Profile, MissingEntriesGiveTheDefaultAndCreateNothing) {
  EXPECT_EQ(m_app.GetProfileInt(L"WindowPlacement", L"Dialog:102", 42), 42);
  EXPECT_EQ(m_app.GetProfileString(L"WindowPlacement", L"Dialog:102"), L"");
  EXPECT_EQ(m_app.GetProfileString(L"WindowPlacement", L"Dialog:102", L"fallback"), L"fallback");
  EXPECT_FALSE(KeyExists(L"Software\\" + m_key));

  ASSERT_TRUE(m_app.WriteProfileInt(L"DialogData", L"Other", 1));
  EXPECT_EQ(m_app.GetProfileInt(L"DialogData", L"Missing", -1), -1);
}

TEST_F(Profile, EntriesOfAnotherTypeReadAsMissing) {
  const wchar_t text[] = L"12";
  WriteRaw(L"DialogData", L"Text", REG_SZ, text, sizeof text);
  const DWORD number = 12;
  WriteRaw(L"DialogData", L"Number", REG_DWORD, &number, sizeof number);
  EXPECT_EQ(m_app.GetProfileInt(L"DialogData", L"Text", -1), -1);
  EXPECT_EQ(m_app.GetProfileString(L"DialogData", L"Number", L"none"), L"none");
}

TEST_F(Profile, StoredTextWithoutTerminatorReadsToItsEnd) {
  const wchar_t text[] = {L'a', L'b', L'c'};
  WriteRaw(L"DialogData", L"Raw", REG_SZ, text, sizeof text);
  EXPECT_EQ(m_app.GetProfileString(L"DialogData", L"Raw"), L"abc");
}

TEST_F(Profile, WithoutRegistryKeyNothingIsStored) {
  Application app;
  app.SetProfileName(m_key);
  EXPECT_FALSE(app.WriteProfileInt(L"DialogData", L"Value", 1));
  EXPECT_FALSE(app.WriteProfileString(L"DialogData", L"Text", L"x"));
  EXPECT_EQ(app.GetProfileInt(L"DialogData", L"Value", 9), 9);
  EXPECT_EQ(app.GetProfileString(L"DialogData", L"Text", L"d"), L"d");
  EXPECT_FALSE(KeyExists(L"Software\\" + m_key));
}

TEST(Application, WaitCursorShowsUntilTheLastEnd) {
  Application app;
  const HCURSOR hCross = ::LoadCursorW(nullptr, IDC_CROSS);
  const HCURSOR hWait = ::LoadCursorW(nullptr, IDC_WAIT);
  ::SetCursor(hCross);
  app.BeginWaitCursor();
  EXPECT_EQ(::GetCursor(), hWait);
  app.BeginWaitCursor();
  app.EndWaitCursor();
  EXPECT_EQ(::GetCursor(), hWait) << "an inner end leaves the outer wait showing";
  EXPECT_TRUE(app.IsWaitCursorShown());
  app.EndWaitCursor();
  EXPECT_EQ(::GetCursor(), hCross);
  EXPECT_FALSE(app.IsWaitCursorShown());
  app.EndWaitCursor();  // one end too many changes nothing
  EXPECT_EQ(::GetCursor(), hCross);
}

// Records the order of the lifecycle calls.
class RecordingApp : public Application {
 public:
  explicit RecordingApp(bool runLoop) : m_bRunLoop(runLoop) {}
  bool InitInstance() override {
    m_calls += L"init;";
    if (m_bRunLoop) ::PostQuitMessage(7);
    return m_bRunLoop;
  }
  int ExitInstance() override {
    m_calls += L"exit;";
    return Application::ExitInstance();
  }
  std::wstring m_calls;

 private:
  bool m_bRunLoop;
};

TEST(RunApplication, EndsAfterInitInstanceReturnsFalse) {
  RecordingApp app(false);
  EXPECT_EQ(RunApplication(::GetModuleHandleW(nullptr)), 0);
  EXPECT_EQ(app.m_calls, L"init;exit;");
}

TEST(RunApplication, MessageLoopRunsUntilQuitAndReturnsItsCode) {
  RecordingApp app(true);
  EXPECT_EQ(RunApplication(::GetModuleHandleW(nullptr)), 7);
  EXPECT_EQ(app.m_calls, L"init;exit;");
}

// A modeless dialog with two edit fields (IDs 1 and 2), built in memory.
std::vector<WORD> TwoEditDialogTemplate() {
  std::vector<WORD> t;
  auto dword = [&t](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT);
  dword(0);
  t.insert(t.end(), {2, 0, 0, 120, 60, 0, 0, 0});  // items, x, y, cx, cy, no menu, class, title
  t.push_back(8);                                  // font size and name
  for (wchar_t c : std::wstring(L"MS Shell Dlg")) t.push_back(c);
  t.push_back(0);
  for (const WORD id : {WORD{1}, WORD{2}}) {
    if (t.size() % 2) t.push_back(0);  // items are DWORD-aligned
    dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER);
    dword(0);
    t.insert(t.end(), {5, static_cast<WORD>(5 + 20 * (id - 1)), 100, 14, id, 0xFFFF, 0x0081, 0, 0});
  }
  return t;
}

// Presses Tab in the first field of a modeless dialog and ends the loop.
class ModelessApp : public Application {
 public:
  bool InitInstance() override {
    const auto dialogTemplate = TwoEditDialogTemplate();
    m_hDialog = ::CreateDialogIndirectW(m_hInstance, reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
                                        nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; });
    if (m_hDialog == nullptr) return false;
    ::SetActiveWindow(m_hDialog);
    ::SetFocus(::GetDlgItem(m_hDialog, 1));
    ::PostMessageW(::GetDlgItem(m_hDialog, 1), WM_KEYDOWN, VK_TAB, 0);
    ::PostQuitMessage(0);
    return true;
  }
  HWND m_hDialog = nullptr;
};

TEST(RunApplication, MessageLoopLetsModelessDialogsHandleTheirKeys) {
  ModelessApp app;
  EXPECT_EQ(RunApplication(::GetModuleHandleW(nullptr)), 0);
  ASSERT_NE(app.m_hDialog, nullptr);
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(app.m_hDialog, 2)) << "Tab moved to the next field";
  ::DestroyWindow(app.m_hDialog);
}

TEST(RunApplication, WithoutApplicationObjectFails) { EXPECT_EQ(RunApplication(::GetModuleHandleW(nullptr)), 1); }

}  // namespace
}  // namespace win
