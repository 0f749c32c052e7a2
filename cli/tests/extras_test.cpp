// kelvo-convert's extras, driven as a user runs the command.
#include <algorithm>
#include <charconv>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/convert_cli.h"
#include "base/file_io.h"
#include "job/messages.h"
#include "cli_run.h"
#include "test_files.h"

namespace kelvo::cli {
namespace {

using Conversion = Outcome;
// Runs the command through RunCli and hands back its Outcome: the exit status in code, stdout in
// out and stderr in err. The tests below write a small APT text into a temporary folder, convert
// it with this call, then compare those three results and the bytes of the files written. Where a
// message has to be seen in a chosen language they call RunCliIn instead. Status, messages and
// output bytes are checked separately because a conversion can report a problem and still succeed.
Conversion Convert(const std::vector<std::string>& args) { return RunCli(args); }

const std::filesystem::path kExample = std::filesystem::path(KELVO_SOURCE_DIR) / "examples" / "extended-dialect.apt";

// Converts one input three ways, without a report, with the text report and with the JSON report,
// so that the files can be compared byte for byte. With -o given, stdout carries the report alone,
// which is why the plain run must leave it empty and the JSON run can be parsed whole.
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
  // The row gives a count and then the first lines only: 7 CIRCLE statements, but five line
  // numbers. The spacing is part of the match, so a change of column width in the report fails
  // here.
  EXPECT_NE(text.out.find("  CIRCLE     passed over               7  12, 16, 20, 30, 33\n"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("Points    21 (16 feed, 5 rapid)\n"), std::string::npos) << text.out;
  const nlohmann::json report = nlohmann::json::parse(json.out);
  EXPECT_EQ(report["version"], "2.3.6.501");
  EXPECT_EQ(report["file"], U8(kExample));
  EXPECT_EQ(report["points"], 21);
  // The inner braces around 45 make a JSON array with one element, while the outer pairs make an
  // object. Comparing whole objects means that an extra or missing key in the report entry fails
  // as well.
  const nlohmann::json nurbs = {{"statement", "NURBS"}, {"how", "passed over"}, {"count", 1}, {"firstLines", {45}}};
  // Searches the list instead of indexing it, so the entry may stand at any position among the
  // statements passed over.
  EXPECT_NE(std::find(report["passedOver"].begin(), report["passedOver"].end(), nurbs), report["passedOver"].end())
      << json.out;
  EXPECT_EQ(json.err, "");
}

// Reads the same example with arcs followed: 643 points where the default reading gives 21, of
// which 455 come from the 7 CIRCLE statements. The summary with the point count is on stderr and
// the report on stdout, so each is looked for in its own stream.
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
  // File size stands in for the number of points, since each point is one line of similar length.
  // Less than a third leaves room for the header and for moves that are not arcs, which the
  // tolerance does not thin out.
  EXPECT_LT(test::ReadBytes(dir / "c.path").size(), path.size() / 3);
}

TEST(ConvertExtras, ExtendedDialectNamesMotionItCannotFollow) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\nCYCLE/MILL,5\nGOTO/4,5,6\nCYCLE/OFF\nCIRCLE/0,0,0,0,0,1\nMSYS/0,0,0\n");
  const Conversion r = Convert({U8(dir / "in.apt"), "--dialect", "extended", "-o", U8(dir / "out.path"), "-q"});
  EXPECT_EQ(r.code, 0);
  // The whole of stderr is compared although -q is given: quiet does not silence these notices,
  // and nothing else may appear beside them.
  EXPECT_EQ(r.err, "kelvo-convert: line 2: CYCLE not read: unknown form MILL\n"
                   "kelvo-convert: line 3: GOTO kept as a plain move: a hole of the CYCLE on line 2, not read\n"
                   "kelvo-convert: line 5: CIRCLE not used: no GOTO after it\n");
  // The hole is still where the tool goes, as the standard reading takes it there.
  EXPECT_TRUE(test::ReadBytes(dir / "out.path")
                  .ends_with("L:4.000000,5.000000,6.000000,0.000000,0.000000,0.000000,200.000000\r\n"));
}

