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
    TargetState state;
  } cases[] = {
      {"empty field withdraws the earlier model", "old", "", std::nullopt, true, TargetState::kWithdrawn},
      {"empty field with nothing staged", nullptr, "", std::nullopt, true, TargetState::kAbsent},
      {"new model replaces the earlier one", "old", "new", "new", true, TargetState::kStaged},
      {"new model without an earlier one", nullptr, "new", "new", true, TargetState::kStaged},
      {"missing source withdraws and reports", "old", "missing", std::nullopt, false, TargetState::kWithdrawn},
      {"missing source with nothing staged", nullptr, "missing", std::nullopt, false, TargetState::kAbsent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder_.PartModel());
    if (c.earlier) test::WriteBytes(folder_.PartModel(), c.earlier);
    const std::string field = c.source;
    const fs::path source = field.empty() ? fs::path() : field == "missing" ? dir_ / "missing.stl" : Source("part.src", field);

    const StagedModel staged = StageModels(folder_, 1, {source, {}, {}})[0];
    EXPECT_EQ(Read(folder_.PartModel()), c.after);
    EXPECT_EQ(staged.done, c.done);
    EXPECT_EQ(staged.state, c.state);
    EXPECT_EQ(staged.target, folder_.PartModel());
    EXPECT_EQ(staged.source, source);
  }
}

TEST_F(StagingTest, ToolModelsWithdrawOnlyTheConvertedToolsNames) {
  test::WriteBytes(folder_.ToolModel(4), "old tool 4");
  test::WriteBytes(folder_.HolderModel(4), "old holder 4");
  test::WriteBytes(folder_.ToolModel(5), "tool 5");
  test::WriteBytes(dir_ / "part.src", "part");

  const auto staged = StageModels(folder_, 4, {dir_ / "part.src", {}, {}});
  EXPECT_FALSE(fs::exists(folder_.ToolModel(4)));
  EXPECT_FALSE(fs::exists(folder_.HolderModel(4)));
  EXPECT_EQ(Read(folder_.ToolModel(5)), "tool 5");
  EXPECT_EQ(Read(folder_.PartModel()), "part");
  EXPECT_EQ(staged[1].target, folder_.ToolModel(4));
  EXPECT_EQ(staged[2].target, folder_.HolderModel(4));
  EXPECT_TRUE(staged[1].done && staged[2].done);
  EXPECT_EQ(staged[1].state, TargetState::kWithdrawn);
}

TEST_F(StagingTest, ToolModelsCopyWhatIsNamed) {
  test::WriteBytes(folder_.HolderModel(-3), "old holder");
  StageModels(folder_, -3, {{}, Source("tool.src", "tool"), {}});
  EXPECT_EQ(Read(folder_.ToolModel(-3)), "tool");
  EXPECT_EQ(Read(folder_.HolderModel(-3)), std::nullopt);

  StageModels(folder_, -3, {{}, {}, Source("holder.src", "holder")});
  EXPECT_EQ(Read(folder_.ToolModel(-3)), std::nullopt);
  EXPECT_EQ(Read(folder_.HolderModel(-3)), "holder");
}

