// kelvo-convert's extras, driven as a user runs the command.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/convert_cli.h"
#include "conversion/file_io.h"
#include "job/messages.h"
#include "cli_run.h"
#include "test_files.h"

namespace kelvo::cli {
namespace {

using Conversion = Outcome;
Conversion Convert(const std::vector<std::string>& args) { return RunCli(args); }

const std::filesystem::path kExample = std::filesystem::path(KELVO_SOURCE_DIR) / "examples" / "extended-dialect.apt";

TEST(ConvertExtras, ReportLeavesTheDefaultConversionAsItIs) {
  test::TempDir dir;
  const Conversion plain = Convert({U8(kExample), "-o", U8(dir / "plain.path")});
  const Conversion text = Convert({U8(kExample), "-o", U8(dir / "text.path"), "--report"});
  const Conversion json = Convert({U8(kExample), "-o", U8(dir / "json.path"), "--report=json", "--quiet"});
  ASSERT_EQ(plain.code, 0);
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(json.code, 0) << json.err;
  EXPECT_EQ(test::ReadBytes(dir / "text.path"), test::ReadBytes(dir / "plain.path"));
  EXPECT_EQ(test::ReadBytes(dir / "json.path"), test::ReadBytes(dir / "plain.path"));
  EXPECT_EQ(plain.out, "");
  EXPECT_TRUE(text.out.starts_with("Report on " + U8(kExample) + " (default reading)\n")) << text.out;
  EXPECT_NE(text.out.find("  CIRCLE     passed over      7  12, 16, 20, 30, 33\n"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("Points    21 (16 feed, 5 rapid)\n"), std::string::npos) << text.out;
  const nlohmann::json report = nlohmann::json::parse(json.out);
  EXPECT_EQ(report["version"], "2.3.6.501");
  EXPECT_EQ(report["file"], U8(kExample));
  EXPECT_EQ(report["points"], 21);
  const nlohmann::json nurbs = {{"statement", "NURBS"}, {"how", "passed over"}, {"count", 1}, {"firstLines", {45}}};
  EXPECT_NE(std::find(report["passedOver"].begin(), report["passedOver"].end(), nurbs), report["passedOver"].end())
      << json.out;
  EXPECT_EQ(json.err, "");
}

TEST(ConvertExtras, ExtendedDialectWritesThePointsOfArcsAndSplines) {
  test::TempDir dir;
  const Conversion r = Convert({U8(kExample), "--dialect", "extended", "-o", U8(dir / "out.path"), "--report"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find(": 643 points (7 rapid), tool 5, spindle 9000,"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Arcs      7 CIRCLE statements, 455 points added\n"), std::string::npos) << r.out;
  const std::string path = test::ReadBytes(dir / "out.path");
  EXPECT_TRUE(path.starts_with("!StartHeader!\r\nop_id:1\r\nToolNumber:5\r\n"));
  EXPECT_TRUE(path.ends_with("R:-15.000000,75.000000,60.000000,0.000000,0.000000,0.000000,13.328000\r\n"));
  // A coarser tolerance gives fewer points on the same arcs.
  const Conversion coarse = Convert({U8(kExample), "--dialect=extended", "--chord-tol=0.5", "-o", U8(dir / "c.path")});
  EXPECT_EQ(coarse.code, 0) << coarse.err;
  EXPECT_LT(test::ReadBytes(dir / "c.path").size(), path.size() / 3);
}

TEST(ConvertExtras, ExtendedDialectNamesMotionItCannotFollow) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\nCYCLE/DRILL,5\nGOTO/4,5,6\nCYCLE/OFF\nCIRCLE/0,0,0,0,0,1\nMSYS/0,0,0\n");
  const Conversion r = Convert({U8(dir / "in.apt"), "--dialect", "extended", "-o", U8(dir / "out.path"), "-q"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "kelvo-convert: line 2: CYCLE passed over (2 statements)\n"
                   "kelvo-convert: line 5: CIRCLE not used: no GOTO after it\n");
}

TEST(ConvertExtras, PreviewIsAPictureOfTheToolpath) {
  test::TempDir dir;
  const Conversion r = Convert({U8(kExample), "-o", U8(dir / "out.path"), "--dialect", "extended", "--preview",
                         U8(dir / "job.svg"), "-q"});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string svg = test::ReadBytes(dir / "job.svg");
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ")) << svg.substr(0, 80);
  EXPECT_NE(svg.find("<title>Toolpath preview: extended-dialect.apt</title>"), std::string::npos);
  EXPECT_NE(svg.find("643 points (636 feed, 7 rapid)"), std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

TEST(ConvertExtras, PreviewThatCannotBeWrittenLeavesThePathFile) {
  test::TempDir dir;
  const Conversion r = Convert({U8(kExample), "-o", U8(dir / "out.path"), "--preview", U8(dir / "no" / "job.svg")});
  EXPECT_EQ(r.code, static_cast<int>(ExitStatus::kPreviewFailed));
  EXPECT_NE(r.err.find("kelvo-convert: cannot write the preview: " + U8(dir / "no" / "job.svg") + ": "),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "out.path"));
}

TEST(ConvertExtras, MissingInputFailsAsTheDefaultConversionDoes) {
  test::TempDir dir;
  for (const char* dialect : {"default", "extended"}) {
    SCOPED_TRACE(dialect);
    const Conversion r =
        RunCliIn(Language::kJapanese,
                 {U8(dir / "missing.apt"), "--dialect", dialect, "--report", "-o", U8(dir / "out.path")});
    EXPECT_EQ(r.code, 1);
    std::error_code missing;
    EXPECT_FALSE(InputFile().Open(dir / "missing.apt", &missing));
    EXPECT_EQ(r.err, "kelvo-convert: " + U8(dir / "missing.apt") + ": " + SystemReason(missing) + "\nkelvo-convert: " +
                         kMsgCannotOpenFile + "\nkelvo-convert: " + kMsgPathGenerationFailed + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.path"));
  }
}

TEST(ConvertExtras, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"in.apt", "--report=xml"}, "--report: unknown report format xml (text or json)"},
      {{"in.apt", "--dialect"}, "--dialect: 1 required default|extended missing"},
      {{"in.apt", "--dialect", "fancy"}, "--dialect: unknown dialect fancy"},
      {{"in.apt", "--chord-tol", "0.1"}, "--chord-tol needs --dialect extended"},
      {{"in.apt", "--dialect", "extended", "--chord-tol", "0"}, "--chord-tol: bad chord tolerance 0 (0.0001 to 10 mm)"},
      {{"in.apt", "--dialect", "extended", "--chord-tol=abc"},
       "--chord-tol: bad chord tolerance abc (0.0001 to 10 mm)"},
      {{"in.apt", "--dialect", "extended", "--chord-tol"}, "--chord-tol: 1 required MM missing"},
      {{"in.apt", "--preview"}, "--preview: 1 required FILE.svg missing"},
      {{"in.apt", "--preview="}, "--preview: 1 required FILE.svg missing"},
      {{"in.apt", "--preview", "-o", "out.path"}, "--preview: needs a name, not the option -o"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Conversion r = Convert(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, std::string("kelvo-convert: ") + c.message + "\nTry 'kelvo-convert --help'.\n");
  }
  const Conversion japanese = RunCliIn(Language::kJapanese, {"in.apt", "--dialect", "extended", "--chord-tol", "0"});
  EXPECT_EQ(japanese.code, 2);
  EXPECT_EQ(japanese.err, "kelvo-convert: --chord-tol: 弦の許容誤差 0 が正しくありません (0.0001 から 10 mm)\n"
                          "使い方は 'kelvo-convert --help' で表示します。\n");
}

TEST(ConvertExtras, CorpusInchFileIsReadInInches) {
  const std::filesystem::path corpus = test::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << test::kNoCorpus;
  test::TempDir dir;
  const std::filesystem::path input = corpus / "nx_inch_APT_Variable_Axis.txt";
  const Conversion plain = Convert({U8(input), "-o", U8(dir / "a.path"), "--report=json"});
  const Conversion extendedRun = Convert({U8(input), "-o", U8(dir / "b.path"), "--report=json", "--dialect", "extended"});
  EXPECT_EQ(nlohmann::json::parse(plain.out)["unitsFrom"],
            "no UNITS with INCH: millimetres, though FEDRAT/IPM on line 15 says inch");
  const nlohmann::json report = nlohmann::json::parse(extendedRun.out);
  EXPECT_EQ(report["units"], "inch");
  EXPECT_EQ(report["unitsFrom"], "FEDRAT/IPM, line 15");
  EXPECT_EQ(report["extents"], nlohmann::json::parse(R"({"min": [-108.511, -76.576, 24.62], "max": [93.086, 76.406, 76.2]})"));
}

}  // namespace
}  // namespace kelvo::cli
