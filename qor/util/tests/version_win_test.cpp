#include <windows.h>

#include <gtest/gtest.h>

#include "qor/util/version.h"

namespace qor::util {
namespace {

TEST(ReadVersion, FilesWithoutVersionInformationReadAsEmpty) {
  wchar_t windows[MAX_PATH];
  ASSERT_NE(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  struct Case {
    const char* name;
    filesystem::Path file;
  };
  const Case cases[] = {
      {"Missing", filesystem::Path(L"C:\\no\\such\\program.exe")},
      {"TextFile", filesystem::Path(windows).Join(L"win.ini")},
      {"ProgramWithoutResource", filesystem::Path::ModuleFile(nullptr)},
      {"Empty", filesystem::Path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ReadVersionStrings(c.file).empty());
    EXPECT_EQ(ReadFileVersion(c.file), Version{});
  }
}

}  // namespace
}  // namespace qor::util