// --frame world puts the points and tool axes where the frames say; cl keeps them as written.
TEST(ConvertExtras, WorldFrameAppliesMsysCsysAndTrans) {
  test::TempDir dir;
  // In the MSYS case the origin is (100,200,0), and (10,5,-2) becomes x = 100 + 5, y = 200 + 10
  // and z = 0 + 2, as Z points down. In the CSYS case the rows turn (10,0,0) into (0,10,0), the
  // last column shifts it to (1,12,3), and TRANS adds 10 to z, giving 13.
  const struct {
    const char* frame;
    const char* lastLine;
  } cases[] = {
      // MSYS: X along +Y, Y along +X, so Z points down: the tool axis (0,0,1) becomes (0,0,-1).
      {"MSYS/100,200,0,0,1,0,1,0,0\nGOTO/10,0,0,0,0,1\nGOTO/10,5,-2\n",
       "L:105.000000,210.000000,2.000000,0.000000,180.000000,-0.000000,200.000000\r\n"},
      // CSYS, a 3x4 matrix by rows: a quarter turn about Z and a shift; TRANS after it.
      {"CSYS/0,-1,0,1,1,0,0,2,0,0,1,3\nTRANS/0,0,10\nGOTO/10,0,0\n",
       "L:1.000000,12.000000,13.000000,0.000000,0.000000,0.000000,200.000000\r\n"},
      {"UNITS/INCH\nTRANS/1,0,0\nGOTO/1,0,0\nTRANS/NOMORE\nGOTO/1,1,0\n",
       "L:25.400000,25.400000,0.000000,0.000000,0.000000,0.000000,200.000000\r\n"},
  };
  // The inch case ends with TRANS/NOMORE in force: (1,1,0) becomes 25.4, 25.4, 0. Had the shift of
  // one inch still applied, x would be 50.8.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    test::WriteBytes(dir / "in.apt", c.frame);
    const Conversion world = Convert({U8(dir / "in.apt"), "--dialect", "extended", "--frame", "world", "-o",
                                      U8(dir / "w.path"), "--report=json", "-q"});
    EXPECT_EQ(world.code, 0) << world.err;
    EXPECT_EQ(world.err, "");
    EXPECT_TRUE(test::ReadBytes(dir / "w.path").ends_with(c.lastLine)) << test::ReadBytes(dir / "w.path");
    EXPECT_EQ(nlohmann::json::parse(world.out).at("frame"), "world");
    // One run leaves --frame out and the next names cl, and their files must be equal: this pins
    // cl as the default frame.
    const Conversion cl = Convert({U8(dir / "in.apt"), "--dialect", "extended", "-o", U8(dir / "c.path"), "-q"});
    const Conversion plain =
        Convert({U8(dir / "in.apt"), "--dialect", "extended", "--frame", "cl", "-o", U8(dir / "p.path"), "-q"});
    EXPECT_EQ(cl.code, 0);
    EXPECT_EQ(test::ReadBytes(dir / "c.path"), test::ReadBytes(dir / "p.path"));
    // Guards against a case that would pass with the frames ignored. In the inch case the last
    // lines agree in both frames, but the first GOTO is at x = 50.8 in world and 25.4 in cl, so
    // the files still differ.
    EXPECT_NE(test::ReadBytes(dir / "c.path"), test::ReadBytes(dir / "w.path"));
  }
}

