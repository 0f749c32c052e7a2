#include "cli/convert_cli.h"
#include "cli_run.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "conversion/messages.h"
#include "test_files.h"

namespace kelvo::cli {
namespace {

TEST(ConvertCli, ConvertsAndSummarises) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "LOADTL/4\nSPINDL/9000,RPM\nRAPID\nGOTO/1,2,3\nGOTO/4,5,6\n");
  const Outcome r = RunCli({U8(dir / "in.apt"), "-o", U8(dir / "out.path")});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("2 points (1 rapid), tool 4, spindle 9000"), std::string::npos) << r.err;
  EXPECT_TRUE(test::ReadBytes(dir / "out.path").starts_with("!StartHeader!\r\nop_id:1\r\nToolNumber:4\r\n"));
}

TEST(ConvertCli, QuietPrintsNothing) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\n");
  const Outcome r = RunCli({"--quiet", U8(dir / "in.apt"), "--output=" + U8(dir / "out.path")});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
}

// In Japanese, the dialog's own texts, word for word.
TEST(ConvertCli, FailureMessagesInDialogOrder) {
  const struct {
    Language language;
    std::string cannotOpen, failed;
  } cases[] = {
      {Language::kJapanese, kMsgCannotOpenFile, kMsgPathGenerationFailed},
      {Language::kEnglish, "The specified file cannot be opened.", "A problem occurred while generating the path."},
  };
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failed);
    const Outcome missingInput = RunCliIn(c.language, {U8(dir / "missing.apt"), "-o", U8(dir / "out.path")});
    EXPECT_EQ(missingInput.code, 1);
    EXPECT_EQ(missingInput.err, "kelvo-convert: " + c.cannotOpen + "\nkelvo-convert: " + c.failed + "\n");

    const Outcome missingFolder = RunCliIn(c.language, {U8(dir / "in.apt"), "-o", U8(dir / "no" / "out.path")});
    EXPECT_EQ(missingFolder.code, 1);
    EXPECT_EQ(missingFolder.err, "kelvo-convert: " + c.failed + "\n");
  }
}

TEST(ConvertCli, SpeaksJapaneseToJapaneseUsers) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "LOADTL/4\nSPINDL/9000,RPM\nRAPID\nGOTO/1,2,3\nGOTO/4,5,6\n");
  const Outcome converted = RunCliIn(Language::kJapanese, {U8(dir / "in.apt"), "-o", U8(dir / "out.path")});
  EXPECT_EQ(converted.code, 0);
  EXPECT_NE(converted.err.find(": 2 点 (早送り 1 点)、工具 4、主軸 9000、"), std::string::npos) << converted.err;

  const Outcome usage = RunCliIn(Language::kJapanese, {"in.apt", "--part", "p.stl"});
  EXPECT_EQ(usage.code, 2);
  EXPECT_EQ(usage.err, "kelvo-convert: オプション --part には --stage が必要です\n"
                       "使い方は 'kelvo-convert --help' で表示します。\n");

  const Outcome help = RunCliIn(Language::kJapanese, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.starts_with("使い方: kelvo-convert INPUT.apt")) << help.out;
  EXPECT_NE(help.out.find("\n  -q, --quiet        成功したときは何も表示しません\n"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("\n終了ステータス: 0 "), std::string::npos) << help.out;
}

TEST(ConvertCli, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {{},
                                                       {"-o"},
                                                       {"in.apt", "-o"},
                                                       {"--bogus", "in.apt"},
                                                       {"a.apt", "b.apt"},
                                                       {"in.apt", "--part", "p.stl"},
                                                       {"in.apt", "--import-folder", "imports"},
                                                       {"in.apt", "--stage", "--holder"},
                                                       {"in.apt", "--stage", "-o", "out.path"}};
  for (const auto& args : cases) {
    const Outcome r = RunCli(args);
    EXPECT_EQ(r.code, 2) << testing::PrintToString(args);
    EXPECT_NE(r.err.find("--help"), std::string::npos);
  }
}

// An import folder with its TOOLS folder and models left by an earlier run.
class StageCli : public testing::Test {
 protected:
  StageCli() {
    std::filesystem::create_directories(imports_ / "TOOLS");
    test::WriteBytes(imports_ / "part.stl", "earlier part");
    test::WriteBytes(imports_ / "TOOLS" / "T_4.stl", "earlier tool 4");
    test::WriteBytes(imports_ / "TOOLS" / "H_4.stl", "earlier holder 4");
    test::WriteBytes(imports_ / "TOOLS" / "T_5.stl", "tool 5");
    test::WriteBytes(dir_ / "tool4.apt", "LOADTL/4\nGOTO/1,2,3\n");
    test::WriteBytes(dir_ / "part.stl", "new part");
  }
  bool Exists(const char* name) const { return std::filesystem::exists(imports_ / name); }
  std::string Read(const char* name) const { return test::ReadBytes(imports_ / name); }

