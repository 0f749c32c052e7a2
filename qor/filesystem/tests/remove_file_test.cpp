#include <gtest/gtest.h>

#include <filesystem>

#include "qor/filesystem/path.h"
#include "test_files.h"

namespace qor::filesystem {
namespace {

namespace fs = std::filesystem;

TEST(RemoveFile, RemovesAFileOrAnEmptyFolder) {
  const kelvo::test::TempDir folder;
  const fs::path file = folder.AddFile("model.stl");
  const fs::path empty = folder.path() / "empty";
  fs::create_directory(empty);
  for (const fs::path& path : {file, empty}) {
    SCOPED_TRACE(path.filename().string());
    EXPECT_FALSE(RemoveFile(path.wstring()));
    EXPECT_FALSE(fs::exists(path));
  }
}

TEST(RemoveFile, NothingThereIsNoFailure) {
  const kelvo::test::TempDir folder;
  struct Case {
    const char* name;
    fs::path path;
  };
  const Case cases[] = {
      {"MissingFile", folder.path() / "missing.stl"},
      {"MissingFolderOnTheWay", folder.path() / "no" / "such" / "file.stl"},
      {"Empty", fs::path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(RemoveFile(c.path.wstring()));
  }
}

TEST(RemoveFile, NonEmptyFolderIsAFailureAndKeepsItsContents) {
  const kelvo::test::TempDir folder;
  const fs::path file = folder.AddFile("TOOLS/T_1.stl");
  EXPECT_TRUE(RemoveFile((folder.path() / "TOOLS").wstring()));
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace qor::filesystem
