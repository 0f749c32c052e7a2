#include "conversion/apt_reader.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "base/file_io.h"
#include "conversion/text_fields.h"
#include "conversion/text_reader.h"
#include "conversion/tool_angles.h"
#include "base/number_text.h"
#include "test_files.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace kelvo {
namespace {

ToolpathOperation Read(std::initializer_list<const char*> lines) {
  ToolpathOperation op;
  StartOperation(op);
  AptReader reader(op);
  for (const char* line : lines) reader.ProcessLine(line);
  return op;
}

struct PointCase {
  const char* name;
  std::vector<const char*> lines;
  std::vector<std::vector<double>> points;  // feedMove, x, y, z, a, b, c, feed
};

// Angles are checked by value here; their exact branches have their own tests.
const std::vector<PointCase>& PointCases() {
  static const std::vector<PointCase> cases = {
      {"ThreeValuesUseInitialAxisAndFeed", {"GOTO/10,20,30"}, {{1, 10, 20, 30, 0, 0, 0, 200}}},
      {"InchScalesPositionsNotAxis", {"UNITS/INCH", "GOTO/10,20,30,0,0,1"}, {{1, 254, 508, 762, 0, 0, 0, 200}}},
      {"UnitsMmChangesNothing", {"UNITS/MM", "GOTO/1,2,3"}, {{1, 1, 2, 3, 0, 0, 0, 200}}},
      {"AxisIsModal",
       {"GOTO/1,2,3,0,0,-1", "GOTO/4,5,6", "GOTO/4,5,6,0,0,0"},
       {{1, 1, 2, 3, 0, 180, 0, 200}, {1, 4, 5, 6, 0, 180, 0, 200}, {1, 4, 5, 6, 0, 180, 0, 200}}},
      {"AxisIsNotNormalised", {"GOTO/1,2,3,0,0,2", "GOTO/1,1,1"}, {{1, 1, 2, 3, 0, 180, 0, 200}, {1, 1, 1, 1, 0, 180, 0, 200}}},
      {"OneValue", {"GOTO/5"}, {{1, 5, 0, 0, 0, 0, 0, 200}}},
      {"NoArgumentsNoPoint", {"GOTO/", "GOTO", "GOTO  "}, {}},
      {"BlankArgumentIsAPoint", {"GOTO/ "}, {{1, 0, 0, 0, 0, 0, 0, 200}}},
      {"PointNameCut", {"GOTO/1,2,3 PT5"}, {{1, 1, 2, 3, 0, 0, 0, 200}}},
      {"PointNameCutLeavesNothing", {"GOTO/PT1"}, {}},
      {"ValuesAfterSixthIgnored", {"GOTO/1,2,3,0,0,1,99,98"}, {{1, 1, 2, 3, 0, 0, 0, 200}}},
      {"FeedIpm", {"FEDRAT/IPM,100", "GOTO/0,0,0"}, {{1, 0, 0, 0, 0, 0, 0, 42.333}}},
      {"FeedIpmAfterValue", {"FEDRAT/100,IPM", "GOTO/0,0,0"}, {{1, 0, 0, 0, 0, 0, 0, 42.333}}},
      {"FeedMmpm", {"FEDRAT/500,MMPM", "GOTO/0,0,0"}, {{1, 0, 0, 0, 0, 0, 0, 8.33}}},
      {"FeedPlainMetric", {"FEDRAT/500", "GOTO/0,0,0"}, {{1, 0, 0, 0, 0, 0, 0, 8.33}}},
      {"FeedPlainInch", {"UNITS/INCH", "FEDRAT/500", "GOTO/0,0,0"}, {{1, 0, 0, 0, 0, 0, 0, 211.665}}},
      {"FeedZero", {"FEDRAT/0", "GOTO/0,0,0"}, {{1, 0, 0, 0, 0, 0, 0, 0}}},
      {"FeedWithoutSlash", {"FEDRAT", "GOTO/0,0,0"}, {{1, 0, 0, 0, 0, 0, 0, 200}}},
      {"FeedTakesFirstNonZero", {"FEDRAT/0,MMPM,600", "GOTO/0,0,0"}, {{1, 0, 0, 0, 0, 0, 0, 9.996}}},
      {"RapidIsOneShot",
       {"RAPID", "$$ between", "GOTO/1,0,0", "GOTO/2,0,0"},
       {{0, 1, 0, 0, 0, 0, 0, 200}, {1, 2, 0, 0, 0, 0, 0, 200}}},
      {"RapidOnTheGotoLine", {"RAPID GOTO/1,0,0"}, {{0, 1, 0, 0, 0, 0, 0, 200}}},
      {"CommentLines", {"$$ GOTO/1,2,3", "\t  $$ GOTO/1,2,3"}, {}},
      {"TrailingCommentReadsAsText", {"GOTO/1,2,3 $$ note"}, {{1, 1, 2, 3, 0, 0, 0, 200}}},
      {"LowerCaseIgnored", {"goto/1,2,3"}, {}},
      {"IndentedByTabs", {"\t\tGOTO/1,2,3"}, {{1, 1, 2, 3, 0, 0, 0, 200}}},
      {"SubstringMatch", {"PPRINT/MOVE GOTO/1,2,3"}, {{1, 0, 2, 3, 0, 0, 0, 200}}},
      {"DollarContinuationStandsAlone", {"GOTO/1,2,3,$", "0,0,-1"}, {{1, 1, 2, 3, 0, 0, 0, 200}}},
      {"SpacesAroundValues", {"GOTO  /   -3.5,   4.25 ,\t1 "}, {{1, -3.5, 4.25, 1, 0, 0, 0, 200}}},
      {"SpacesAndACr", {"GOTO / 1,2\r,3", "GOTO/4,5\r,6"}, {{1, 1, 2, 3, 0, 0, 0, 200}, {1, 4, 5, 6, 0, 0, 0, 200}}},
      {"LongNumbers", {"GOTO/9007199254740993,-900719925474099.3,+.5"},
       {{1, 9007199254740993.0, -900719925474099.3, 0.5, 0, 0, 0, 200}}},
      {"LoadtlWithoutArgumentsEndsLine", {"LOADTL RAPID", "GOTO/1,2,3"}, {{1, 1, 2, 3, 0, 0, 0, 200}}},
  };
  return cases;
}

TEST(AptReader, PointsFromLines) {
  for (const auto& t : PointCases()) {
    SCOPED_TRACE(t.name);
    ToolpathOperation op;
    StartOperation(op);
    AptReader reader(op);
    for (const char* line : t.lines) reader.ProcessLine(line);
    ASSERT_EQ(op.points.size(), t.points.size());
    for (std::size_t n = 0; n < t.points.size(); ++n) {
      const ToolpathPoint& p = op.points[n];
      const auto& e = t.points[n];
      EXPECT_EQ(p.feedMove, static_cast<int>(e[0])) << "point " << n;
      const double got[] = {p.x, p.y, p.z, p.a, p.b, p.c, p.feed};
      for (int f = 0; f < 7; ++f) EXPECT_NEAR(got[f], e[f + 1], 1e-9) << "point " << n << " field " << f;
    }
  }
}

struct HeaderCase {
  const char* name;
  std::vector<const char*> lines;
  int toolNumber;
  int spindleSpeed;
};

TEST(AptReader, ToolAndSpindleFromLines) {
  const HeaderCase cases[] = {
      {"Defaults", {}, 1, 0},
      {"Loadtl", {"LOADTL/12"}, 12, 0},
      {"LoadtlWithMore", {"LOADTL/7,LENGTH,100"}, 7, 0},
      {"LoadtlAlone", {"LOADTL"}, 1, 0},
      {"LastLoadtlWins", {"LOADTL/4", "GOTO/1", "LOADTL/9"}, 9, 0},
      {"SpindleRpmClw", {"SPINDL/1200,RPM,CLW"}, 1, 1200},
      {"SpindleRpmFirst", {"SPINDL/RPM,1500"}, 1, 1500},
      {"SpindleNoValue", {"SPINDL/1200", "SPINDL/RPM"}, 1, 0},
      {"SpindleNegative", {"SPINDL/-300"}, 1, -300},
      {"SpindleOnOff", {"SPINDL/1200", "SPINDL/ON", "SPINDL/OFF"}, 1, 1200},
      {"OnInsideAWord", {"SPINDL/1200", "SPINDL/800,CONST"}, 1, 1200},
      {"OverflowClamps", {"LOADTL/999999999999999999999999999999", "SPINDL/-99999999999999999999"},
       2147483647, -2147483647 - 1},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    ToolpathOperation op;
    StartOperation(op);
    AptReader reader(op);
    for (const char* line : t.lines) reader.ProcessLine(line);
    EXPECT_EQ(op.ToolNumber, t.toolNumber);
    EXPECT_EQ(op.SpindleSpeed, t.spindleSpeed);
  }
}

TEST(AptReader, AngleSignsReachThePoint) {
  const ToolpathOperation op = Read({"GOTO/0,0,0,1,0,0", "GOTO/0,0,0,0,0,1"});
  ASSERT_EQ(op.points.size(), 2u);
  EXPECT_TRUE(std::signbit(op.points[0].c));
  EXPECT_FALSE(std::signbit(op.points[1].c));
}

// A plain GOTO line is a statement of its own that the motion check need not
// split: it must be one exactly when the general reading would make the same
// point of it and the check would find nothing in it. Counting digits without
// making the numbers (a scan that makes no points) says the same.
TEST(AptReader, TellsPlainGotoLines) {
  const struct {
    const char* line;
    bool plain;
  } cases[] = {
      {"GOTO/1,2,3", true},
      {"  GOTO/-1.5,.25,3.,0,0,1", true},
      {"GOTO  /  1 , 2 ,\t3 ", true},
      {"GOTO / 1,2\r,3", false},  // a CR inside: the check looks at it
      {"\rGOTO / 1,2,3", false},
      {"GOTO/1,2\r,3", true},
      {"GOTO/1,2,3 $$ 0,0,1", false},
      {"GOTO/1,2,3,$", false},
      {"GOTO/1,2,3 PT5", false},
      {"GOTO/1e3,2,3", false},
      {"GOTO/1,,3", false},
      {"GOTO/1,2,3,4,5,6,7", false},
      {"GOTO/1 2,3", false},
      {"GOTOX/1,2,3", false},
      {"GOTO/", false},
      {"GOTO/900719925474099.2,0,0", true},       // 15 digits
      {"GOTO/9007199254740992,0,0", true},        // 2^53, 16 digits
      {"GOTO/9007199254740993,0,0", false},       // beyond 2^53
      {"GOTO/1234567890.123456789,0,0", false},   // 19 digits, beyond 2^53
      {"GOTO/000000000000000.0001,0,0", true},    // 19 digits, within it
      {"GOTO/12345678901234567890,0,0", false},   // 20 digits
  };
  for (const auto& c : cases) {
    for (const bool makePoint : {true, false}) {
      ToolpathOperation op;
      StartOperation(op);
      AptReader reader(op);
      bool plain = !c.plain;
      reader.ProcessLine(c.line, makePoint, plain);
      EXPECT_EQ(plain, c.plain) << c.line << (makePoint ? "" : ", no point made");
    }
  }
}

// Plain numbers as the reading takes them straight, by hand: one to six
// fields between commas, each blanks, [sign] digits [. digits] (a digit at
// least, up to 19, more than 15 only within 2^53), blanks.
bool PlainByHand(std::string_view text) {
  for (int fields = 1;; ++fields) {
    const std::size_t comma = text.find(',');
    std::string_view field = text.substr(0, comma);
    while (!field.empty() && IsSpace(field.front())) field.remove_prefix(1);
    while (!field.empty() && IsSpace(field.back())) field.remove_suffix(1);
    if (!field.empty() && (field[0] == '+' || field[0] == '-')) field.remove_prefix(1);
    std::uint64_t value = 0;
    int digits = 0;
    bool point = false;
    for (const char c : field) {
      if (c == '.' && !point) {
        point = true;
      } else if (c >= '0' && c <= '9') {
        if (++digits <= 19) value = value * 10 + static_cast<std::uint64_t>(c - '0');
      } else {
        return false;
      }
    }
    if (fields > 6 || digits == 0 || digits > 19 || (digits > 15 && value > (std::uint64_t{1} << 53))) return false;
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// Lines made up of what plain numbers are made of, and a few bytes that end
// them: the reading and the check's count tell plain exactly the lines that
// are, and the reading makes of them the numbers the general rules make.
TEST(AptReader, PlainLinesAreToldAndReadAsByHand) {
  std::mt19937 random(7);
  const std::string alphabet = "0123456789.,,,+- \t\re";
  std::uniform_int_distribution<std::size_t> length(0, 40), pick(0, alphabet.size() - 1), digits(1, 9);
  int plainLines = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    for (std::size_t k = length(random); k > 0; --k) {
      // Runs of digits, so that long numbers (more than 15 digits) come up too.
      const char c = alphabet[pick(random)];
      text.append(c >= '0' && c <= '9' ? digits(random) : 1, c);
    }
    const std::string line = "GOTO/" + text;
    const bool expected = PlainByHand(text);
    for (const bool makePoint : {true, false}) {
      ToolpathOperation op;
      AptReader reader(op);
      bool plain = !expected;
      reader.ProcessLine(line, makePoint, plain);
      ASSERT_EQ(plain, expected) << line << (makePoint ? "" : ", no point made");
      if (!plain || !makePoint) continue;
      double v[6];
      PointValuesAsRead(ArgumentsAsRead(line), v);
      const ToolpathPoint& p = op.points[0];
      EXPECT_EQ(std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(v[0])) << line;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(p.y), std::bit_cast<std::uint64_t>(v[1])) << line;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(p.z), std::bit_cast<std::uint64_t>(v[2])) << line;
      if (v[3] != 0 || v[4] != 0 || v[5] != 0) {
        const ToolAngles angles = ComputeToolAngles(v[3], v[4], v[5]);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(p.a), std::bit_cast<std::uint64_t>(angles.a)) << line;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(p.b), std::bit_cast<std::uint64_t>(angles.b)) << line;
      }
    }
    plainLines += expected;
  }
  EXPECT_GT(plainLines, 5000);  // the lines are not all refused
}

