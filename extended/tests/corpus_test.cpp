// The shared samples of real CAM output through both readings.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/code_page.h"
#include "base/file_io.h"
#include "conversion/text_fields.h"
#include "conversion/text_reader.h"
#include "extended/default_scan.h"
#include "extended/extended_reader.h"
#include "extended/machine_state.h"
#include "extended/outcome_text.h"
#include "extended/statements.h"
#include "test_files.h"

namespace kelvo::extended {
namespace {

// The whole file, read the way a conversion reads it.
std::optional<std::string> LoadAptText(const std::filesystem::path& path) {
  InputFile file;
  if (!file.Open(path)) return std::nullopt;
  const std::optional<LeadByteTable> doubleByte = AnsiCodePageLeadBytes();
  TextReader reader(file, doubleByte ? &*doubleByte : nullptr);
  return ReadAllText(reader);
}

struct CorpusCase {
  const char* file;
  std::size_t defaultPoints, extendedPoints;
  std::size_t arcs, splines;
  bool inch;
  int tool;
  bool ownFixture = false;  // in tests/data, else in the external sample folder
};

// Our own files in the same shapes, so that a clone without the samples
// reads them too.
const CorpusCase kFixtures[] = {
    {"creo-mm-drilling.ncl", 3, 19, 0, 0, false, 7, true},
    {"creo-mm-roughing.ncl", 9, 43, 2, 0, false, 4, true},
    {"ncl-multax.as", 5, 5, 0, 0, false, 1, true},
    {"nx-inch-5axis.cls", 10, 207, 2, 0, true, 3, true},
    {"nx-mm-nurbs.clsf", 5, 35, 0, 1, false, 5, true},
    {"swcam-mm-3plus2.apt", 10, 27, 1, 0, false, 2, true},
};

// Default point counts are the files' GOTO statements; the extended reading
// adds the points of arcs and splines.
const CorpusCase kCorpus[] = {
    {"creo_bohren_1.ncl.8", 4, 26, 0, 0, false, 1},
    {"creo_schruppen_1.ncl.1", 5590, 7484, 419, 0, false, 1},
    {"ncl_pmill_test1_4.as", 3716, 3716, 0, 0, false, 1},
    {"nx_3_PAZ_125_N2.cls", 640, 7720, 300, 0, false, 1},
    {"nx_inch_APT_Project2.txt", 10585, 12812, 146, 0, true, 3},
    {"nx_inch_APT_Variable_Axis.txt", 348, 348, 0, 0, true, 1},
    {"nx_nurbs.clsf", 78, 4562, 0, 70, false, 1},
    {"nx_ust_a.cls", 546, 546, 0, 0, false, 2},
    {"nx_ust_a2.cls", 20057, 20057, 0, 0, false, 2},
    {"swcam_Teste-Metrologia.apt", 454, 2135, 65, 0, false, 1},
};

void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.file; }

constexpr double kTolerance = 0.01;

std::size_t Statements(const std::string& text, const char* word) {
  std::size_t n = 0;
  Statement s;
  for (StatementReader reader(text); reader.Next(s);) n += s.word == word;
  return n;
}

Vec3 At(const ToolpathPoint& p) { return {p.x, p.y, p.z}; }

double RadiusOf(const ArcRecord& arc, Vec3 p) {
  const Vec3 s = p - arc.centre;
  return Length(s - Dot(s, arc.axis) * arc.axis);
}

class Corpus : public testing::TestWithParam<CorpusCase> {
 protected:
  // The case's folder; empty (and the test skipped) without the samples.
  std::filesystem::path Dir() const { return GetParam().ownFixture ? test::DataDir() : test::CorpusDir(); }
};

TEST_P(Corpus, ReadsEveryMotionStatement) {
  const std::filesystem::path dir = Dir();
  if (dir.empty()) GTEST_SKIP() << test::kNoCorpus;
  const CorpusCase& c = GetParam();
  const std::optional<std::string> text = LoadAptText(dir / c.file);
  ASSERT_TRUE(text);

  const DefaultReading plain = ReadAsDefault(*text);
  EXPECT_EQ(plain.op.points.size(), c.defaultPoints);
  EXPECT_EQ(Statements(*text, "GOTO"), c.defaultPoints);

  const ExtendedReading r = ReadExtendedApt(*text, {kTolerance, std::nullopt});
  EXPECT_EQ(r.op.points.size(), c.extendedPoints);
  EXPECT_EQ(r.arcs.size(), c.arcs);
  EXPECT_EQ(Statements(*text, "CIRCLE"), c.arcs);
  EXPECT_EQ(r.splines, c.splines);
  EXPECT_EQ(Statements(*text, "NURBS"), c.splines);
  EXPECT_EQ(r.inch, c.inch);
  EXPECT_EQ(r.op.ToolNumber, c.tool);
  // Frames that move the points are named (neither reading applies them),
  // the same ones the standard reading's check names.
  std::vector<PassedOverEntry> moving, named;
  for (const PassedOverEntry& e : plain.passedOver.entries()) {
    if (IsFrameWord(e.word) && e.how.id == HowId::kPassedOver) moving.push_back({e.word, HowId::kFrameNotApplied, e.count, e.lines});
  }
  for (const PassedOverEntry& e : r.passedOver.entries()) {
    if (e.how.id == HowId::kFrameNotApplied) named.push_back(e);
    else EXPECT_EQ(Worded(e.how), "passed over") << e.word << " at line " << e.lines.front();
  }
  EXPECT_EQ(named, moving);
}

struct Split {
  std::size_t line, lastLine;
  bool comment;
  std::string word, spelled;
  std::vector<std::string> args;
  bool operator==(const Split&) const = default;
};

// Read in blocks of a few bytes, one line at a time, a file gives the same
// statements and the same scan as read whole: no statement, comment or
// line number breaks where a block ends.
TEST_P(Corpus, BlocksReadAsTheWholeText) {
  const std::filesystem::path dir = Dir();
  if (dir.empty()) GTEST_SKIP() << test::kNoCorpus;
  const std::filesystem::path path = dir / GetParam().file;
  const std::string text = *LoadAptText(path);
  std::vector<Split> whole;
  Statement s;
  const auto split = [](const Statement& t) { return Split{t.line, t.lastLine, t.comment, t.word, t.spelled, t.args}; };
  for (StatementReader reader(text); reader.Next(s);) whole.push_back(split(s));
  ASSERT_FALSE(whole.empty());
  const DefaultReading wholeScan = ReadAsDefault(text);
  const std::optional<LeadByteTable> doubleByte = AnsiCodePageLeadBytes();
  // Blocks of a line or two carry the rest of a read along each time: for
  // our small files only.
  std::vector<std::size_t> sizes = {4096};
  if (GetParam().ownFixture) sizes.insert(sizes.end(), {1, 37});
  for (const std::size_t blockBytes : sizes) {
    const unsigned threads = blockBytes == 37 ? 1 : 3;  // one line at a time, or side by side
    SCOPED_TRACE("blocks of " + std::to_string(blockBytes));
    std::vector<Split> blocks;
    {
      InputFile file;  // one at a time: Windows opens the samples without sharing
      ASSERT_TRUE(file.Open(path));
      TextReader reader(file, doubleByte ? &*doubleByte : nullptr);
      StatementSplitter splitter;
      LineBuffer block;
      while (reader.ReadBlockInto(block, blockBytes)) {
        ForEachLine(block.text(), [&](std::string_view line) {
          if (splitter.Add(line, s)) blocks.push_back(split(s));
        });
      }
      if (splitter.End(s)) blocks.push_back(split(s));
    }
    EXPECT_EQ(blocks, whole);

    InputFile file;
    ASSERT_TRUE(file.Open(path));
    TextReader reader(file, doubleByte ? &*doubleByte : nullptr);
    const DefaultReading scan = ScanAsDefault(reader, threads, blockBytes);
    EXPECT_TRUE(scan.op.points.empty());
    EXPECT_EQ(scan.points, wholeScan.points);
    EXPECT_EQ(scan.op.ToolNumber, wholeScan.op.ToolNumber);
    EXPECT_EQ(scan.op.SpindleSpeed, wholeScan.op.SpindleSpeed);
    EXPECT_EQ(scan.inch, wholeScan.inch);
    EXPECT_EQ(scan.unitsFrom, wholeScan.unitsFrom);
    EXPECT_EQ(scan.ipmLine, wholeScan.ipmLine);
    ASSERT_EQ(scan.passedOver.entries().size(), wholeScan.passedOver.entries().size());
    for (std::size_t i = 0; i < scan.passedOver.entries().size(); ++i) {
      const PassedOverEntry &a = scan.passedOver.entries()[i], &b = wholeScan.passedOver.entries()[i];
      EXPECT_EQ(std::tie(a.word, a.how, a.count, a.lines), std::tie(b.word, b.how, b.count, b.lines));
    }
    EXPECT_EQ(scan.passedOver.others(), wholeScan.passedOver.others());
  }
}

// Rows of plain GOTO lines, which the scan side by side takes at once between
// statements: long and short rows, a row whose first line continues a
// statement, and rows that blocks cut, are found and counted as line by line.
TEST(ScanSideBySide, RowsOfPlainGotoLinesCountAsLineByLine) {
  std::string text = "UNITS/MM\r\nLOADTL/2\r\nSPINDL/9000\r\n";
  const auto rows = [&text](int count) {
    for (int n = 0; n < count; ++n) text += "GOTO/" + std::to_string(n) + ".5,-2,3,0,0,1\r\n";
  };
  rows(40);
  text += "CIRCLE/0,0,0,0,0,1,5\r\n";
  rows(3);
  text += "PPRINT/A REMARK $\r\n";  // continued: the next GOTO line belongs to it
  rows(20);
  text += "$$ a comment\r\nLOADTL/3\r\n";
  rows(9);
  text += "CYCLE/DRILL\r\n";
  rows(30);
  const DefaultReading whole = ReadAsDefault(text);
  test::TempDir dir;
  test::WriteBytes(dir / "rows.apt", text);
  for (const std::size_t blockBytes : {std::size_t{64}, std::size_t{300}, std::size_t{1} << 20}) {
    SCOPED_TRACE("blocks of " + std::to_string(blockBytes));
    InputFile file;
    ASSERT_TRUE(file.Open(dir / "rows.apt"));
    TextReader reader(file);
    const DefaultReading scan = ScanAsDefault(reader, 2, blockBytes);
    EXPECT_EQ(scan.points, whole.points);
    EXPECT_EQ(scan.op.ToolNumber, 3);
    ASSERT_EQ(scan.passedOver.entries().size(), whole.passedOver.entries().size());
    for (std::size_t i = 0; i < scan.passedOver.entries().size(); ++i) {
      const PassedOverEntry &a = scan.passedOver.entries()[i], &b = whole.passedOver.entries()[i];
      EXPECT_EQ(std::tie(a.word, a.how, a.count, a.lines), std::tie(b.word, b.how, b.count, b.lines));
    }
  }
  EXPECT_EQ(whole.points, 102u);  // every GOTO line makes its point, the one in the remark too
}

// Every arc starts at the point before it and ends on its GOTO; both lie on
// its circle within the tolerance, and no chord cuts deeper into it.
TEST_P(Corpus, ArcsLandOnTheirGotoWithinTheTolerance) {
  const std::filesystem::path dir = Dir();
  if (dir.empty()) GTEST_SKIP() << test::kNoCorpus;
  const CorpusCase& c = GetParam();
  const std::string text = *LoadAptText(dir / c.file);
  const ExtendedReading r = ReadExtendedApt(text, {kTolerance, std::nullopt});
  for (const ArcRecord& arc : r.arcs) {
    SCOPED_TRACE("CIRCLE at line " + std::to_string(arc.line));
    const Vec3 start = At(r.op.points[arc.first - 1]), end = At(r.op.points[arc.end]);
    if (arc.radius) {
      EXPECT_NEAR(RadiusOf(arc, start), *arc.radius, kTolerance);
      EXPECT_NEAR(RadiusOf(arc, end), *arc.radius, kTolerance);
    }
    double worstSag = 0;
    for (std::size_t i = arc.first; i <= arc.end; ++i) {
      const Vec3 a = At(r.op.points[i - 1]), b = At(r.op.points[i]);
      const double sag = (RadiusOf(arc, a) + RadiusOf(arc, b)) / 2 - RadiusOf(arc, 0.5 * (a + b));
      worstSag = std::max(worstSag, sag);
    }
    EXPECT_LE(worstSag, kTolerance);
  }
  // The GOTO after each CIRCLE, as the file gives it.
  std::vector<Vec3> ends;
  bool circle = false;
  Statement s;
  for (StatementReader reader(text); reader.Next(s);) {
    if (s.word == "CIRCLE") circle = true;
    if (s.word != "GOTO" || !circle) continue;
    const double scale = c.inch ? 25.4 : 1.0;
    ends.push_back({*NumberValue(s.args[0]) * scale, *NumberValue(s.args[1]) * scale, *NumberValue(s.args[2]) * scale});
    circle = false;
  }
  ASSERT_EQ(ends.size(), r.arcs.size());
  for (std::size_t i = 0; i < ends.size(); ++i) {
    EXPECT_LT(Length(At(r.op.points[r.arcs[i].end]) - ends[i]), 1e-9) << "CIRCLE at line " << r.arcs[i].line;
  }
}

// Where an arc joins the move before or after it along its tangent, the tool
// goes on the same way: it does not turn back on itself. This is what settles
// which way each CIRCLE form turns.
TEST_P(Corpus, ArcsGoOnAlongTheMovesTheyJoin) {
  // Our fixtures are written by hand and too short to settle a direction.
  if (GetParam().ownFixture) GTEST_SKIP() << "the real samples settle this";
  const std::filesystem::path dir = Dir();
  if (dir.empty()) GTEST_SKIP() << test::kNoCorpus;
  const ExtendedReading r = ReadExtendedApt(*LoadAptText(dir / GetParam().file), {kTolerance, std::nullopt});
  std::size_t joins = 0;
  const auto check = [&](const ArcRecord& arc, Vec3 on, Vec3 move, const char* where) {
    const Vec3 radial = on - arc.centre - Dot(on - arc.centre, arc.axis) * arc.axis;
    const Vec3 tangent = Cross(arc.axis, radial);
    if (!(Length(move) > 1e-6) || !(Length(tangent) > 1e-6)) return;
    const double cosine = Dot(Unit(move), Unit(tangent));
    if (std::fabs(cosine) < 0.99) return;  // a corner, not a tangent join
    ++joins;
    EXPECT_GT(cosine, 0) << where << " of the CIRCLE at line " << arc.line;
  };
  for (const ArcRecord& arc : r.arcs) {
    if (arc.first >= 2) {
      const Vec3 start = At(r.op.points[arc.first - 1]);
      check(arc, start, start - At(r.op.points[arc.first - 2]), "start");
    }
    if (arc.end + 1 < r.op.points.size()) {
      const Vec3 end = At(r.op.points[arc.end]);
      check(arc, end, At(r.op.points[arc.end + 1]) - end, "end");
    }
  }
  if (!r.arcs.empty()) {
    EXPECT_GT(joins, 10u);
  }
}

std::string CaseName(const testing::TestParamInfo<CorpusCase>& param) {
  std::string name = param.param.file;
  name.erase(std::remove_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }),
             name.end());
  return name;
}

