#include "conversion/path_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "conversion/apt_reader.h"
#include "test_files.h"

namespace kelvo {
namespace {

const char kHeaderOnly[] =
    "!StartHeader!\r\nop_id:1\r\nToolNumber:1\r\nop_num:1\r\nopType:0\r\nToolName:\r\nWCSName:\r\n"
    "SpindleSpeed:0\r\nHeadNumber:0\r\nToolpathGroupName:\r\n!EndHeader!\r\n";

std::string Format(const ToolpathOperation& op, std::size_t chunk = 1 << 20) {
  std::string text;
  FormatPathFile(op, [&text](std::string_view piece) { text.append(piece); }, chunk);
  return text;
}

ToolpathOperation Convert(std::initializer_list<const char*> lines) {
  ToolpathOperation op;
  StartOperation(op);
  AptReader reader(op);
  for (const char* line : lines) reader.ProcessLine(line);
  return op;
}

TEST(PathWriter, WorkedExample) {
  const ToolpathOperation op =
      Convert({"LOADTL/3", "SPINDL/1200,RPM,CLW", "FEDRAT/600,MMPM", "RAPID", "GOTO/0,0,50", "GOTO/10,0,5,0,0,1"});
  EXPECT_EQ(Format(op),
            "!StartHeader!\r\nop_id:1\r\nToolNumber:3\r\nop_num:1\r\nopType:0\r\nToolName:\r\nWCSName:\r\n"
            "SpindleSpeed:1200\r\nHeadNumber:0\r\nToolpathGroupName:\r\n!EndHeader!\r\n"
            "R:0.000000,0.000000,50.000000,0.000000,0.000000,0.000000,9.996000\r\n"
            "L:10.000000,0.000000,5.000000,0.000000,0.000000,0.000000,9.996000\r\n");
}

TEST(PathWriter, EmptyOperationIsHeaderOnly) { EXPECT_EQ(Format(Convert({})), kHeaderOnly); }

TEST(PathWriter, PointLines) {
  const struct {
    const char* name;
    std::vector<const char*> lines;
    const char* lastLine;
  } cases[] = {
      {"AxisAlongXPrintsNegativeZero", {"GOTO/1,2,3,1,0,0"},
       "L:1.000000,2.000000,3.000000,0.000000,90.000000,-0.000000,200.000000\r\n"},
      {"InchKeepsSixDecimals", {"UNITS/INCH", "GOTO/3,0,-0"},
       "L:76.200000,0.000000,-0.000000,0.000000,0.000000,0.000000,200.000000\r\n"},
      {"AlongY", {"GOTO/0,0,0,0,1,0"}, "L:0.000000,0.000000,0.000000,90.000000,90.000000,-90.000000,200.000000\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolpathOperation op;
    StartOperation(op);
    AptReader reader(op);
    for (const char* line : c.lines) reader.ProcessLine(line);
    const std::string text = Format(op);
    EXPECT_TRUE(text.ends_with(c.lastLine)) << text;
  }
}

// Lines in a row take the angles' and the feed's text from the line before
// while their values stay the same, and c's from a's when c is -a: every
// line must still be what printf writes, whatever came before it.
TEST(PathWriter, RepeatedValuesPrintAsPrintfDoes) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double a, b, c, feed;
  } rows[] = {
      {-45, 45, 45, 9.996},      {-45, 45, 45, 9.996},        {-45, 45, 45, 10},         {-45, 45, -45, 10},
      {0, 0, 0, 10},             {0, 0, -0.0, 10},            {-0.0, 90, 0, 10},         {-0.0, 90, 0, -0.0},
      {-0.0, 90, 0, 0},          {150.166892, 9.3, -150.166892, 0}, {150.166892, 9.3, -150.166892, 0},
      {1e20, 1, -1e20, 0},       {1e30, 1e30, -1e30, 1e30},   {1e30, 1e30, -1e30, 1e30}, {kInf, 1, -kInf, 1},
      {-kInf, 1, kInf, 1},       {0.0000005, 1, -0.0000005, 1}, {-179.9999995, 1, 179.9999995, 1},
      {-45, 45, 45, 9.996},
  };
  ToolpathOperation op;
  std::string expected;
  char line[400 * 8];
  for (const auto& r : rows) {
    op.points.push_back({1, 1.5, -2, 3, r.a, r.b, r.c, r.feed});
    std::snprintf(line, sizeof line, "L:1.500000,-2.000000,3.000000,%.6f,%.6f,%.6f,%.6f\r\n", r.a, r.b, r.c, r.feed);
    expected += line;
  }
  const std::string text = Format(op);
  ASSERT_TRUE(text.starts_with(PathFileHeader(op)));
  EXPECT_EQ(text.substr(PathFileHeader(op).size()), expected);
}

TEST(PathWriter, NegativeSpindleSpeed) {
  EXPECT_NE(Format(Convert({"SPINDL/-300"})).find("\r\nSpindleSpeed:-300\r\n"), std::string::npos);
}

// The text of a big operation is the header and every point line in order,
// however it is cut into runs and however many threads format them: runs
// must reach the sink oldest first.
TEST(PathWriter, ChunkSizeAndThreadsDoNotChangeTheText) {
  ToolpathOperation op = Convert({"LOADTL/7"});
  for (int n = 0; n < 70000; ++n) {
    op.points.push_back({n % 5 == 0 ? 0 : 1, n * 0.5, -n * 0.25, 1.0 / (n + 1), n % 90 * 1.0, 2, 100.0 + n % 13});
  }
  std::string expected = Format(Convert({"LOADTL/7"}));
  char line[kMaxPointLine];
  for (std::size_t n = 0; n < op.points.size(); ++n) expected.append(line, FormatPointLine(op.points[n], line));

  const struct {
    std::size_t chunk;  // about 100 bytes a point: 1 KiB is a run of 11 points
    unsigned threads;
  } cases[] = {{100, 1}, {100, 4}, {1024, 2}, {1024, 3}, {1 << 16, 1}, {1 << 16, 2}, {1 << 16, 8}, {1 << 20, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "chunk " << c.chunk << ", " << c.threads << " threads");
    std::string text;
    std::size_t pieces = 0;
    FormatPathFile(op, [&](std::string_view piece) { text.append(piece), ++pieces; }, c.chunk, c.threads);
    EXPECT_TRUE(text == expected) << "first difference at byte "
                                  << std::mismatch(text.begin(), text.end(), expected.begin(), expected.end()).first -
                                         text.begin();
    if (c.chunk < (1 << 20)) {
      EXPECT_GT(pieces, 3u);
    }
  }
}

TEST(PathWriter, ReplacesAnEarlierFileWhole) {
  test::TempDir dir;
  const auto path = dir / "vantrel.path";
  ToolpathOperation big = Convert({"GOTO/1,2,3", "GOTO/4,5,6", "GOTO/7,8,9"});
  ASSERT_TRUE(WritePathFile(big, path));
  ASSERT_TRUE(WritePathFile(Convert({}), path));
  EXPECT_EQ(test::ReadBytes(path), kHeaderOnly);
  EXPECT_EQ(test::FileNames(dir.path()), std::vector<std::string>{"vantrel.path"});
}

TEST(PathWriter, MissingFolderFailsWithoutCreatingIt) {
  test::TempDir dir;
  EXPECT_FALSE(WritePathFile(Convert({}), dir / "missing" / "vantrel.path"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace kelvo