// What the reader says it did with a line is what it did: the report on the
// standard reading is built from these bits.
TEST(AptReader, SaysWhatItDidWithEachLine) {
  const struct {
    const char* line;
    unsigned done;
  } cases[] = {
      {"GOTO/1,2,3", kLinePoint},
      {"  GOTO/1,2,3 PT5", kLinePoint},
      {"$$ GOTO/1,2,3", 0},
      {"PPRINT GOTO/1,2,3", kLinePoint},
      {"GOTO", 0},
      {"UNITS/INCH", kLineSetInch},
      {"UNITS/MM", 0},
      {"LOADTL/4", kLineSetTool},
      {"LOADTL RAPID GOTO/1,2,3", kLineSetTool | kLineSetRapid | kLinePoint},
      {"LOADTL RAPID", 0},  // a keyword without arguments ends the line
      {"SPINDL/1200,RPM", kLineSetSpindle},
      {"SPINDL/ON", 0},
      {"SPINDL/1200,CONST", 0},  // "ON" inside "CONST"
      {"FEDRAT/10,IPM", kLineSetFeed | kLineFeedInInch},
      {"FEDRAT/600,MMPM", kLineSetFeed},
      {"RAPID", kLineSetRapid},
      {"CIRCLE/0,0,0,0,0,1", 0},
  };
  for (const auto& c : cases) {
    ToolpathOperation op;
    StartOperation(op);
    AptReader reader(op);
    EXPECT_EQ(reader.ProcessLine(c.line), c.done) << c.line;
    EXPECT_EQ(op.points.size(), (c.done & kLinePoint) ? 1u : 0u) << c.line;
  }
}