// Holes drilled in each cycle form, and points by name, as a user converts
// them: along the tool axis, nothing fed between holes, names never the origin.
TEST(ConvertExtras, CycleFormsAndNamedPointsThroughTheCli) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt",
                   "P1 = POINT/10,20,0\nP2=POINT/40,20,0\nFEDRAT/600,MMPM\nGOTO/0,0,30\n"
                   "CYCLE/ ON\nCYCLE/ DRILL,G98,6,PECKING,3,2,MMPM,120,2\nGOTO/P1\nGOTO/P2\nGOTO/P3\nCYCLE/OFF\n"
                   "CYCLE/DRILL,DEEP,RAPTO,1,FEDTO,-4,MMPM,250\nGOTO/60,20,0\nCYCLE/OFF\nGOTO/0,0,30\n");
  const Conversion r = Convert({U8(dir / "in.apt"), "--dialect", "extended", "-o", U8(dir / "out.path"), "-q"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "kelvo-convert: line 9: GOTO not read: P3 is not defined\n");
  const std::string path = test::ReadBytes(dir / "out.path");
  // One line of the path file after the header: kind is its first letter, R for a rapid or L for a
  // feed move, followed by the position and the feed. The three angles between them are parsed but
  // not kept.
  struct Point {
    char kind;
    double x, y, z, feed;
  };
  std::vector<Point> points;
  // The 13 is the length of the end-of-header line, its CR and LF included, so the scan starts on
  // the first point. Each step goes to just after the next LF. The loop relies on the last line
  // ending in one, which puts the offset exactly at the file's size.
  for (std::size_t at = path.find("!EndHeader!\r\n") + 13; at < path.size(); at = path.find('\n', at) + 1) {
    Point p{path[at], 0, 0, 0, 0};
    double values[7];
    // Skips the kind letter and the colon after it, to stand on the first digit or minus sign;
    // from_chars accepts no leading blanks.
    const char* next = path.c_str() + at + 2;
    // from_chars stops at the first character that is not part of the number, and the added 1
    // steps over it: a comma after the first six values, the CR after the seventh.
    for (double& v : values) next = std::from_chars(next, path.c_str() + path.size(), v).ptr + 1;
    p.x = values[0], p.y = values[1], p.z = values[2], p.feed = values[6];
    points.push_back(p);
  }
  // Stops the test if parsing found too little, since the loops below would otherwise have next to
  // nothing to check.
  ASSERT_GT(points.size(), 10u);
  // The retract values differ by cycle: 30 is the height before the first cycle, while 1 is the
  // second cycle's own RAPTO.
  const struct {
    double x, y, bottom, clearance, retract;
  } holes[] = {{10, 20, -6, 2, 30}, {40, 20, -6, 2, 30}, {60, 20, -4, 1, 1}};
  for (const auto& h : holes) {
    // Starts far above any real height, so a hole without a single point at its x and y fails with
    // 1e9 instead of passing unseen. Exact comparison of doubles works here because the
    // coordinates are whole numbers.
    double lowest = 1e9;
    for (const Point& p : points) lowest = p.x == h.x && p.y == h.y ? std::min(lowest, p.z) : lowest;
    EXPECT_EQ(lowest, h.bottom) << h.x;
  }
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point &p = points[i], &before = points[i - 1];
    // Moves that keep x and y are the drilling itself, where feed moves below the retract height
    // are expected. The checks that follow concern travel between positions only.
    if (p.x == before.x && p.y == before.y) continue;
    // Across only as a rapid, at or above the retract height of the holes it joins; never at the origin.
    if (i + 1 < points.size()) {
      EXPECT_EQ(p.kind, 'R') << i;
    }
    // Both ends of a crossing are checked: the arrival above the new hole and the departure from
    // the old one. Checking just one would let the tool travel at a slant from a low height.
    for (const auto& h : holes) {
      if (p.x == h.x && p.y == h.y) {
        EXPECT_GE(p.z, h.retract) << i;
      }
      if (before.x == h.x && before.y == h.y) {
        EXPECT_GE(before.z, h.retract) << i;
      }
    }
    // An undefined name taken as zeros would show up as a move to (0,0,0), which is what P3 would
    // give if its GOTO were not dropped.
    EXPECT_FALSE(p.x == 0 && p.y == 0 && p.z == 0) << i;
  }
}

TEST(ConvertExtras, StandardReadingWarnsOfMotionItChanges) {
  test::TempDir dir;
  std::string text = "PARTNO/X\nFEDRAT/IPM,20\nGOTO/1,2,3\n";
  for (const char* word : {"GODLTA", "FROM", "CIRCLE", "NURBS", "CYCLE", "GOFWD", "GOLFT", "GORGT", "GOBACK", "GOUP",
                           "GODOWN", "GODLTA"}) {
    text += std::string(word) + "/0,0,1\n";
  }
  test::WriteBytes(dir / "in.apt", text);
  // These words are not followed either, but they do not alter where the tool goes, so this file
  // must convert without a warning.
  test::WriteBytes(dir / "clean.apt", "PARTNO/X\nPPRINT/ROUGH\nCOOLNT/ON\nCUTCOM/LEFT\nUNITS/MM\nGOTO/1,2,3\n");
  const Conversion warned = Convert({U8(dir / "in.apt"), "-o", U8(dir / "out.path")});
  EXPECT_EQ(warned.code, 0);
  EXPECT_TRUE(warned.err.starts_with(
      "kelvo-convert: warning: the standard reading changes the motion of " + U8(dir / "in.apt") + ":\n"
      "kelvo-convert:   FEDRAT/IPM on line 2, but lengths read as millimetres (no UNITS/INCH)\n"
      "kelvo-convert:   GODLTA passed over: 2 statements, lines 4, 15\n"
      "kelvo-convert:   FROM passed over: 1 statement, line 5\n"))
      << warned.err;
  // The list is cut after ten findings. FEDRAT/IPM and eleven different words make twelve, so
  // GOBACK is the tenth and GOUP and GODOWN become the "2 more". Adding a word above changes that
  // count.
  EXPECT_NE(warned.err.find("kelvo-convert:   GOBACK passed over: 1 statement, line 12\n"
                            "kelvo-convert:   \u2026and 2 more\n"
                            "kelvo-convert: use --dialect extended to read these statements, or --report for the details\n"),
            std::string::npos)
      << warned.err;
  // Two ways to get no warning: the file that earned one, now read with -q, and the clean file
  // without -q. The type is spelled out in the list because nested braces alone would not tell the
  // loop what its elements are.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{U8(dir / "in.apt"), "-o", U8(dir / "q.path"), "-q"},
        std::vector<std::string>{U8(dir / "clean.apt"), "-o", U8(dir / "c.path")}}) {
    const Conversion r = Convert(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  }
  EXPECT_EQ(test::ReadBytes(dir / "out.path"), test::ReadBytes(dir / "q.path")) << "the warning changes no byte";
}

