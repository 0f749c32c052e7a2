/*
 * Feeds APT text to ReadExtendedApt and compares the reading with expected values: points with
 * angles and feeds, tool, spindle, units, arcs, splines and the log of statements that were not
 * used. Short programs sit in tables, a rule or two per row, and each row gets its own reading, so
 * no state carries over to the next. Worded turns a logged outcome into the sentence the tables
 * hold, which makes the message text part of what is checked. One test also runs AptReader line by
 * line over a bundled example and compares the path files written from both readings. The last
 * test builds long programs in loops to go past the reader's limits.
 */
#include "extended/extended_reader.h"
#include "extended/outcome_text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "conversion/apt_reader.h"
#include "conversion/path_writer.h"
#include "conversion/text_reader.h"
#include "test_files.h"

namespace kelvo::extended {
namespace {

// One program and the points it must give, in path order. An empty list means that the text must
// give no point at all, as when GOTO stands inside a PPRINT remark.
struct PointCase {
  const char* name;
  const char* text;
  std::vector<std::vector<double>> points;  // feedMove, x, y, z, a, b, c, feed
};

// Units reach backwards when a feed is the only hint: in GOTO/1,0,0 followed by FEDRAT/IPM,10 the
// first point is already at x 25.4. Explicit UNITS statements instead count from where they stand,
// so the same GOTO/1,0,0 gives 1, then 25.4, then 1 again.
TEST(ExtendedReader, PointsFromStatements) {
  // A feed of 200 stands for points before any FEDRAT and is not scaled by units. Feeds per minute
  // are multiplied by 0.01666 in millimetres (600 gives 9.996) and by 0.42333 in inches (10 gives
  // 4.2333). Going through 25.4 * 0.01666 would give 4.23164 and fail. GODLTA/-5 after an axis of
  // 0,0,2 takes z from 4 to -1: the axis gives the direction, not the length of the step.
  const PointCase cases[] = {
      {"PlainGoto", "GOTO/10,20,30\n", {{1, 10, 20, 30, 0, 0, 0, 200}}},
      {"ContinuedGotoKeepsItsAxis", "GOTO/1,2,3,$\n0,1,0\n", {{1, 1, 2, 3, 90, 90, -90, 200}}},
      {"InlineCommentIgnored", "GOTO/1,2,3 $$ 7,8,9\n", {{1, 1, 2, 3, 0, 0, 0, 200}}},
      {"WordsNotSubstrings", "PPRINT/MOVE GOTO/1,2,3\nSPINDL/1200,CONST\n", {}},
      {"LowerCaseWords", "goto/1,2,3\n", {{1, 1, 2, 3, 0, 0, 0, 200}}},
      {"AllZeroAxisKeepsTheLast", "GOTO/1,2,3,0,0,-1\nGOTO/4,5,6,0,0,0\nGOTO/7,8,9\n",
       {{1, 1, 2, 3, 0, 180, -0.0, 200}, {1, 4, 5, 6, 0, 180, -0.0, 200}, {1, 7, 8, 9, 0, 180, -0.0, 200}}},
      {"InchFromTheFirstFeedForEarlierPointsToo", "GOTO/1,0,0\nFEDRAT/IPM,10\nGOTO/2,0,0\n",
       {{1, 25.4, 0, 0, 0, 0, 0, 200}, {1, 50.8, 0, 0, 0, 0, 0, 4.2333}}},
      {"UnitsInches", "UNITS/INCHES\nGOTO/1,0,0\n", {{1, 25.4, 0, 0, 0, 0, 0, 200}}},
      {"UnitsChangeWhereTheyStand", "UNIT/MM\nGOTO/1,0,0\nUNITS/INCH\nGOTO/1,0,0\nUNITS/MM\nGOTO/1,0,0\n",
       {{1, 1, 0, 0, 0, 0, 0, 200}, {1, 25.4, 0, 0, 0, 0, 0, 200}, {1, 1, 0, 0, 0, 0, 0, 200}}},
      {"FeedForms", "FEDRAT/600,MMPM\nGOTO/0,0,0\nFEDRAT/IPM,10\nGOTO/0,0,0\nFEDRAT/300\nGOTO/0,0,0\n",
       {{1, 0, 0, 0, 0, 0, 0, 9.996}, {1, 0, 0, 0, 0, 0, 0, 4.2333}, {1, 0, 0, 0, 0, 0, 0, 4.998}}},
      {"PlainFeedInInch", "UNITS/INCH\nFEDRAT/10\nGOTO/0,0,0\n", {{1, 0, 0, 0, 0, 0, 0, 4.2333}}},
      {"RapidIsOneShot", "RAPID/\nPAINT/COLOR,3\nGOTO/1,0,0\nGOTO/2,0,0\n",
       {{0, 1, 0, 0, 0, 0, 0, 200}, {1, 2, 0, 0, 0, 0, 0, 200}}},
      {"FromIsARapidStart", "FROM/0,0,100\nGOTO/0,0,10\n", {{0, 0, 0, 100, 0, 0, 0, 200}, {1, 0, 0, 10, 0, 0, 0, 200}}},
      {"GodltaByOffsetAndAlongTheAxis", "GOTO/1,2,3,0,0,2\nGODLTA/1,1,1\nGODLTA/-5\n",
       {{1, 1, 2, 3, 0, 180, 0, 200}, {1, 2, 3, 4, 0, 180, 0, 200}, {1, 2, 3, -1, 0, 180, 0, 200}}},
      {"GodltaInInch", "UNITS/INCH\nGOTO/0,0,0\nGODLTA/1,0,0\n",
       {{1, 0, 0, 0, 0, 0, 0, 200}, {1, 25.4, 0, 0, 0, 0, 0, 200}}},
      {"MultaxOnTakesGroupsOfSix", "MULTAX/ON\nGOTO/1,0,0,0,0,1,2,0,0,1,0,0\n",
       {{1, 1, 0, 0, 0, 0, 0, 200}, {1, 2, 0, 0, 0, 90, -0.0, 200}}},
      {"MultaxOffTakesGroupsOfThree", "GOTO/0,0,0,0,1,0\nMULTAX/OFF\nGOTO/1,0,0,2,0,0\n",
       {{1, 0, 0, 0, 90, 90, -90, 200}, {1, 1, 0, 0, 90, 90, -90, 200}, {1, 2, 0, 0, 90, 90, -90, 200}}},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ExtendedReading r = ReadExtendedApt(c.text);
    // The loop below indexes both lists with the same n, so a different number of points has to
    // end the test here.
    ASSERT_EQ(r.op.points.size(), c.points.size());
    for (std::size_t n = 0; n < c.points.size(); ++n) {
      const ToolpathPoint& p = r.op.points[n];
      const auto& e = c.points[n];
      // The row is a list of doubles, so the 0 or 1 for rapid or feed is cast back to compare as a
      // whole number.
      EXPECT_EQ(p.feedMove, static_cast<int>(e[0])) << "point " << n;
      const double got[] = {p.x, p.y, p.z, p.a, p.b, p.c, p.feed};
      // Field f of the point is column f + 1 of the row, because column 0 is feedMove. EXPECT_NEAR
      // also lets 0 and -0.0 match, so the sign of a zero angle is not checked.
      for (int f = 0; f < 7; ++f) EXPECT_NEAR(got[f], e[f + 1], 1e-9) << "point " << n << " field " << f;
    }
  }
}

TEST(ExtendedReader, ToolSpindleAndUnits) {
  const struct {
    const char* name;
    const char* text;
    int tool, spindle;
    bool inch;
    const char* unitsFrom;
  } cases[] = {
      {"Defaults", "GOTO/1,2,3\n", 1, 0, false, "no units in the file: millimetres"},
      {"LoadTool", "LOAD/TOOL,7,ADJUST,7\nSELECT/TOOL,5\n", 7, 0, false, "no units in the file: millimetres"},
      {"LoadtlWithLength", "LOADTL/3,LENGTH,95.5\nLOADTL/4\n", 4, 0, false, "no units in the file: millimetres"},
      {"SpindleForms", "SPINDL / RPM, 15915.507752,  CLW\n", 1, 15915, false, "no units in the file: millimetres"},
      {"SpindleOffKeepsTheSpeed", "SPINDL/1200,RPM\nSPINDL/OFF\nSPINDL/ON\n", 1, 1200, false,
       "no units in the file: millimetres"},
      {"UnitStatement", "UNIT/MM\nFEDRAT/IPM,10\n", 1, 0, false, "UNIT/MM, line 1"},
      {"FeedHint", "GOTO/1,2,3\nFEDRAT/IPM,10\nUNITS/MM\n", 1, 0, false, "UNITS/MM, line 3"},
      {"OnlyTheFeedSaysInch", "GOTO/1,2,3\nFEDRAT/10,IPM\n", 1, 0, true, "FEDRAT/IPM, line 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExtendedReading r = ReadExtendedApt(c.text);
    EXPECT_EQ(r.op.ToolNumber, c.tool);
    EXPECT_EQ(r.op.SpindleSpeed, c.spindle);
    EXPECT_EQ(r.inch, c.inch);
    EXPECT_EQ(r.unitsFrom, c.unitsFrom);
  }
}

struct LogCase {
  const char* name;
  const char* text;
  std::string word, how;
  std::size_t line;
};

// What is not used is said, never dropped in silence.
TEST(ExtendedReader, LogsWhatItCannotUse) {
  // Apart from the fault under test a row must be readable, or a second entry would fail it.
  // SplineWithoutPosition therefore has 1 knot for 3 control points, a pairing the reader accepts,
  // so that the absent start is the one thing to report. A lower-case goto/p1 keeps its spelling
  // as the logged word, but the point's name appears in the reason as P1.
  const LogCase cases[] = {
      {"GotoWithTwoValues", "GOTO/1,2\n", "GOTO", "not read: 2 values", 1},
      {"GotoWithAName", "GOTO/PT1\n", "GOTO", "not read: PT1 is not defined", 1},
      {"LowerCaseNameKeepsItsSpelling", "\ngoto/p1\n", "goto", "not read: P1 is not defined", 2},
      {"GotoWithAWord", "GOTO/1,2,-\n", "GOTO", "not read: a value is not a number", 1},
      {"GotoBeyondTheDoubles", "GOTO/1e999,0,0\n", "GOTO", "not read: a value not finite or out of range", 1},
      {"GotoNotFinite", "GOTO/1,nan,0\n", "GOTO", "not read: a value not finite or out of range", 1},
      {"RotaryTable", "ROTABL/90,CLW\n", "ROTABL", "not applied: the path file holds no table rotation", 1},
      {"GotoOutOfRange", "GOTO/1e10,0,0\n", "GOTO", "not read: value out of range", 1},
      {"MultaxGroupsIncomplete", "MULTAX\nGOTO/1,2,3\n", "GOTO", "not read: 3 values", 2},
      {"CircleWithoutGoto", "GOTO/5,0,0\nCIRCLE/0,0,0,0,0,1,5\nFINI\n", "CIRCLE", "not used: no GOTO after it", 2},
      {"CircleBeforeOtherMotion", "GOTO/5,0,0\nCIRCLE/0,0,0,0,0,1,5\nGODLTA/1,0,0\n", "CIRCLE",
       "not used: no GOTO after it", 2},
      {"CircleWithoutPosition", "CIRCLE/0,0,0,0,0,1,5\nGOTO/5,0,0\n", "CIRCLE", "not used: no position before it", 1},
      {"CircleFromItsAxis", "GOTO/0,0,3\nCIRCLE/0,0,0,0,0,1,5\nGOTO/5,0,0\n", "CIRCLE",
       "not used: start or end on its axis", 2},
      {"CircleWithThreeValues", "CIRCLE/1,2,3\n", "CIRCLE", "not read: 3 values", 1},
      {"TimesOnlyInTheLongForm", "CIRCLE/0,0,0,0,0,1,5,TIMES,2\n", "CIRCLE", "not read: unknown words", 1},
      {"CircleWithoutAxis", "CIRCLE/0,0,0,0,0,0,5\n", "CIRCLE", "not read: no axis", 1},
      {"GodltaWithTwoValues", "GOTO/0,0,0\nGODLTA/1,2\n", "GODLTA", "not read: neither 1 nor 3 values", 2},
      {"GodltaWithoutPosition", "GODLTA/1,2,3\n", "GODLTA", "not read: no position before it", 1},
      {"FromWithFourValues", "FROM/1,2,3,4\n", "FROM", "not read: neither 3 nor 6 values", 1},
      {"FeedPerRevolutionWithoutRpm", "FEDRAT/0.1,IPR\n", "FEDRAT",
       "not converted: feed per revolution with no spindle speed; the last feed per minute kept", 1},
      {"FeedWithoutValue", "FEDRAT/MMPM\n", "FEDRAT", "not read: no value", 1},
      {"SurfaceSpeed", "SPINDL/300,SFM\n", "SPINDL", "not read: surface speed", 1},
      {"LoadtlAlone", "LOADTL\n", "LOADTL", "not read: no tool number", 1},
      {"UnknownUnits", "UNITS/CM\n", "UNITS", "not read: unknown units", 1},
      {"MultaxWord", "MULTAX/MAYBE\n", "MULTAX", "not read: neither ON nor OFF", 1},
      {"ControlPointAlone", "CNTRL/1,2,3\n", "CNTRL", "not read: outside NURBS", 1},
      {"SplineCountsDisagree", "GOTO/0,0,0\nNURBS/\nKNOT/1.0\nCNTRL/1,0,0\nCNTRL/2,0,0\nGOTO/5,5,5\n", "NURBS",
       "not evaluated: 1 knots for 2 control points", 2},
      {"SplineWithoutPosition", "NURBS/\nKNOT/1.0\nCNTRL/1,0,0\nCNTRL/2,0,0\nCNTRL/3,0,0\n", "NURBS",
       "not evaluated: no position before it", 1},
      {"SplineWithWeights", "GOTO/0,0,0\nNURBS/\nKNOT/1.0\nCNTRL/1,0,0,1\n", "NURBS",
       "not evaluated: CNTRL without 3 values", 2},
      {"UnknownCycleForm", "CYCLE/MILL,3\n", "CYCLE", "not read: unknown form MILL", 1},
      {"ToolAxisStatement", "TLAXIS/0,0,1\n", "TLAXIS", "passed over", 1},
      {"StartUpMotion", "GO/TO,PL1,TO,PL2,TO,PL3\n", "GO", "passed over", 1},
      {"TwoStatementsOnALine", "RAPID GOTO/1,2,3\n", "RAPID GOTO", "passed over", 1},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ExtendedReading r = ReadExtendedApt(c.text);
    // Exactly one entry: this guards the index below and also catches a fault that is reported
    // twice under different reasons.
    ASSERT_EQ(r.passedOver.entries().size(), 1u);
    const PassedOverEntry& e = r.passedOver.entries()[0];
    EXPECT_EQ(e.word, c.word);
    EXPECT_EQ(Worded(e.how), c.how);
    EXPECT_EQ(e.count, 1u);
    EXPECT_EQ(e.lines, std::vector<std::size_t>{c.line});
  }
}

// Words without a bearing on the path go to others(), which holds a count but no line numbers, and
// leave entries() empty. The Date line is counted as (text). Comparing the whole vector fixes the
// order of the words as well as their counts.
TEST(ExtendedReader, CountsOtherWords) {
  const ExtendedReading r = ReadExtendedApt("PAINT/COLOR,3\nPAINT/PATH\nTOOL PATH/X,TOOL,Y\nDate\t18-Dec-2021 21:07:42\n");
  EXPECT_TRUE(r.passedOver.entries().empty());
  const std::vector<std::pair<std::string, std::size_t>> expected = {{"PAINT", 2}, {"TOOL PATH", 1}, {"(text)", 1}};
  EXPECT_EQ(r.passedOver.others(), expected);
}

// Distance of a point from the arc's axis line, not from its centre, so that height along a helix
// does not count. For centre 0,0,0, axis 0,0,1 and point 10,0,5 the part along the axis is 5;
// taking it off leaves 10,0,0 and a radius of 10. The axis must have length 1, or the part taken
// off is wrong.
double Radius(const ArcRecord& arc, const ToolpathPoint& p) {
  const Vec3 s = Vec3{p.x, p.y, p.z} - arc.centre;
  return Length(s - Dot(s, arc.axis) * arc.axis);
}

// Start and end lie opposite each other, so both ways round are half a turn of equal length and
// the ends cannot tell them apart; the side on which the arc passes does. The long form turns
// clockwise about its axis, so with the axis turned to -z it passes through y = 10 again.
TEST(ExtendedReader, ArcsTurnTheWayTheirFormSays) {
  const struct {
    const char* name;
    const char* text;
    double midY;  // the sign of y halfway along the arc from (10,0) to (-10,0)
  } cases[] = {
      {"SevenValuesCounterClockwise", "GOTO/10,0,0\nCIRCLE/0,0,0,0,0,1,10\nGOTO/-10,0,0\n", 10},
      {"SixValuesCounterClockwise", "GOTO/10,0,0\nCIRCLE/0,0,0,0,0,1\nGOTO/-10,0,0\n", 10},
      {"ElevenValuesClockwise", "GOTO/10,0,0\nCIRCLE/0,0,0,0,0,1,10,0.06,0.5,20,1\nGOTO/-10,0,0\n", -10},
      {"ElevenValuesAboutMinusZ", "GOTO/10,0,0\nCIRCLE/0,0,0,0,0,-1,10,0.06,0.5,20,1\nGOTO/-10,0,0\n", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExtendedReading r = ReadExtendedApt(c.text);
    ASSERT_EQ(r.arcs.size(), 1u);
    const ArcRecord& arc = r.arcs[0];
    // Point 0 is the GOTO before the CIRCLE. The arc's own points run from first to end, both
    // included, and end is the point of the GOTO that closes it.
    EXPECT_EQ(arc.first, 1u);
    EXPECT_EQ(arc.end, r.op.points.size() - 1);
    const ToolpathPoint& mid = r.op.points[(arc.first + arc.end) / 2];
    // The middle index need not fall exactly on the top of the arc. Within 0.5 of y = 10 at radius
    // 10 allows about 18 degrees to either side, still far from the wrong half.
    EXPECT_NEAR(mid.y, c.midY, 0.5);
    for (std::size_t i = arc.first; i <= arc.end; ++i) {
      EXPECT_NEAR(Radius(arc, r.op.points[i]), 10, 1e-9);
      EXPECT_EQ(r.op.points[i].feedMove, 1);
    }
    // Compared exactly: the last point has to be the GOTO's own value, not one worked out from the
    // angle with rounding.
    EXPECT_EQ(r.op.points[arc.end].x, -10);
  }
}

TEST(ExtendedReader, HelixGoesRoundTheTimesItSays) {
  // TIMES,3: two whole turns, then half a turn on to the end, climbing 5.
  const ExtendedReading r =
      ReadExtendedApt("GOTO/10,0,0\nCIRCLE/0,0,0,0,0,-1,10,0.06,0.5,20,1,TIMES,3\nGOTO/-10,0,5\n");
  ASSERT_EQ(r.arcs.size(), 1u);
  EXPECT_EQ(r.arcs[0].turns, 2u);
  // Adds up the chords of the whole path, which is nothing but the start point and the helix.
  // Unrolled, the helix is the long side of a triangle with 157.08 round (2.5 turns at radius 10)
  // and 5 up, so about 157.16 is expected.
  double length = 0;
  for (std::size_t i = 1; i < r.op.points.size(); ++i) {
    const ToolpathPoint &p = r.op.points[i - 1], &q = r.op.points[i];
    length += std::hypot(q.x - p.x, q.y - p.y, q.z - p.z);
  }
  // Chords are a little shorter than the helix; a turn more or less would be 63 longer or shorter.
  EXPECT_NEAR(length, std::hypot(2.5 * 2 * 3.14159265358979 * 10, 5), 0.1);
}

// One knot goes with three control points, and the GOTO before NURBS gives the start. The GOTO
// after the spline goes somewhere else, so that the curve's own end can be told from the next
// move.
TEST(ExtendedReader, SplineEndsAtItsLastControlPoint) {
  const ExtendedReading r =
      ReadExtendedApt("GOTO/0,0,0\nNURBS/\nKNOT/1.0\nCNTRL/10,0,0\nCNTRL/10,10,0\nCNTRL/20,10,5\nGOTO/30,10,5\n");
  EXPECT_TRUE(r.passedOver.entries().empty());
  EXPECT_EQ(r.splines, 1u);
  // The 2 are the GOTOs before and after the spline. Point 0 is the first of them and the spline
  // fills 1 to splinePoints, which makes splinePoints the index of its last point and the one
  // after it the closing GOTO.
  ASSERT_EQ(r.op.points.size(), r.splinePoints + 2);
  const ToolpathPoint& end = r.op.points[r.splinePoints];
  EXPECT_EQ(end.x, 20);
  EXPECT_EQ(end.y, 10);
  EXPECT_EQ(end.z, 5);
  EXPECT_EQ(r.op.points[r.splinePoints + 1].x, 30);
}

// FormatPathFile hands out its text in pieces; joined in order they give the file's content as one
// string, without writing to disk.
std::string PathFileText(const ToolpathOperation& op) {
  std::string text;
  FormatPathFile(op, [&text](std::string_view piece) { text += piece; });
  return text;
}

// Within the subset both readers understand, they write the same bytes.
TEST(ExtendedReader, WritesWhatTheDefaultReaderWritesForThePlainSubset) {
  // KELVO_SOURCE_DIR is set by the build, so the test reads the example from the source tree.
  const std::string text = test::ReadBytes(std::filesystem::path(KELVO_SOURCE_DIR) / "examples" / "five-axis.apt");
  ToolpathOperation plain;
  // The operation is set up before any line reaches the reader, which fills it through the
  // reference it is given.
  StartOperation(plain);
  AptReader reader(plain);
  ForEachLine(text, [&reader](std::string_view line) { reader.ProcessLine(line); });
  const ExtendedReading extended = ReadExtendedApt(text);
  // Two readings without points could write equal files; this makes sure there is a real path to
  // compare.
  ASSERT_GT(plain.points.size(), 10u);
  EXPECT_EQ(PathFileText(extended.op), PathFileText(plain));
}

// The bundled example uses every form the reader knows; nothing is left over.
TEST(ExtendedReader, BundledExampleReadsCompletely) {
  const std::string text =
      test::ReadBytes(std::filesystem::path(KELVO_SOURCE_DIR) / "examples" / "extended-dialect.apt");
  // The counts below belong to the example's text: an arc, spline or tool change added there has
  // to be followed here.
  const ExtendedReading r = ReadExtendedApt(text);
  EXPECT_TRUE(r.passedOver.entries().empty());
  EXPECT_EQ(r.arcs.size(), 7u);
  EXPECT_EQ(r.arcs[0].turns, 2u);
  EXPECT_EQ(r.splines, 1u);
  EXPECT_EQ(r.op.ToolNumber, 5);
  EXPECT_EQ(r.op.SpindleSpeed, 9000);
  EXPECT_EQ(r.op.points[0].feedMove, 0);  // FROM
  EXPECT_EQ(r.op.points[0].z, 80);
}

// The second example: hole cycles, drive geometry, direction words, feed per
// revolution and two tools, all read.
TEST(ExtendedReader, CamPatternsExampleReadsCompletely) {
  const std::string text = test::ReadBytes(std::filesystem::path(KELVO_SOURCE_DIR) / "examples" / "cam-patterns.apt");
  const ExtendedReading r = ReadExtendedApt(text);
  EXPECT_TRUE(r.passedOver.entries().empty());
  EXPECT_EQ(r.arcs.size(), 2u);
  EXPECT_EQ(r.drives, 1u);
  EXPECT_EQ(r.holes, 4u);
  // tools lists the loads in order and is indexed below, so its size must be right first. The
  // operation's ToolNumber is that of the later load, 8.
  ASSERT_EQ(r.tools.size(), 2u);
  EXPECT_EQ(r.tools[1].number, 8);
  EXPECT_EQ(r.op.ToolNumber, 8);
  // Feed per revolution is divided by exactly 60: 0.05 * 6000 / 60 is 5. With the 0.01666 used for
  // feeds per minute it would be 4.998, outside the tolerance.
  EXPECT_NEAR(r.op.points[3].feed, 0.05 * 6000 / 60, 1e-9);  // on the first circle
  // The deepest point of the last hole is third from the end: two more points follow it. A change
  // to the example's ending or to the moves after a hole shifts this index.
  const ToolpathPoint& deepest = r.op.points[r.op.points.size() - 3];
  EXPECT_EQ(deepest.z, -12);
  EXPECT_NEAR(deepest.feed, 250 * 0.01666, 1e-9);
}

}  // namespace
}  // namespace kelvo::extended

namespace kelvo::extended {
namespace {

// What a file repeats without end is listed up to a limit, and what the
// tools notice needs of the rest is kept: loads of tools, the data of one spline.
TEST(ExtendedReader, ListsOfToolsAndSplineDataAreBounded) {
  std::string text;
  // Loads 0 to 1199 are of tool 1 and the last 300 of tool 2, each followed by one GOTO. With
  // onlyTool at 2 that leaves 300 points.
  for (int n = 0; n < 1500; ++n) text += "LOADTL/" + std::to_string(n < 1200 ? 1 : 2) + "\nGOTO/" + std::to_string(n) + ",0,0\n";
  ExtendedOptions options;
  options.onlyTool = 2;
  const ExtendedReading r = ReadExtendedApt(text, options);
  // The count of loads goes on past the limit of the list.
  EXPECT_EQ(r.toolLoads, 1500u);
  ASSERT_EQ(r.tools.size(), PassedOverLog::kMaxListed);
  // The last load listed must still be one of tool 1, so this holds only while kMaxListed is at
  // most 1200. Tool 2 then never gets into the list, and severalTools and the notice below have to
  // come from what the reader keeps beside it.
  EXPECT_EQ(r.tools.back().points, 0u);  // tool 1: not converted
  EXPECT_TRUE(r.severalTools);
  EXPECT_EQ(r.points, 300u);
  EXPECT_EQ(ToolsNoticeOf(r, options).kind, ToolsNotice::Kind::kOnlyOne);
  // Tool 3 is not loaded anywhere in the text. The text is read again because the choice of tool
  // takes effect during the reading, and the notice is given the same options.
  options.onlyTool = 3;
  EXPECT_EQ(ToolsNoticeOf(ReadExtendedApt(text, options), options).kind, ToolsNotice::Kind::kNotLoaded);

  std::string spline = "GOTO/0,0,0\nNURBS/\nKNOT/1\n";
  // With the single knot this makes 10001 values, one more than the 10000 named in the message.
  for (int n = 0; n < 10'000; ++n) spline += "CNTRL/" + std::to_string(n) + ",1,0\n";
  spline += "GOTO/5,5,5\n";
  const ExtendedReading s = ReadExtendedApt(spline);
  ASSERT_FALSE(s.passedOver.entries().empty());
  const PassedOverEntry& nurbs = s.passedOver.entries().front();
  EXPECT_EQ(nurbs.word, "NURBS");
  // Going over the limit gives one entry at the NURBS line, not one for each control point too
  // many.
  EXPECT_EQ(nurbs.count, 1u);
  EXPECT_EQ(nurbs.lines, std::vector<std::size_t>{2});
  EXPECT_EQ(Worded(nurbs.how), "not evaluated: more than 10000 knots and control points");
  // The spline is left out as a whole, not cut off at the limit: what remains are the two GOTO
  // points.
  EXPECT_EQ(s.points, 2u);
}

}  // namespace
}  // namespace kelvo::extended