TEST(SplitArguments, FieldsBetweenCommas) {
  const struct {
    const char* text;
    std::vector<std::string> fields;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a,b,c", {"a", "b", "c"}},
      {"a,", {"a", ""}},
      {"a,,b", {"a", "", "b"}},
      {" ", {" "}},
  };
  std::vector<std::string_view> fields;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitArguments(c.text, fields), static_cast<int>(c.fields.size()));
    EXPECT_THAT(std::vector<std::string>(fields.begin(), fields.end()), ::testing::ElementsAreArray(c.fields));
  }
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

// Reads `text` line by line, and in tiny blocks side by side, and expects the
// same operation bit for bit.
void ExpectBlocksReadAsLines(const std::filesystem::path& file, std::size_t blockBytes) {
  auto read = [&](unsigned threads) {
    InputFile input;
    EXPECT_TRUE(input.Open(file));
    TextReader reader(input);
    ToolpathOperation op;
    StartOperation(op);
    ReadAptFile(reader, op, threads, blockBytes);
    return op;
  };
  const ToolpathOperation lines = read(1);
  const ToolpathOperation blocks = read(3);
  EXPECT_EQ(blocks.ToolNumber, lines.ToolNumber);
  EXPECT_EQ(blocks.SpindleSpeed, lines.SpindleSpeed);
  ASSERT_EQ(blocks.points.size(), lines.points.size());
  auto bits = [](const ToolpathPoint& p) {
    std::array<std::uint64_t, 8> b{static_cast<std::uint64_t>(p.feedMove)};
    const double fields[] = {p.x, p.y, p.z, p.a, p.b, p.c, p.feed};
    std::memcpy(&b[1], fields, sizeof fields);
    return b;
  };
  for (std::size_t n = 0; n < lines.points.size(); ++n) ASSERT_EQ(bits(blocks.points[n]), bits(lines.points[n])) << "point " << n;
}