// What the standard reading takes otherwise than the file means, one pattern
// a case: named on stderr in the user's language and in the report, with the
// bytes written as ever.
TEST(ConvertExtras, StandardReadingNamesWhatItMisreads) {
  const struct {
    const char* name;
    const char* text;
    const char* english;  // the finding on stderr
    const char* japanese;
    const char* how;  // in the report
  } cases[] = {
      {"ToolChangesByLoad", "LOAD/TOOL,16,ADJUST,16\nGOTO/1,2,3\nLOAD/TOOL,8\nGOTO/4,5,6\n",
       "LOAD tool change not read: 2 statements, lines 1, 3", "LOAD 工具交換を読み取らず: 2 文、1、3 行目",
       "tool change not read"},
      {"ToolChangeInLowerCase", "LOADTL/3\nGOTO/1,2,3\nloadtl/5\nGOTO/4,5,6\n",
       "LOADTL tool change not read: 1 statement, line 3", "LOADTL 工具交換を読み取らず: 1 文、3 行目",
       "tool change not read"},
      {"FeedPerRevolutionMm", "FEDRAT/0.1,MMPR\nGOTO/1,2,3\n",
       "FEDRAT per revolution, read as per minute: 1 statement, line 1",
       "FEDRAT 毎回転送りを毎分送りとして読み取り: 1 文、1 行目", "per revolution, read as per minute"},
      {"FeedPerRevolutionInch", "UNITS/INCH\nFEDRAT/IPR,0.004\nGOTO/1,2,3\n",
       "FEDRAT per revolution, read as per minute: 1 statement, line 2",
       "FEDRAT 毎回転送りを毎分送りとして読み取り: 1 文、2 行目", "per revolution, read as per minute"},
      {"SurfaceSpeedFeet", "SPINDL/500,SFM\nGOTO/1,2,3\n", "SPINDL surface speed, read as rpm: 1 statement, line 1",
       "SPINDL 周速を回転数として読み取り: 1 文、1 行目", "surface speed, read as rpm"},
      {"SurfaceSpeedMetres", "GOTO/1,2,3\nSPINDL/SMM,150,CLW\n", "SPINDL surface speed, read as rpm: 1 statement, line 2",
       "SPINDL 周速を回転数として読み取り: 1 文、2 行目", "surface speed, read as rpm"},
      {"CommentNumbersAsToolAxis", "GOTO/1,2,3\nGOTO/4,5,6 $$ retract 0,1,0\n",
       "GOTO text read as numbers: 1 statement, line 2", "GOTO 数値でない文字を数値として読み取り: 1 文、2 行目",
       "text read as numbers"},
      {"NameAsCoordinate", "GOTO/1,P2,3\n", "GOTO text read as numbers: 1 statement, line 1",
       "GOTO 数値でない文字を数値として読み取り: 1 文、1 行目", "text read as numbers"},
      {"LineEndsOfCrAlone", "PARTNO/X\nLOADTL/4\rGOTO/1,2,3\rGOTO/4,5,6\r",
       "line ends of CR alone not split: the lines they end read as one, line 2",
       "CR だけの改行で行が分かれず、複数の行が 1 行として読まれます: 2 行目", "line ends not split: lines read as one"},
      {"NegativeFeed", "FEDRAT/-600,MMPM\nGOTO/1,2,3\n", "FEDRAT negative feed: 1 statement, line 1",
       "FEDRAT 負の送り速度: 1 文、1 行目", "negative feed"},
      {"ZeroFeed", "GOTO/1,2,3\nFEDRAT/0\nGOTO/4,5,6\n", "FEDRAT zero feed: 1 statement, line 2",
       "FEDRAT 送り速度 0: 1 文、2 行目", "zero feed"},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteBytes(dir / "in.apt", c.text);
    const std::string in = U8(dir / "in.apt");
    const Conversion english = RunCliIn(Language::kEnglish, {in, "-o", U8(dir / "en.path")});
    const Conversion japanese = RunCliIn(Language::kJapanese, {in, "-o", U8(dir / "ja.path")});
    // Asks for a report and quiet together: -q removes the warning from stderr but must not empty
    // the report on stdout.
    const Conversion report = RunCli({in, "-o", U8(dir / "report.path"), "--report", "-q"});
    const Conversion quiet = RunCli({in, "-o", U8(dir / "quiet.path"), "-q"});
    EXPECT_EQ(english.code, 0);
    // The prefix and the line end are part of the match, so a finding with further text before or
    // after it does not pass.
    EXPECT_NE(english.err.find("kelvo-convert:   " + std::string(c.english) + "\n"), std::string::npos) << english.err;
    EXPECT_NE(japanese.err.find("kelvo-convert:   " + std::string(c.japanese) + "\n"), std::string::npos) << japanese.err;
    // The two blanks on either side are the column gaps of the report's table, so the phrase must
    // fill its column by itself.
    EXPECT_NE(report.out.find(std::string("  ") + c.how + "  "), std::string::npos) << report.out;
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(test::ReadBytes(dir / "en.path"), test::ReadBytes(dir / "quiet.path")) << "the check changes no byte";
    EXPECT_EQ(test::ReadBytes(dir / "report.path"), test::ReadBytes(dir / "quiet.path"));
  }
}