// Where a file's GOTOs send the tool, read from its statements alone: each
// position (numbers or a named point) in order, and whether a cycle makes it
// a hole's top.
struct Target {
  std::size_t line;
  Vec3 at, axis;
  bool hole;
};

std::vector<Target> GotoTargets(const std::string& text, double scale) {
  std::vector<Target> targets;
  std::map<std::string, Vec3> named;
  bool cycle = false;
  Vec3 axis{0, 0, 1};
  Statement s;
  for (StatementReader reader(text, LineEnds::kAnyCr); reader.Next(s);) {
    std::vector<double> v;
    for (const std::string& a : s.args) {
      if (const auto n = NumberValue(a)) v.push_back(*n);
    }
    if (s.word.ends_with("POINT") && s.word.find('=') != std::string::npos && v.size() == 3) {
      named[std::string(Trim(std::string_view(s.word).substr(0, s.word.find('='))))] = {v[0], v[1], v[2]};
    } else if (s.word == "CYCLE" && !s.args.empty() && !IsWord(s.args[0], "INIT") && !IsWord(s.args[0], "AVOID")) {
      cycle = !IsWord(s.args[0], "OFF");
    } else if (s.word == "GOTO" && v.size() == s.args.size() && (v.size() == 3 || v.size() == 6)) {
      if (v.size() == 6) axis = Unit(Vec3{v[3], v[4], v[5]});
      targets.push_back({s.line, scale * Vec3{v[0], v[1], v[2]}, axis, cycle});
    } else if (s.word == "GOTO" && s.args.size() == 1 && named.count(s.args[0])) {
      targets.push_back({s.line, scale * named[s.args[0]], axis, cycle});
    }
  }
  return targets;
}

