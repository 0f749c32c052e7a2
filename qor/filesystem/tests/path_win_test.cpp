#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qor/filesystem/path.h"
#include "qor/os/unique_handle.h"

namespace qor::filesystem {
namespace {

constexpr wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

bool EqualNoCase(const std::wstring& a, const std::wstring& b) { return ::lstrcmpiW(a.c_str(), b.c_str()) == 0; }

TEST(PathWin, ModuleFileNamesTheModule) {
  const Path exe = Path::ModuleFile(nullptr);
  EXPECT_TRUE(EqualNoCase(exe.FileName(), L"qor_filesystem_tests.exe")) << exe.Text().c_str();
  EXPECT_EQ(Path::ModuleFile(::GetModuleHandleW(nullptr)), exe);
  EXPECT_TRUE(EqualNoCase(Path::ModuleFile(::GetModuleHandleW(L"kernel32.dll")).FileName(), L"kernel32.dll"));
}

TEST(PathWin, ModuleFileOfAnUnloadedModuleIsEmpty) {
  // An address inside this executable's image is no module handle of its own.
  static const char marker = 0;
  EXPECT_TRUE(Path::ModuleFile(const_cast<char*>(&marker)).Empty());
}

TEST(PathWin, CurrentDirectoryFollowsTheProcess) {
  wchar_t windows[MAX_PATH];
  ASSERT_NE(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  wchar_t before[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(::SetCurrentDirectoryW(windows));
  EXPECT_TRUE(EqualNoCase(Path::CurrentDirectory().Text(), windows)) << Path::CurrentDirectory().Text().c_str();
  ::SetCurrentDirectoryW(before);
}

// Writes test values beside the real ones and removes them again.
class ShellFolderValues : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kShellFolders, 0, KEY_READ | KEY_WRITE, m_key.put()),
              ERROR_SUCCESS);
    m_prefix = L"Qor Test " + std::to_wstring(::GetCurrentProcessId()) + L" ";
  }
  void TearDown() override {
    for (const auto& name : m_written) ::RegDeleteValueW(m_key.get(), name.c_str());
  }
  std::wstring Write(const std::wstring& name, DWORD type, const void* data, DWORD size) {
    const std::wstring full = m_prefix + name;
    EXPECT_EQ(::RegSetValueExW(m_key.get(), full.c_str(), 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    m_written.push_back(full);
    return full;
  }
  std::wstring WriteText(const std::wstring& name, DWORD type, const std::wstring& text) {
    return Write(name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }

  qor::os::UniqueHkey m_key;
  std::wstring m_prefix;
  std::vector<std::wstring> m_written;
};

TEST_F(ShellFolderValues, ReadsTheStoredText) {
  struct Case {
    const wchar_t* name;
    DWORD type;
    std::wstring stored;
    std::wstring expected;
  };
  const std::wstring longest(269, L'x');
  const Case cases[] = {
      {L"Plain", REG_SZ, L"D:\\Shared\\Docs", L"D:\\Shared\\Docs"},
      {L"TrailingSeparatorKept", REG_SZ, L"D:\\Shared\\", L"D:\\Shared\\"},
      {L"TypeIgnored", REG_EXPAND_SZ, L"%PUBLIC%\\Documents", L"%PUBLIC%\\Documents"},
      {L"LongestThatFits", REG_SZ, longest, longest},
      {L"TooLong", REG_SZ, std::wstring(270, L'x'), L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(c.name)));
    EXPECT_EQ(Path::ShellFolder(WriteText(c.name, c.type, c.stored)).Text(), c.expected);
  }
}

TEST_F(ShellFolderValues, TextWithoutTerminatorEndsWithItsData) {
  const wchar_t text[] = {L'E', L':', L'\\', L'D'};
  EXPECT_EQ(Path::ShellFolder(Write(L"Unterminated", REG_SZ, text, sizeof text)).Text(), L"E:\\D");
}

TEST_F(ShellFolderValues, MissingValueIsEmpty) {
  EXPECT_TRUE(Path::ShellFolder(m_prefix + L"Never Written").Empty());
}

TEST(PathWin, CommonDocumentsIsTheMachineWideFolder) {
  const Path documents = Path::CommonDocuments();
  ASSERT_FALSE(documents.Empty());
  EXPECT_NE(documents.Text().back(), L'\\');
  EXPECT_EQ(Path(Path::ShellFolder(L"Common Documents")).RemoveTrailingSeparators(), documents);
  const DWORD attributes = ::GetFileAttributesW(documents.Text().c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << documents.Text().c_str();
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
}  // namespace qor::filesystem