// The forms the standard reading takes as they are meant: no finding.
TEST(ConvertExtras, StandardReadingWarnsOfNothingItReadsAsMeant) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt",
                   "LOAD/TOOL,1\r\nSPINDL/1200,RPM,CLW\r\nFEDRAT/250,MMPM\r\nGOTO/1,2,3 PT5\r\n"
                   "GOTO/1,2,3,0,0,1 $$ 4,5,6\r\nLOADTL / 5\r\nLOAD/TOOL,5\r\nFEDRAT/IPM,10 $$ 0\r\nUNITS/INCH\r\n"
                   "GOTO/25.,-1.5,+4\r\nMSYS/0,0,0,1,0,0,0,1,0\r\nTRANS/0,0,0\r\n");
  const Conversion r = Convert({U8(dir / "in.apt"), "-o", U8(dir / "out.path")});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
}

// A file with nothing to move (an STL model named by mistake, an empty file,
// comments only) still converts, to the header alone, with a warning in the
// user's language, also when quiet: scripts go by the exit status.
TEST(ConvertExtras, NoMotionIsWarnedAndWrittenAsBefore) {
  test::TempDir dir;
  for (const char* text : {"", "$$ comment only\n", "solid part\nfacet normal 0 0 1\nendfacet\nendsolid part\n"}) {
    SCOPED_TRACE(text);
    test::WriteBytes(dir / "in.apt", text);
    const std::string in = U8(dir / "in.apt"), out = U8(dir / "out.path");
    const Conversion english = RunCliIn(Language::kEnglish, {in, "-o", out, "-q"});
    EXPECT_EQ(english.code, 0);
    // Compared whole, because under -q this warning is all that may appear. The Japanese run has
    // no -q, so other lines may stand beside it and the text is only searched for.
    EXPECT_EQ(english.err,
              "kelvo-convert: warning: no motion read from " + in + " (not an APT file?): " + out + " holds only its header\n");
    EXPECT_TRUE(test::ReadBytes(dir / "out.path").ends_with("ToolpathGroupName:\r\n!EndHeader!\r\n"));
    const Conversion japanese = RunCliIn(Language::kJapanese, {in, "-o", out});
    EXPECT_EQ(japanese.code, 0);
    EXPECT_NE(japanese.err.find("kelvo-convert: 警告: " + in + " から動きを読み取れませんでした (APT ファイルではない?): " + out +
                                " はヘッダーだけです\n"),
              std::string::npos)
        << japanese.err;
  }
  // A single GOTO is enough motion to drop the warning, which shows that the message depends on
  // the input and not on -q.
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\n");
  EXPECT_EQ(Convert({U8(dir / "in.apt"), "-o", U8(dir / "out.path"), "-q"}).err, "");
}

// Text as real files write it: a byte-order mark, lone CRs, lower case; what
// cannot be converted is named with its line.
TEST(ConvertExtras, ExtendedDialectReadsRealTextAndNamesWhatItSkips) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt",
                   "\xEF\xBB\xBFUNITS/INCH\rrapid\rgoto/1,2,3\rROTABL/90,CLW\rGOTO/P1\rGOTO/1e999,0,0\r");
  const Conversion r = Convert({U8(dir / "in.apt"), "--dialect", "extended", "-o", U8(dir / "out.path"), "-q"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            "kelvo-convert: line 4: ROTABL not applied: the path file holds no table rotation\n"
            "kelvo-convert: line 5: GOTO not read: P1 is not defined\n"
            "kelvo-convert: line 6: GOTO not read: a value not finite or out of range\n");
  // Reading past the mark gives inches, so 1, 2, 3 become 25.4, 50.8, 76.2, and the lower-case
  // rapid gives the R. It is the last line because the three statements after it add no point.
  // 1e999 is beyond the range of a double.
  EXPECT_TRUE(test::ReadBytes(dir / "out.path").ends_with(
      "R:25.400000,50.800000,76.200000,0.000000,0.000000,0.000000,200.000000\r\n"));
}