// The path goes to every place the statements name, in their order: a GOTO's
// point itself; a hole's top down its axis into the part, fed only along it.
TEST_P(Corpus, GoesWhereItsStatementsSay) {
  const std::filesystem::path dir = Dir();
  if (dir.empty()) GTEST_SKIP() << test::kNoCorpus;
  const std::optional<std::string> text = LoadAptText(dir / GetParam().file);
  ASSERT_TRUE(text);
  const ExtendedReading r = ReadExtendedApt(*text, {kTolerance, std::nullopt});
  const std::vector<Target> targets = GotoTargets(*text, r.inch ? 25.4 : 1.0);
  EXPECT_EQ(targets.size(), Statements(*text, "GOTO"));
  const auto onAxis = [](const Target& t, Vec3 p) { return Length(Cross(p - t.at, t.axis)) < 1e-6; };
  std::size_t next = 0, holes = 0;
  for (const Target& t : targets) {
    std::size_t i = next;
    for (; i < r.op.points.size(); ++i) {
      const Vec3 p = At(r.op.points[i]);
      if (t.hole ? onAxis(t, p) && Dot(p - t.at, t.axis) < -1e-9 : Length(p - t.at) < 1e-6) break;
    }
    ASSERT_LT(i, r.op.points.size()) << "the GOTO on line " << t.line << " is not in the path";
    if (t.hole) {
      ++holes;
      // Into the hole only along its axis, as a feed.
      EXPECT_EQ(r.op.points[i].feedMove, 1) << t.line;
      ASSERT_GT(i, 0u);
      EXPECT_TRUE(onAxis(t, At(r.op.points[i - 1]))) << t.line;
    }
    next = i + 1;
  }
  EXPECT_EQ(holes, r.holes);
}

