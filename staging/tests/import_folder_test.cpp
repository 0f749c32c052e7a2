#include "staging/import_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "test_files.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// A scratch import folder with its TOOLS sub-folder and a few model files.
class StagingTest : public testing::Test {
 protected:
  StagingTest() : folder_(dir_.path() / "Imports") { fs::create_directories(folder_.ToolFolder()); }

  std::optional<std::string> Read(const fs::path& path) const {
    if (!fs::exists(path)) return std::nullopt;
    return test::ReadBytes(path);
  }
  fs::path Source(const std::string& name, const std::string& bytes) const {
    test::WriteBytes(dir_ / name, bytes);
    return dir_ / name;
  }

  test::TempDir dir_;
  ImportFolder folder_;
};

TEST(ImportFolder, NamesModelsAfterTheToolNumberWithItsSign) {
  const struct {
    std::int32_t tool;
    const char* toolName;
    const char* holderName;
  } cases[] = {{1, "T_1.stl", "H_1.stl"},
               {12, "T_12.stl", "H_12.stl"},
               {0, "T_0.stl", "H_0.stl"},
               {-3, "T_-3.stl", "H_-3.stl"},
               {-2147483647 - 1, "T_-2147483648.stl", "H_-2147483648.stl"}};
  const ImportFolder folder(fs::path("imports"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    EXPECT_EQ(folder.ToolModel(c.tool), fs::path("imports") / "TOOLS" / c.toolName);
    EXPECT_EQ(folder.HolderModel(c.tool), fs::path("imports") / "TOOLS" / c.holderName);
  }
}

#ifdef _WIN32
TEST(ImportFolder, HostNamesAreTheFixedLiterals) {
  const ImportFolder host = ImportFolder::Host();
  EXPECT_EQ(host.PathFile().native(), LR"(C:\Users\Public\Documents\VANTREL Data\Imports\vantrel.path)");
  EXPECT_EQ(host.PartModel().native(), LR"(C:\Users\Public\Documents\VANTREL Data\Imports\part.stl)");
  EXPECT_EQ(host.ToolModel(12).native(), LR"(C:\Users\Public\Documents\VANTREL Data\Imports\TOOLS\T_12.stl)");
  EXPECT_EQ(host.HolderModel(-3).native(), LR"(C:\Users\Public\Documents\VANTREL Data\Imports\TOOLS\H_-3.stl)");
}
#endif

TEST_F(StagingTest, PartModel) {
  const struct {
    const char* name;
    const char* earlier;  // part.stl before, or null
    const char* source;   // "" for an empty field, "missing" for a file that is not there
    std::optional<std::string> after;
    bool done;
  } cases[] = {
      {"empty field withdraws the earlier model", "old", "", std::nullopt, true},
      {"empty field with nothing staged", nullptr, "", std::nullopt, true},
      {"new model replaces the earlier one", "old", "new", "new", true},
      {"new model without an earlier one", nullptr, "new", "new", true},
      {"missing source withdraws and reports", "old", "missing", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder_.PartModel());
    if (c.earlier) test::WriteBytes(folder_.PartModel(), c.earlier);
    const std::string field = c.source;
    const fs::path source = field.empty() ? fs::path() : field == "missing" ? dir_ / "missing.stl" : Source("part.src", field);

    const StagedModel staged = StagePartModel(folder_, source);
    EXPECT_EQ(Read(folder_.PartModel()), c.after);
    EXPECT_EQ(staged.done, c.done);
    EXPECT_EQ(staged.target, folder_.PartModel());
    EXPECT_EQ(staged.source, source);
  }
}

TEST_F(StagingTest, ToolModelsWithdrawOnlyTheConvertedToolsNames) {
  test::WriteBytes(folder_.ToolModel(4), "old tool 4");
  test::WriteBytes(folder_.HolderModel(4), "old holder 4");
  test::WriteBytes(folder_.ToolModel(5), "tool 5");
  test::WriteBytes(folder_.PartModel(), "part");

  const auto staged = StageToolModels(folder_, 4, {}, {});
  EXPECT_FALSE(fs::exists(folder_.ToolModel(4)));
  EXPECT_FALSE(fs::exists(folder_.HolderModel(4)));
  EXPECT_EQ(Read(folder_.ToolModel(5)), "tool 5");
  EXPECT_EQ(Read(folder_.PartModel()), "part");
  EXPECT_TRUE(staged[0].done);
  EXPECT_TRUE(staged[1].done);
}

TEST_F(StagingTest, ToolModelsCopyWhatIsNamed) {
  test::WriteBytes(folder_.HolderModel(-3), "old holder");
  const auto staged = StageToolModels(folder_, -3, Source("tool.src", "tool"), {});
  EXPECT_EQ(Read(folder_.ToolModel(-3)), "tool");
  EXPECT_EQ(Read(folder_.HolderModel(-3)), std::nullopt);
  EXPECT_EQ(staged[0].target, folder_.ToolModel(-3));
  EXPECT_EQ(staged[1].target, folder_.HolderModel(-3));

  StageToolModels(folder_, -3, {}, Source("holder.src", "holder"));
  EXPECT_EQ(Read(folder_.ToolModel(-3)), std::nullopt);
  EXPECT_EQ(Read(folder_.HolderModel(-3)), "holder");
}

TEST_F(StagingTest, MissingFoldersAreNotCreated) {
  fs::remove_all(folder_.ToolFolder());
  const auto tools = StageToolModels(folder_, 1, Source("tool.src", "tool"), Source("holder.src", "holder"));
  EXPECT_FALSE(tools[0].done);
  EXPECT_FALSE(tools[1].done);
  EXPECT_FALSE(fs::exists(folder_.ToolFolder()));

  const ImportFolder missing(dir_ / "NoImports");
  const StagedModel part = StagePartModel(missing, Source("part.src", "part"));
  EXPECT_FALSE(part.done);
  EXPECT_FALSE(fs::exists(missing.Folder()));
}

TEST_F(StagingTest, WithdrawingThePathFileLeavesTheModels) {
  test::WriteBytes(folder_.PathFile(), "path");
  test::WriteBytes(folder_.PartModel(), "part");
  test::WriteBytes(folder_.ToolModel(1), "tool");

  EXPECT_TRUE(WithdrawPathFile(folder_));
  EXPECT_FALSE(fs::exists(folder_.PathFile()));
  EXPECT_EQ(Read(folder_.PartModel()), "part");
  EXPECT_EQ(Read(folder_.ToolModel(1)), "tool");
  EXPECT_TRUE(WithdrawPathFile(folder_)) << "nothing there is not a failure";
}

}  // namespace
}  // namespace kelvo