// The issue's snippets end where the file says, with the feed they should have.
TEST(ConvertExtras, ExtendedDialectFollowsArcsDrivesAndFeedPerRevolution) {
  // The drive case starts at x = 25 + 4.6 on a circle about (25,0,-30) and heads along +Z, so it
  // meets the line x = 25 a quarter turn later, at z = -30 + 4.6 = -25.4. The feed case gives 0.1
  // x 1000 = 100 per minute, written per second as 1.666667. minPoints shows that the curves were
  // divided up and not replaced by one straight move.
  const struct {
    const char* name;
    const char* text;
    const char* lastLine;
    std::size_t minPoints;
  } cases[] = {
      {"FullCircle", "GOTO/ 7.25,0,-2.75\nCIRCLE/ 0,0,-2.75,0,0,1,7.25,COUNTERCLOCKWISE\nGOTO/ 7.25,0,-2.75\n",
       "L:7.250000,0.000000,-2.750000,0.000000,0.000000,0.000000,200.000000\r\n", 61},
      {"DriveCircleToLine",
       "GOTO/29.6,0,-30\nINDIRV/ 0,0,1\nTLON,GOFWD/ (CIRCLE/ 25,0,-30,$\n4.6),ON,(LINE/ 25,0,-30,$\n25,0,-25.4)\n",
       "L:25.000000,0.000000,-25.400000,0.000000,0.000000,0.000000,200.000000\r\n", 10},
      {"FeedPerRevolution", "SPINDL/RPM,1000\nFEDRAT/0.1,MMPR\nGOTO/1,2,3\n",
       "L:1.000000,2.000000,3.000000,0.000000,0.000000,0.000000,1.666667\r\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so output left by an earlier case cannot be taken for this
    // one's.
    test::TempDir dir;
    test::WriteBytes(dir / "in.apt", c.text);
    const Conversion r = Convert({U8(dir / "in.apt"), "--dialect", "extended", "-o", U8(dir / "out.path"), "-q"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    const std::string path = test::ReadBytes(dir / "out.path");
    // On failure only the last 200 characters are shown. The size is tested first because
    // subtracting from a shorter unsigned length would wrap round.
    EXPECT_TRUE(path.ends_with(c.lastLine)) << path.substr(path.size() > 200 ? path.size() - 200 : 0);
    // Counts line ends, one for each point on top of the 11 lines allowed for the header. A full
    // circle thus needs at least 11 + 61 = 72.
    EXPECT_GE(static_cast<std::size_t>(std::count(path.begin(), path.end(), '\n')), 11 + c.minPoints);
  }
}

// Several tools: all converted with a warning naming each, or one on request.
TEST(ConvertExtras, OnlyToolConvertsTheMotionOfOneTool) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt",
                   "LOAD/TOOL,16\nGOTO/1,0,0\nLOAD/TOOL,8\nGOTO/0,0,10\n"
                   "CYCLE/DRILL,FEDTO,5,RAPTO,2,MMPM,120\nGOTO/0,0,0\nCYCLE/OFF\n");
  const Conversion all = Convert({U8(dir / "in.apt"), "--dialect", "extended", "-o", U8(dir / "all.path"), "-q"});
  EXPECT_EQ(all.code, 0);
  EXPECT_EQ(all.err,
            "kelvo-convert: several tools: 16 from line 1, 8 from line 3; all their motion is converted under tool 8 "
            "(the path file names one tool)\n");
  const Conversion one =
      Convert({U8(dir / "in.apt"), "--dialect", "extended", "--only-tool", "8", "-o", U8(dir / "one.path"), "-q"});
  EXPECT_EQ(one.code, 0);
  EXPECT_EQ(one.err,
            "kelvo-convert: several tools: 16 from line 1, 8 from line 3; only the motion of tool 8 is converted\n");
  const std::string path = test::ReadBytes(dir / "one.path");
  EXPECT_TRUE(path.starts_with("!StartHeader!\r\nop_id:1\r\nToolNumber:8\r\n")) << path;
  // The hole: down to the clearance as a rapid, in at the cycle's feed, out as a rapid.
  EXPECT_NE(path.find("L:0.000000,0.000000,10.000000,0.000000,0.000000,0.000000,200.000000\r\n"
                      "R:0.000000,0.000000,2.000000,0.000000,0.000000,0.000000,200.000000\r\n"
                      "L:0.000000,0.000000,-5.000000,0.000000,0.000000,0.000000,1.999200\r\n"
                      "R:0.000000,0.000000,2.000000,0.000000,0.000000,0.000000,200.000000\r\n"),
            std::string::npos)
      << path;
  // Tool 16's only move, GOTO/1,0,0, would leave this text; finding it would mean that motion of
  // the other tool got through.
  EXPECT_EQ(path.find("1.000000,0.000000,0.000000"), std::string::npos);
  const Conversion japanese = RunCliIn(Language::kJapanese, {U8(dir / "in.apt"), "--dialect", "extended",
                                                             "--only-tool", "5", "-o", U8(dir / "none.path"), "-q"});
  EXPECT_EQ(japanese.code, 0);
  EXPECT_EQ(japanese.err, "kelvo-convert: 工具 5 はこのファイルで読み込まれていません (工具: 16 (1 行目)、8 (3 行目))。"
                          "動作は変換しません\n");
}

// The picture must show the same motion as the path file: 636 feed and 7 rapid points make the 643
// that the extended reading gives for this example. The title holds the file name without its
// folder.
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

// The folder "no" is never created, so the preview cannot be opened for writing. The failure has
// an exit status of its own, which lets a script tell it from a failed conversion, and the path
// file stays in place.
TEST(ConvertExtras, PreviewThatCannotBeWrittenLeavesThePathFile) {
  test::TempDir dir;
  const Conversion r = Convert({U8(kExample), "-o", U8(dir / "out.path"), "--preview", U8(dir / "no" / "job.svg")});
  EXPECT_EQ(r.code, static_cast<int>(ExitStatus::kPreviewFailed));
  EXPECT_NE(r.err.find("kelvo-convert: cannot write the preview: " + U8(dir / "no" / "job.svg") + ": "),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "out.path"));
}

