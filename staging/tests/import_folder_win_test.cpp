// Staging while another program holds a staged file open, as the host does
// while it reads its imports.
#include <windows.h>

#include <gtest/gtest.h>

#include "qor/os/unique_handle.h"
#include "staging/import_folder.h"
#include "test_files.h"

namespace kelvo {
namespace {

qor::os::UniqueHandleKernel HoldOpen(const std::filesystem::path& path) {
  return qor::os::UniqueHandleKernel(
      CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(StagingHeldFiles, AreReportedAndKeptAsTheyWere) {
  test::TempDir dir;
  const ImportFolder folder(dir.path());
  std::filesystem::create_directory(folder.ToolFolder());
  test::WriteBytes(folder.PartModel(), "held part");
  test::WriteBytes(folder.ToolModel(2), "held tool");
  test::WriteBytes(folder.PathFile(), "held path");
  test::WriteBytes(dir / "new.stl", "new");
  {
    const auto part = HoldOpen(folder.PartModel());
    const auto tool = HoldOpen(folder.ToolModel(2));
    const auto path = HoldOpen(folder.PathFile());
    ASSERT_TRUE(part && tool && path);

    const auto withdrawn = StageModels(folder, 2, {});
    EXPECT_FALSE(withdrawn[0].done);
    EXPECT_EQ(withdrawn[0].state, TargetState::kAsItWas);
    EXPECT_FALSE(withdrawn[1].done);
    EXPECT_TRUE(withdrawn[2].done);
    const StagedModel copied = StageModels(folder, 2, {dir / "new.stl", {}, {}})[0];
    EXPECT_FALSE(copied.done);
    EXPECT_EQ(copied.state, TargetState::kAsItWas);
    EXPECT_FALSE(WithdrawPathFile(folder));
  }
  EXPECT_EQ(test::ReadBytes(folder.PartModel()), "held part");
  EXPECT_EQ(test::ReadBytes(folder.ToolModel(2)), "held tool");
  EXPECT_EQ(test::ReadBytes(folder.PathFile()), "held path");
}

}  // namespace
}  // namespace kelvo
