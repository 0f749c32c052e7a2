// Inputs no CAM system writes but broken transfers and hand edits do: the
// command must convert what it can, never crash or hang, and never write a
// number the host cannot read.
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "cli/convert_cli.h"
#include "cli_run.h"
#include "test_files.h"

namespace kelvo::cli {
namespace {

// Converts `bytes` and returns the path file's text ("" when it failed).
std::string Convert(const std::string& bytes, int expectedExit = 0) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", bytes);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int code = RunConvert({U8(dir / "in.apt"), "-q", "-o", U8(dir / "out.path")}, out, err, Language::kEnglish);
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(code, expectedExit);
  return code == 0 ? test::ReadBytes(dir / "out.path") : std::string();
}

std::size_t PointLines(const std::string& text) {
  std::size_t n = 0;
  for (std::size_t p = text.find("\r\nL:"); p != std::string::npos; p = text.find("\r\nL:", p + 1)) ++n;
  for (std::size_t p = text.find("\r\nR:"); p != std::string::npos; p = text.find("\r\nR:", p + 1)) ++n;
  return n;
}

void ExpectOnlyFiniteNumbers(const std::string& text) {
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
}

// A line of 100 MB is no statement: it is passed over (never held whole),
// the lines around it are read, with or without a line end after it.
TEST(HostileInput, HugeLinesArePassedOver) {
  std::string line = "GOTO/1,2,3,";
  line.append(std::size_t{100} << 20, '9');  // a 100 MB tool-axis value
  for (const char* end : {"", "\r\n"}) {
    const std::string text = Convert("GOTO/4,5,6\n" + line + end);
    EXPECT_EQ(PointLines(text), 1u);
    EXPECT_NE(text.find("L:4.000000,5.000000,6.000000,"), std::string::npos);
    ExpectOnlyFiniteNumbers(text);
  }
}

TEST(HostileInput, TenMillionEmptyLines) {
  std::string bytes(10'000'000, '\n');
  bytes += "GOTO/1,2,3";
  EXPECT_EQ(PointLines(Convert(bytes)), 1u);
}

TEST(HostileInput, RandomBytesNulsAndByteOrderMark) {
  std::mt19937 rng(11);
  std::string bytes = "\xEF\xBB\xBFGOTO/1,2,3\r\n";  // a UTF-8 mark hides the first keyword's line start only
  for (int n = 0; n < 4'000'000; ++n) bytes.push_back(static_cast<char>(rng()));
  bytes += std::string("\nGOTO/4,5\0,6\r\n", 14);
  const std::string text = Convert(bytes);
  EXPECT_TRUE(text.starts_with("!StartHeader!\r\n"));
  EXPECT_NE(text.find("L:1.000000,2.000000,3.000000,"), std::string::npos);
  ExpectOnlyFiniteNumbers(text);
}

TEST(HostileInput, OverflowingNumbersClamp) {
  const std::string text =
      Convert("LOADTL/999999999999999999999999999999\nSPINDL/-999999999999999999999999999999\n"
              "GOTO/1e999,-1e999,1e-999,1e999,0,0\nFEDRAT/1e999\nUNITS/INCH\nGOTO/1e300,-1e999,0\n");
  EXPECT_NE(text.find("\r\nToolNumber:2147483647\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nSpindleSpeed:-2147483648\r\n"), std::string::npos);
  EXPECT_EQ(PointLines(text), 2u);
  ExpectOnlyFiniteNumbers(text);
}

// Whatever an argument or the file holds reaches the terminal as \xNN: an
// escape sequence there would retitle the window, clear it, or worse.
TEST(HostileInput, NothingRawReachesTheTerminal) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\nCYCLE/DRILL\x1B]0;owned\x07,1\nCYCLE/\xFF\x9B" "2J,1\n");
  const std::string apt = U8(dir / "in.apt"), out = U8(dir / "out.path");
  const struct {
    const char* name;
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {"an unknown option", {apt, "--bogus\x1B[2J"}, 2},
      {"a dialect", {apt, "--dialect=\x1B]0;owned\x07"}, 2},
      {"a thread count", {apt, "-j", "\x1B[31m4"}, 2},
      {"a report format", {apt, "--report=\xC2\x9B" "2J"}, 2},
      {"an input name", {U8(dir / "\x1B[2J\xFF.apt"), "-o", out}, 1},
      {"the file's words in a warning", {apt, "--dialect", "extended", "-o", out}, 0},
      {"the file's words in the report", {apt, "--dialect", "extended", "--report", "-o", out, "-q"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = RunCli(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    for (const std::string& printed : {r.out, r.err}) {
      for (const char raw : {'\x1B', '\x07', '\xFF', '\x9B'}) EXPECT_EQ(printed.find(raw), std::string::npos) << printed;
    }
    EXPECT_NE((r.out + r.err).find("\\x"), std::string::npos) << r.out << r.err;
  }
}

// A few bytes of arcs must not make millions of points: beyond the file's
// limit an arc or spline is not used, and stderr says so.
TEST(HostileInput, ArcsAndSplinesStopAtThePointLimit) {
  std::string arcs = "GOTO/10,0,0\n";
  for (int n = 0; n < 100; ++n) arcs += "CIRCLE/0,0,0,0,0,1,10,0.01,0,5,0,TIMES,1000\nGOTO/10,0,0\n";
  const std::string spline = "GOTO/0,0,0\nNURBS/\nKNOT/0.5,1\nCNTRL/1e9,-1e9,0\nCNTRL/-1e9,1e9,0\nCNTRL/1e9,1e9,0\nCNTRL/5,5,0\n";
  struct Case {
    const char* name;
    std::string apt;
    std::vector<std::string> options;
    const char* named;  // on stderr
    std::size_t maxPoints;
  } cases[] = {
      {"default limit", arcs, {}, "CIRCLE not used: over the limit of 5000000 points", 5'000'001},
      {"--max-points", arcs, {"--max-points", "1000"}, "CIRCLE not used: over the limit of 1000 points", 1'101},
      {"spline", spline, {"--max-points=50"}, "NURBS not used: over the limit of 50 points", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::WriteBytes(dir / "in.apt", c.apt);
    std::vector<std::string> args{U8(dir / "in.apt"), "--dialect", "extended", "-o", U8(dir / "out.path")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome r = RunCli(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_LE(PointLines(test::ReadBytes(dir / "out.path")), c.maxPoints);
  }
}

}  // namespace
}  // namespace kelvo::cli