INSTANTIATE_TEST_SUITE_P(Samples, Corpus, testing::ValuesIn(kCorpus), CaseName);
INSTANTIATE_TEST_SUITE_P(OwnFixtures, Corpus, testing::ValuesIn(kFixtures), CaseName);

// The helical entries of the NX pocketing job ("TIMES,7") descend at the 3
// degrees its ramp is set to only if TIMES counts the turns the way the
// reader takes it and the arcs turn the way their form says.
TEST(CorpusHelix, RampsAtThreeDegrees) {
  const std::filesystem::path dir = test::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << test::kNoCorpus;
  const ExtendedReading r = ReadExtendedApt(*LoadAptText(dir / "nx_inch_APT_Project2.txt"), {kTolerance, std::nullopt});
  std::size_t helices = 0;
  for (const ArcRecord& arc : r.arcs) {
    if (arc.turns == 0) continue;
    ++helices;
    double length = 0;
    for (std::size_t i = arc.first; i <= arc.end; ++i) length += Length(At(r.op.points[i]) - At(r.op.points[i - 1]));
    const double drop = std::fabs(Dot(At(r.op.points[arc.end]) - At(r.op.points[arc.first - 1]), arc.axis));
    EXPECT_NEAR(std::asin(drop / length) * 180 / 3.14159265358979, 3.0, 0.01) << "line " << arc.line;
  }
  EXPECT_EQ(helices, 2u);
}

// Creo's pecking cycle: both holes 3.5 deep below their GOTO, in steps of 1,
// fed at 50 mm/min, and nothing fed between them.
TEST(CorpusCycle, CreoHolesArePeckedToTheirDepth) {
  const std::filesystem::path dir = test::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << test::kNoCorpus;
  const ExtendedReading r = ReadExtendedApt(*LoadAptText(dir / "creo_bohren_1.ncl.8"), {kTolerance, std::nullopt});
  EXPECT_EQ(r.holes, 2u);
  std::vector<double> depths;
  for (std::size_t i = 1; i < r.op.points.size(); ++i) {
    const ToolpathPoint &p = r.op.points[i], &before = r.op.points[i - 1];
    if (p.feedMove == 0) continue;
    EXPECT_EQ(p.x, before.x) << i;
    EXPECT_NEAR(p.feed, 50 * 0.01666, 1e-9) << i;
    depths.push_back(p.z);
  }
  EXPECT_EQ(depths, (std::vector<double>{-0.5, -1.5, -2.5, -3.0, -0.5, -1.5, -2.5, -3.0}));
}

}  // namespace
}  // namespace kelvo::extended