TEST(AptReaderBlocks, ModalStateCarriesAcrossBlocks) {
  // Every kind of modal state changes near block boundaries for some block size.
  const char* kText =
      "RAPID\nGOTO/1,2,3\nFEDRAT/500\nGOTO/4,5,6,0,0,-1\nGOTO/7,8,9\nRAPID\n$$ x\n\nLOADTL/4\nGOTO/1,1,1\n"
      "UNITS/INCH\nGOTO/2,2,2\nFEDRAT/100\nGOTO/3,3,3,1,0,0\nSPINDL/900,RPM\nRAPID\nFEDRAT/50,MMPM\nGOTO/4\n"
      "GOTO/5,0,0,0,0,0\nFEDRAT/7\nSPINDL/OFF\nGOTO/6\nLOADTL/8\nGOTO/7,1,1,0,1,0\nRAPID\n";
  test::TempDir dir;
  std::string text;
  for (int n = 0; n < 3; ++n) text += kText;
  test::WriteBytes(dir / "modal.apt", text);
  test::WriteBytes(dir / "inch-late.apt", std::string("FEDRAT/300\nGOTO/1,2,3\n") + text);
  // Feeds of -0 and 0 before the units are known: equal as numbers, not as text.
  test::WriteBytes(dir / "signed-zero.apt", "FEDRAT/-0\nGOTO/1,2,3\nFEDRAT/0\nGOTO/4,5,6\nFEDRAT/-0\nGOTO/7\n");
  for (std::size_t bytes : {1, 7, 16, 33, 100}) {
    SCOPED_TRACE(bytes);
    ExpectBlocksReadAsLines(dir / "modal.apt", bytes);
    ExpectBlocksReadAsLines(dir / "inch-late.apt", bytes);
    ExpectBlocksReadAsLines(dir / "signed-zero.apt", bytes);
  }
}

