#include "extended/save_text.h"

#include <gtest/gtest.h>

#include "test_files.h"

namespace kelvo::extended {
namespace {

TEST(SaveText, WritesAndReplacesWholeFiles) {
  test::TempDir dir;
  ASSERT_TRUE(SaveText(dir / "a.svg", "first, longer text"));
  ASSERT_TRUE(SaveText(dir / "a.svg", "second"));
  EXPECT_EQ(test::ReadBytes(dir / "a.svg"), "second");
  EXPECT_EQ(test::FileNames(dir.path()), std::vector<std::string>{"a.svg"});
}

TEST(SaveText, FailsWithoutItsFolderAndLeavesNothing) {
  test::TempDir dir;
  EXPECT_FALSE(SaveText(dir / "missing" / "a.svg", "text"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace kelvo::extended