// A model may come from the import folder itself, from a name this very run
// replaces or withdraws: every source is read before any target changes.
TEST_F(StagingTest, SourcesAreReadBeforeAnyTargetChanges) {
  enum Name { kNone, kPart, kTool, kHolder, kOther };
  const auto pathOf = [this](Name name) {
    switch (name) {
      case kPart: return folder_.PartModel();
      case kTool: return folder_.ToolModel(2);
      case kHolder: return folder_.HolderModel(2);
      case kOther: return dir_ / "other.stl";
      case kNone: break;
    }
    return fs::path();
  };
  const struct {
    const char* name;
    Name part, tool, holder;                     // the source of each model
    std::optional<std::string> afterPart, afterTool, afterHolder;  // bytes after the run
  } cases[] = {
      {"holder from the earlier part.stl", kNone, kNone, kPart, std::nullopt, std::nullopt, "earlier part"},
      {"tool from the earlier holder", kNone, kHolder, kNone, std::nullopt, "earlier holder", std::nullopt},
      {"holder from the earlier tool", kNone, kNone, kTool, std::nullopt, std::nullopt, "earlier tool"},
      {"part from the earlier holder", kHolder, kNone, kNone, "earlier holder", std::nullopt, std::nullopt},
      {"part and holder swap", kHolder, kNone, kPart, "earlier holder", std::nullopt, "earlier part"},
      {"all three rotate", kTool, kHolder, kPart, "earlier tool", "earlier holder", "earlier part"},
      {"one source for two models", kOther, kNone, kOther, "other", std::nullopt, "other"},
      {"part from part.stl, tool too", kPart, kPart, kNone, "earlier part", "earlier part", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteBytes(folder_.PartModel(), "earlier part");
    test::WriteBytes(folder_.ToolModel(2), "earlier tool");
    test::WriteBytes(folder_.HolderModel(2), "earlier holder");
    test::WriteBytes(dir_ / "other.stl", "other");

    const auto staged = StageModels(folder_, 2, {pathOf(c.part), pathOf(c.tool), pathOf(c.holder)});
    EXPECT_EQ(Read(folder_.PartModel()), c.afterPart);
    EXPECT_EQ(Read(folder_.ToolModel(2)), c.afterTool);
    EXPECT_EQ(Read(folder_.HolderModel(2)), c.afterHolder);
    EXPECT_EQ(Read(dir_ / "other.stl"), "other");
    const bool partIsItself = c.part == kPart;
    EXPECT_EQ(staged[0].done, !partIsItself) << Worded(staged[0].failure);
    EXPECT_TRUE(staged[1].done) << Worded(staged[1].failure);
    EXPECT_TRUE(staged[2].done) << Worded(staged[2].failure);
    for (const fs::path& leftover : fs::directory_iterator(folder_.ToolFolder())) {
      EXPECT_EQ(leftover.extension(), ".stl") << "a temporary file stayed: " << leftover;
    }
  }
}

// The models must not be the run's own outputs: one file, whatever its name.
TEST_F(StagingTest, SourceThatIsTheRunsOwnOutputIsAClash) {
  test::WriteBytes(folder_.PathFile(), "path");
  test::WriteBytes(dir_ / "pv.svg", "svg");
  test::WriteBytes(dir_ / "part.stl", "part");
  fs::create_hard_link(folder_.PathFile(), dir_ / "link.stl");  // one file, another name
  const fs::path preview = dir_ / "pv.svg", notYet = dir_ / "new.path";
  const struct {
    const char* name;
    ModelSources sources;
    fs::path pathFile;
    std::optional<SourceClash> clash;
  } cases[] = {
      {"distinct files", {dir_ / "part.stl", {}, {}}, folder_.PathFile(), std::nullopt},
      {"part is the path file", {folder_.PathFile(), {}, {}}, folder_.PathFile(),
       SourceClash{folder_.PathFile(), RunOutput::kPathFile}},
      {"holder is the path file by another link", {dir_ / "part.stl", {}, dir_ / "link.stl"}, folder_.PathFile(),
       SourceClash{dir_ / "link.stl", RunOutput::kPathFile}},
      {"tool is the path file by another name", {{}, folder_.Folder() / "." / "vantrel.path", {}}, folder_.PathFile(),
       SourceClash{folder_.Folder() / "." / "vantrel.path", RunOutput::kPathFile}},
      {"part is the path file not written yet", {notYet, {}, {}}, notYet, SourceClash{notYet, RunOutput::kPathFile}},
      {"tool is the preview", {{}, preview, {}}, folder_.PathFile(), SourceClash{preview, RunOutput::kPreview}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto clash = FindSourceClash(c.sources, c.pathFile, preview, nullptr);
    ASSERT_EQ(clash.has_value(), c.clash.has_value());
    if (!clash) continue;
    EXPECT_EQ(clash->source, c.clash->source);
    EXPECT_EQ(clash->output, c.clash->output);
  }
}

TEST_F(StagingTest, MissingFoldersAreNotCreated) {
  fs::remove_all(folder_.ToolFolder());
  const auto tools = StageModels(folder_, 1, {{}, Source("tool.src", "tool"), Source("holder.src", "holder")});
  EXPECT_FALSE(tools[1].done);
  EXPECT_FALSE(tools[2].done);
  EXPECT_EQ(tools[1].state, TargetState::kAbsent);
  EXPECT_FALSE(fs::exists(folder_.ToolFolder()));

  const ImportFolder missing(dir_ / "NoImports");
  const StagedModel part = StageModels(missing, 1, {Source("part.src", "part"), {}, {}})[0];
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