// Our own files in the shapes real CAM output takes (tests/data): what the
// standard reading makes of them, and the same in blocks of every size.
TEST(AptReaderFixtures, RealWorldShapes) {
  const struct {
    const char* file;
    std::size_t points, rapidPoints;
    std::int32_t tool, spindle;
  } cases[] = {
      {"creo-mm-drilling.ncl", 3, 1, 7, 1200},
      {"creo-mm-roughing.ncl", 9, 3, 4, 6500},
      {"ncl-multax.as", 5, 0, 1, 0},
      {"nx-inch-5axis.cls", 10, 3, 1, 0},
      {"nx-mm-nurbs.clsf", 5, 3, 1, 0},
      {"swcam-mm-3plus2.apt", 10, 4, 1, 8000},
  };
  const auto files = test::DataFiles();
  ASSERT_EQ(files.size(), std::size(cases));
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.file);
    ASSERT_EQ(files[i].filename(), c.file);
    ToolpathOperation op;
    op.op_id = op.op_num = op.ToolNumber = 1;
    {  // closed again before the block reads: the input is opened without sharing
      InputFile input;
      ASSERT_TRUE(input.Open(files[i]));
      TextReader reader(input);
      ReadAptFile(reader, op, 1, TextReader::kChunk);
    }
    EXPECT_EQ(op.points.size(), c.points);
    std::size_t rapid = 0;
    for (std::size_t n = 0; n < op.points.size(); ++n) rapid += op.points[n].feedMove == 0;
    EXPECT_EQ(rapid, c.rapidPoints);
    EXPECT_EQ(op.ToolNumber, c.tool);
    EXPECT_EQ(op.SpindleSpeed, c.spindle);
    for (std::size_t bytes : {1, 40, 4096}) {
      SCOPED_TRACE(bytes);
      ExpectBlocksReadAsLines(files[i], bytes);
    }
  }
}

TEST(AptReaderBlocks, RealWorldFilesReadTheSameInBlocks) {
  const auto corpus = test::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << test::kNoCorpus;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    ExpectBlocksReadAsLines(entry.path(), 4096);
  }
}

}  // namespace
}  // namespace kelvo