  test::TempDir dir_;
  std::filesystem::path imports_ = dir_ / "Imports";
};

TEST_F(StageCli, ConvertsIntoTheImportFolderAndStagesThePart) {
  const Outcome r = RunCli({U8(dir_ / "tool4.apt"), "--stage", "--part", U8(dir_ / "part.stl"), "--import-folder",
                            U8(imports_)});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Read("vantrel.path").starts_with("!StartHeader!\r\nop_id:1\r\nToolNumber:4\r\n"));
  EXPECT_EQ(Read("part.stl"), "new part");
  EXPECT_FALSE(Exists("TOOLS/T_4.stl"));
  EXPECT_FALSE(Exists("TOOLS/H_4.stl"));
  EXPECT_EQ(Read("TOOLS/T_5.stl"), "tool 5");
  EXPECT_NE(r.err.find(U8(imports_ / "part.stl") + ": copied from " + U8(dir_ / "part.stl")), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(U8(imports_ / "TOOLS" / "H_4.stl") + ": withdrawn"), std::string::npos) << r.err;
}

TEST_F(StageCli, StagesToolAndHolderUnderTheConvertedToolNumber) {
  test::WriteBytes(dir_ / "no-loadtl.apt", "GOTO/1,2,3\n");
  test::WriteBytes(dir_ / "t.stl", "tool");
  test::WriteBytes(dir_ / "h.stl", "holder");
  const Outcome r = RunCli({U8(dir_ / "no-loadtl.apt"), "--stage", "--tool", U8(dir_ / "t.stl"), "--holder",
                            U8(dir_ / "h.stl"), "--import-folder", U8(imports_), "--quiet"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Read("TOOLS/T_1.stl"), "tool");
  EXPECT_EQ(Read("TOOLS/H_1.stl"), "holder");
  EXPECT_FALSE(Exists("part.stl")) << "an empty part field withdraws part.stl";
  EXPECT_EQ(Read("TOOLS/T_4.stl"), "earlier tool 4");
}

TEST_F(StageCli, ReportsModelsThatCouldNotBeStagedEvenWhenQuiet) {
  std::filesystem::remove_all(imports_ / "TOOLS");
  test::WriteBytes(dir_ / "t.stl", "tool");
  const Outcome r = RunCli({U8(dir_ / "tool4.apt"), "--stage", "--part", U8(dir_ / "missing.stl"), "--tool",
                            U8(dir_ / "t.stl"), "--import-folder", U8(imports_), "-q"});
  EXPECT_EQ(r.code, 3);
  EXPECT_TRUE(Exists("vantrel.path"));
  EXPECT_FALSE(Exists("part.stl"));
  EXPECT_FALSE(Exists("TOOLS")) << "the TOOLS folder is never created";
  EXPECT_EQ(r.err, "kelvo-convert: " + U8(imports_ / "part.stl") + ": cannot copy " + U8(dir_ / "missing.stl") +
                       " there\nkelvo-convert: " + U8(imports_ / "TOOLS" / "T_4.stl") + ": cannot copy " +
                       U8(dir_ / "t.stl") + " there\n");
}

TEST_F(StageCli, FailedConversionStagesNothing) {
  const Outcome r = RunCli({U8(dir_ / "missing.apt"), "--stage", "--part", U8(dir_ / "part.stl"),
                            "--import-folder", U8(imports_)});
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(Exists("vantrel.path"));
  EXPECT_EQ(Read("part.stl"), "earlier part");
  EXPECT_EQ(Read("TOOLS/T_4.stl"), "earlier tool 4");
}

TEST(ConvertCli, HelpAndVersion) {
  const Outcome help = RunCli({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: kelvo-convert INPUT.apt")) << help.out;
  // Descriptions in a column; their further lines line up under the first.
  EXPECT_NE(help.out.find("\n  --import-folder DIR  the import folder for --stage (default: the one above);\n"
                          "                     it and its TOOLS folder are never created\n"
                          "  -j, --threads N    threads to convert with (default: one per core)\n"
                          "  --report[=text|json]  after converting"),
            std::string::npos)
      << help.out;
  const Outcome version = RunCli({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "kelvo-convert 2.3.6.501\n");
}

}  // namespace
}  // namespace kelvo::cli
