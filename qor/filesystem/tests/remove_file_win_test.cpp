#include <windows.h>

#include <gtest/gtest.h>

#include "qor/filesystem/path.h"
#include "qor/os/unique_handle.h"
#include "test_files.h"

namespace qor::filesystem {
namespace {

namespace fs = std::filesystem;

qor::os::UniqueHandleKernel OpenShared(const fs::path& file, DWORD share) {
  return qor::os::UniqueHandleKernel(
      ::CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(RemoveFile, FileHeldOpenWithoutDeleteSharingIsAFailure) {
  const kelvo::test::TempDir folder;
  const fs::path file = folder.AddFile("vantrel.path");
  {
    const auto held = OpenShared(file, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(RemoveFile(file.wstring()));
    EXPECT_TRUE(fs::exists(file));
  }
  EXPECT_FALSE(RemoveFile(file.wstring())) << "free again once the other handle is closed";
  EXPECT_FALSE(fs::exists(file));
}

TEST(RemoveFile, ReadOnlyFileIsAFailure) {
  const kelvo::test::TempDir folder;
  const fs::path file = folder.AddFile("part.stl");
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(RemoveFile(file.wstring()));
  EXPECT_TRUE(fs::exists(file));
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(RemoveFile, UnreachablePlacesCountAsNothingThere) {
  struct Case {
    const char* name;
    std::wstring path;
  };
  const Case cases[] = {
      {"MissingDrive", L"Q:\\Imports\\part.stl"},
      {"MissingHost", L"\\\\no-such-host\\share\\part.stl"},
      {"MalformedName", L"C:\\a<b>|c.stl"},
      {"UnderAFile", L"C:\\windows\\win.ini\\part.stl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(RemoveFile(c.path));
  }
}

}  // namespace
}  // namespace qor::filesystem