// Both readings must fail alike, with the same messages and status, an empty stdout even though a
// report was asked for, and no output file.
TEST(ConvertExtras, MissingInputFailsAsTheDefaultConversionDoes) {
  test::TempDir dir;
  for (const char* dialect : {"default", "extended"}) {
    SCOPED_TRACE(dialect);
    const Conversion r =
        RunCliIn(Language::kJapanese,
                 {U8(dir / "missing.apt"), "--dialect", dialect, "--report", "-o", U8(dir / "out.path")});
    EXPECT_EQ(r.code, 1);
    std::error_code missing;
    // Opens the same missing file directly to get the system's own error code. The expected
    // message is built from it, so the test does not depend on how a platform words the reason.
    EXPECT_FALSE(InputFile().Open(dir / "missing.apt", &missing));
    EXPECT_EQ(r.err, "kelvo-convert: " + U8(dir / "missing.apt") + ": " + SystemReason(missing) + "\nkelvo-convert: " +
                         kMsgCannotOpenFile.japanese + "\nkelvo-convert: " + kMsgPathGenerationFailed.japanese + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.path"));
  }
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


// What kelvo-convert tells a user on stderr, in each language, holds nothing
// of the other one: besides the file names, statement words and option
// names, no English word for a Japanese user and no Japanese for an English
// one. Each file is read both ways, with the tool notices as well.
void ExpectOnlyItsLanguage(const std::filesystem::path& input, const std::vector<std::vector<std::string>>& runs) {
  // Three or more small letters in a row count as an English word, so statement words in capitals
  // pass. The option pattern takes the value "extended" along with --dialect, since that word is
  // part of what the user types and is not translated.
  static const std::regex englishWord("[a-z]{3,}"), option("--[a-z-]+( extended)?");
  test::TempDir dir;
  const std::string in = U8(input), out = U8(dir / "out.path");
  // Strips what is the same in both languages before the search: options, the two file paths and
  // the program name, whose 13 characters would themselves match as English. Each loop ends
  // because every pass shortens the text.
  const auto shown = [&](const std::string& err) {
    std::string text = std::regex_replace(err, option, "");
    for (const std::string& path : {in, out}) {
      for (std::size_t at; (at = text.find(path)) != std::string::npos;) text.erase(at, path.size());
    }
    for (std::size_t at; (at = text.find("kelvo-convert")) != std::string::npos;) text.erase(at, 13);
    return text;
  };
  for (const std::vector<std::string>& extra : runs) {
    std::vector<std::string> args{in, "-o", out};
    args.insert(args.end(), extra.begin(), extra.end());
    SCOPED_TRACE(in + (extra.empty() ? "" : " " + extra.front()) + (extra.size() > 1 ? " " + extra.back() : ""));
    const Conversion japanese = RunCliIn(Language::kJapanese, args);
    const Conversion english = RunCliIn(Language::kEnglish, args);
    // The language may change the wording only, never the result.
    EXPECT_EQ(japanese.code, english.code);
    // The stripped texts are kept in named variables because the match result below points into
    // the string it searched.
    const std::string ja = shown(japanese.err), en = shown(english.err);
    std::smatch word;
    EXPECT_FALSE(std::regex_search(ja, word, englishWord)) << "\"" << word.str() << "\" in\n" << japanese.err;
    // Kana and the common kanji start with E3 to E9 in UTF-8 (the ellipsis, E2, is English too).
    EXPECT_EQ(std::count_if(en.begin(), en.end(), [](char c) { return c >= '\xE3' && c <= '\xE9'; }), 0) << english.err;
  }
}

// The empty list adds no arguments and so stands for the default reading.
const std::vector<std::vector<std::string>> kBothReadings = {{}, {"--dialect", "extended"}};

TEST(ConvertExtras, EachUserReadsOnlyTheirLanguage) {
  test::TempDir dir;
  // What the readings say of statements, one of a kind each: a table turn, a
  // feed per revolution with only a surface speed, named geometry used and
  // not defined, drives that cannot be followed, cycles read and not, an arc
  // and a spline left unused, two tools, frames, feeds of zero or less, a
  // comment's numbers, a name too long to keep (logged as text, not a
  // statement word) and line ends of CR alone.
  test::WriteBytes(dir / "outcomes.apt",
                   "PARTNO/LANGUAGES\nUNITS/MM\nLOADTL/1\nSPINDL/SFM,200\nFEDRAT/0.1,MMPR\nGOTO/0,0,0\nROTABL/90,CLW\n"
                   "P1=POINT/1,2,3\nL1=LINE/0,0,0,10,0,0\nC1=CIRCLE/0,0,0,5\nP2=POINT/INTOF,L1,C1\nGOTO/P1\nGOTO/P9\n"
                   "GOTO/P2\nINDIRV/1,0,0\nGOFWD/L1,ON,C1\nGOFWD/C7,ON,L1\nTLLFT,GOFWD/L1,ON,C1\nGOFWD/(LINE/0,0,0),ON,L1\n"
                   "CYCLE/DRILL,FEDTO,5,MMPM,100\nGOTO/1,1,0\nCYCLE/MILL,5\nGOTO/2,2,0\nCYCLE/OFF\n"
                   "CIRCLE/0,0,0,0,0,1,1\nNURBS/1\nLOADTL/2\nFEDRAT/0\nMSYS/10,0,0,1,0,0,0,1,0\nCSYS/1,2\n"
                   "GOTO/1,2,3 $$ retract 0,1,0\nFEDRAT/-600,MMPM\nGODLTA/1,2\nMULTAX/SOMETIMES\n" +
                       std::string(70, 'Q') + "=POINT/1,2,3\nGOTO/4,5,6\rGOTO/7,8,9\n");
  // The file loads tools 1 and 2, so asking for 2 brings the notice about a chosen tool and asking
  // for 7 the one about a tool never loaded. The world frame is a run of its own because MSYS and
  // CSYS are applied only there.
  const std::vector<std::vector<std::string>> runs = {{},
                                                      {"--dialect", "extended"},
                                                      {"--dialect", "extended", "--only-tool", "2"},
                                                      {"--dialect", "extended", "--only-tool", "7"},
                                                      {"--dialect", "extended", "--frame", "world"}};
  ExpectOnlyItsLanguage(dir / "outcomes.apt", runs);
  // Takes whatever files the data folder holds, so a new sample is checked in both languages
  // without being listed here. Notes and the attributes file are left out as they are not inputs.
  for (const auto& entry : std::filesystem::directory_iterator(test::DataDir())) {
    if (entry.path().extension() != ".md" && entry.path().filename() != ".gitattributes") {
      ExpectOnlyItsLanguage(entry.path(), kBothReadings);
    }
  }
}

// The same check on the larger set of files, kept as a separate test so that a missing corpus
// skips this part alone.
TEST(ConvertExtras, EachUserReadsOnlyTheirLanguageOnTheCorpus) {
  const std::filesystem::path corpus = test::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << test::kNoCorpus;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().filename() != "README.md") ExpectOnlyItsLanguage(entry.path(), kBothReadings);
  }
}

}  // namespace
}  // namespace kelvo::cli
