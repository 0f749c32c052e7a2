#include "cli/convert_cli.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "conversion/messages.h"
#include "test_files.h"

namespace kelvo::cli {
namespace {

struct Outcome {
  int code;
  std::string out, err;
};

std::string Drain(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

Outcome RunCli(const std::vector<std::string>& args) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int code = RunConvert(args, out, err);
  return {code, Drain(out), Drain(err)};
}

std::string U8(const std::filesystem::path& p) {
  const auto s = p.u8string();
  return std::string(s.begin(), s.end());
}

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

TEST(ConvertCli, FailureMessagesInDialogOrder) {
  test::TempDir dir;
  const Outcome missingInput = RunCli({U8(dir / "missing.apt"), "-o", U8(dir / "out.path")});
  EXPECT_EQ(missingInput.code, 1);
  EXPECT_EQ(missingInput.err, std::string("kelvo-convert: ") + kMsgCannotOpenFile + "\nkelvo-convert: " +
                                  kMsgPathGenerationFailed + "\n");

  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\n");
  const Outcome missingFolder = RunCli({U8(dir / "in.apt"), "-o", U8(dir / "no" / "out.path")});
  EXPECT_EQ(missingFolder.code, 1);
  EXPECT_EQ(missingFolder.err, std::string("kelvo-convert: ") + kMsgPathGenerationFailed + "\n");
}

TEST(ConvertCli, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"-o"}, {"in.apt", "-o"}, {"--bogus", "in.apt"}, {"a.apt", "b.apt"}};
  for (const auto& args : cases) {
    const Outcome r = RunCli(args);
    EXPECT_EQ(r.code, 2) << testing::PrintToString(args);
    EXPECT_NE(r.err.find("--help"), std::string::npos);
  }
}

TEST(ConvertCli, HelpAndVersion) {
  const Outcome help = RunCli({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Usage: kelvo-convert"), std::string::npos);
  const Outcome version = RunCli({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "kelvo-convert 2.3.6.501\n");
}

}  // namespace
}  // namespace kelvo::cli
