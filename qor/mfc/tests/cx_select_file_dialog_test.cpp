// The file-selection dialog under Wine: the system's open dialog, looked at
// and answered with keys from a user thread, over a folder of test files.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "qor/mfc/cx_select_file_dialog.h"
#include "qor/util/ui_language.h"
#include "qor/win/application.h"
#include "tests/support/win/ui_driver.h"

namespace qor::mfc {
namespace {

using win::testing::PressKeys;
using win::testing::RunModalWithUser;
using win::testing::TypeText;
using win::testing::WaitFor;

constexpr int kFileTypeCombo = 0x470;  // the file dialog's "files of type" box

// A folder of its own with a few files, removed afterwards.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"kelvo-file-dialog-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(m_folder.c_str(), nullptr);
    for (const wchar_t* name : {L"a.apt", L"b.apt", L"c.txt"}) {
      const std::wstring path = m_folder + L"\\" + name;
      ::CloseHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    ::GetCurrentDirectoryW(MAX_PATH, temp);
    m_startDirectory = temp;
  }
  void TearDown() override {
    ::SetCurrentDirectoryW(m_startDirectory.c_str());  // the folder can't go while current
    for (const wchar_t* name : {L"a.apt", L"b.apt", L"c.txt"}) ::DeleteFileW((m_folder + L"\\" + name).c_str());
    ::RemoveDirectoryW(m_folder.c_str());
  }
  std::wstring File(const wchar_t* name) const { return m_folder + L"\\" + name; }

  std::wstring m_folder;
  std::wstring m_startDirectory;
};

std::vector<std::wstring> FileTypes(HWND fileDialog) {
  HWND combo = ::GetDlgItem(fileDialog, kFileTypeCombo);
  std::vector<std::wstring> types;
  const auto count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    types.emplace_back(text);
  }
  return types;
}

std::wstring CurrentDirectory() {
  wchar_t buffer[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, buffer);
  return buffer;
}

// Whether this run's Wine was started with a Japanese locale.
bool StartedJapanese() {
  wchar_t lang[64] = {};
  ::GetEnvironmentVariableW(L"LANG", lang, 64);
  return std::wstring(lang).rfind(L"ja", 0) == 0;
}

TEST_F(FileDialogTest, CancelLeavesTheResultsAndShowsAllFilesInTheUsersLanguage) {
  win::Application app;
  win::Window main;
  ASSERT_TRUE(main.CreateEx(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 100},
                            nullptr, 0));
  app.SetMainWindow(&main);
  CxSelectFileDialog dialog(true);
  EXPECT_EQ(dialog.GetOFN().Flags, 0x881806u);
  dialog.m_strInitialDir = m_folder;
  dialog.m_strPathName = L"as before";
  std::vector<std::wstring> types;
  HWND owner = nullptr;
  const INT_PTR result = RunModalWithUser([&] { return dialog.DoModal(); },
                                          [&](HWND d, DWORD) {
                                            types = FileTypes(d);
                                            owner = ::GetWindow(d, GW_OWNER);
                                            PressKeys({VK_ESCAPE});
                                          });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dialog.m_strPathName, L"as before");
  EXPECT_TRUE(dialog.m_pathNames.empty());
  EXPECT_EQ(dialog.m_pOwner, &main);
  EXPECT_EQ(owner, main.GetSafeHwnd());
  EXPECT_EQ(::GetForegroundWindow(), main.GetSafeHwnd());
  EXPECT_EQ(CurrentDirectory(), m_folder);
  EXPECT_EQ(util::IsJapaneseUILanguage(), StartedJapanese());
  EXPECT_EQ(types, std::vector<std::wstring>{StartedJapanese() ? L"すべてのファイル (*.*)" : L"All Files (*.*)"});
  app.SetMainWindow(nullptr);
}

TEST_F(FileDialogTest, ConfirmedNameBecomesTheFullPath) {
  CxSelectFileDialog dialog(true);
  dialog.m_strFilter = L"APT Files (*.apt;*.aptsource)|*.apt;*.aptsource||";
  dialog.m_strInitialDir = m_folder;
  std::vector<std::wstring> types;
  const INT_PTR result = RunModalWithUser([&] { return dialog.DoModal(); },
                                          [&](HWND d, DWORD) {
                                            types = FileTypes(d);
                                            TypeText(L"a.apt");
                                            PressKeys({VK_RETURN});
                                          });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_strPathName, File(L"a.apt"));
  EXPECT_EQ(types, std::vector<std::wstring>{L"APT Files (*.apt;*.aptsource)"});
}

TEST_F(FileDialogTest, MultipleSelectionGivesEveryPath) {
  CxSelectFileDialog dialog(true);
  dialog.m_strInitialDir = m_folder;
  dialog.m_pMultiSelectBuffer = std::make_unique<wchar_t[]>(CxSelectFileDialog::MULTISELECT_BUFFER_CHARS);
  const INT_PTR result = RunModalWithUser([&] { return dialog.DoModal(); },
                                          [&](HWND, DWORD) {
                                            TypeText(L"\"a.apt\" \"c.txt\"");
                                            PressKeys({VK_RETURN});
                                          });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.GetOFN().Flags & (0x881806u | OFN_ALLOWMULTISELECT), 0x881806u | OFN_ALLOWMULTISELECT);
  std::vector<std::wstring> paths;
  for (const filesystem::Path& path : dialog.m_pathNames) paths.push_back(path.Text());
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::wstring>{File(L"a.apt"), File(L"c.txt")}));
  EXPECT_TRUE(dialog.m_strPathName.empty());
}

}  // namespace
}  // namespace qor::mfc
