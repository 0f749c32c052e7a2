// The motion patterns real CAM output writes, each as a small fixture, checked
// by its geometry: where the points lie, which way they turn, where they end.
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "extended/default_scan.h"
#include "extended/extended_reader.h"
#include "extended/outcome_text.h"
#include "extended/preview_svg.h"
#include "extended/report.h"

namespace kelvo::extended {
namespace {

// Largest sag of a chord, in mm, that the arc and drive tests accept. Readings made without
// options are held to it too, so a much looser default in the reader would fail those tests.
constexpr double kTolerance = 0.01;

Vec3 At(const ToolpathPoint& p) { return {p.x, p.y, p.z}; }

std::vector<Vec3> Positions(const ExtendedReading& r) {
  std::vector<Vec3> positions;
  for (std::size_t i = 0; i < r.op.points.size(); ++i) positions.push_back(At(r.op.points[i]));
  return positions;
}

const PassedOverEntry* Logged(const ExtendedReading& r, std::string_view word) {
  for (const PassedOverEntry& e : r.passedOver.entries()) {
    if (e.word == word) return &e;
  }
  return nullptr;
}

// The angle swept about +Z from point `from` to the last point, counter-clockwise positive.
double SweptAboutZ(const ExtendedReading& r, std::size_t from, Vec3 centre) {
  // Adds up the signed angle of each step, so a full turn counts as 2*pi although it ends where it
  // began: four quarter steps give 4 * pi/2. atan2 yields at most pi in size, so a step beyond
  // half a turn would be counted the other way round.
  double swept = 0;
  for (std::size_t i = from + 1; i < r.op.points.size(); ++i) {
    const Vec3 a = At(r.op.points[i - 1]) - centre, b = At(r.op.points[i]) - centre;
    swept += std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
  }
  return swept;
}

// A direction word counts about the axis as written, not about +Z: CLOCKWISE about -Z goes from +X
// to +Y in +pi/2. Without a word the six-value form turns counter-clockwise about its axis, so
// about -Z the same ends give -1.5*pi, while the eleven-value form turns clockwise and gives
// +pi/2. A word wins over the long form: CCLW after eleven values about +Z still gives +pi/2.
TEST(CircleDirection, WordsAndFormsTurnTheWayTheySay) {
  constexpr double kPi = std::numbers::pi;
  const struct {
    const char* name;
    const char* text;
    Vec3 centre;
    double radius;
    double swept;  // about +Z, counter-clockwise positive
  } cases[] = {
      {"FullCircleCounterClockwise",
       "GOTO/ 7.25,0,-2.75\nCIRCLE/ 0,0,-2.75,0,0,1,7.25,COUNTERCLOCKWISE\nGOTO/ 7.25,0,-2.75\n",
       {0, 0, -2.75}, 7.25, 2 * kPi},
      {"QuarterClockwise",
       "GOTO/ -21.75,17.014916,-0.5\nCIRCLE/ -22.5,17.014916,-0.5,0,0,1,0.75,CLOCKWISE\nGOTO/ -22.5,16.264916,-0.5\n",
       {-22.5, 17.014916, -0.5}, 0.75, -kPi / 2},
      {"FullCircleClockwise", "GOTO/5,0,0\ncircle/0,0,0,0,0,1,5,clockwise\ngoto/5,0,0\n", {0, 0, 0}, 5, -2 * kPi},
      {"ShortWords", "GOTO/5,0,0\nCIRCLE/0,0,0,0,0,1,5,CLW\nGOTO/0,5,0\n", {0, 0, 0}, 5, -1.5 * kPi},
      {"WordOverridesTheLongForm", "GOTO/5,0,0\nCIRCLE/0,0,0,0,0,1,5,0.01,0,10,0,CCLW\nGOTO/0,5,0\n", {0, 0, 0}, 5,
       kPi / 2},
      {"SixValuesAboutMinusZ", "GOTO/5,0,0\nCIRCLE/0,0,0,0,0,-1\nGOTO/0,5,0\n", {0, 0, 0}, 5, -1.5 * kPi},
      {"ElevenValuesAboutMinusZ", "GOTO/5,0,0\nCIRCLE/0,0,0,0,0,-1,5,0.01,0,10,0\nGOTO/0,5,0\n", {0, 0, 0}, 5, kPi / 2},
      {"WordAboutMinusZ", "GOTO/5,0,0\nCIRCLE/0,0,0,0,0,-1,5,CLOCKWISE\nGOTO/0,5,0\n", {0, 0, 0}, 5, kPi / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExtendedReading r = ReadExtendedApt(c.text);
    EXPECT_TRUE(r.passedOver.entries().empty());
    ASSERT_EQ(r.arcs.size(), 1u);
    EXPECT_NEAR(SweptAboutZ(r, 0, c.centre), c.swept, 1e-9);
    // Every point on the circle; no chord further inside it than the tolerance.
    for (std::size_t i = 0; i < r.op.points.size(); ++i) {
      const Vec3 p = At(r.op.points[i]);
      EXPECT_NEAR(Length(p - c.centre), c.radius, 1e-9) << i;
      if (i > 0) {
        // A chord comes nearest to the centre at its midpoint, so testing that one point bounds
        // the whole chord. At radius 5 the midpoint may be no nearer than 4.99.
        EXPECT_GE(Length(0.5 * (p + At(r.op.points[i - 1])) - c.centre), c.radius - kTolerance) << i;
      }
    }
    EXPECT_EQ(r.op.points[r.op.points.size() - 1].feedMove, 1);
  }
}

struct Move {
  bool rapid;
  double x, y, z;
};

// Heights count from the programmed point along the tool axis. DeepPecksBackToTheClearance: rapid
// to the retract height 25 and the clearance 3, feed to -5, then out to 3 and back by rapid to
// -4.5, which is 0.5 above the last bottom, before feeding on to -7. The last peck is cut short at
// the depth, so after -9 it feeds just to -9.00161. Chip breaking lifts by the same 0.5 inside the
// hole and does not return to the clearance between pecks.
TEST(CannedCycles, HolesBecomeTheirMotionAlongTheToolAxis) {
  const struct {
    const char* name;
    // Values without a word are taken by their place around the feed and its unit:
    // DRILL,12.5,MMPM,150,2.5 is depth 12.5, feed 150 and clearance 2.5, and DRILL,.4,20.,IPM,.1
    // is depth .4, feed 20 and clearance .1.
    const char* text;
    // A height already reached adds no second point: with retract and clearance both at 2.5 the
    // tool leaves the hole by one rapid. TAP and BORE leave it at feed instead. In the tilted inch
    // case the axis is +X, so the hole at 2 inch is 50.8, the clearance 50.8 + 12.7 = 63.5 and the
    // bottom 50.8 - 25.4 = 25.4.
    std::vector<Move> moves;  // after the first point
  } cases[] = {
      {"DeepPecksBackToTheClearance",
       "GOTO/0,0,50\nCYCLE/DEEP2,FEDTO,9.00161,1STPECK,5.,SUBPECK,2.,MMPM,382.27,RAPTO,3.,RTRCTO,25.\n"
       "GOTO/0,0,0\nCYCLE/OFF\n",
       {{true, 0, 0, 25}, {true, 0, 0, 3}, {false, 0, 0, -5}, {true, 0, 0, 3}, {true, 0, 0, -4.5},
        {false, 0, 0, -7}, {true, 0, 0, 3}, {true, 0, 0, -6.5}, {false, 0, 0, -9}, {true, 0, 0, 3},
        {true, 0, 0, -8.5}, {false, 0, 0, -9.00161}, {true, 0, 0, 25}}},
      {"DrillPositional", "GOTO/10,10,20\nCYCLE/DRILL,12.5,MMPM,150,2.5\nGOTO/10,10,0\nGOTO/30,10,0\nCYCLE/OFF\n",
       {{true, 10, 10, 2.5}, {false, 10, 10, -12.5}, {true, 10, 10, 2.5}, {true, 30, 10, 2.5}, {false, 30, 10, -12.5},
        {true, 30, 10, 2.5}}},
      {"TapFeedsBackOut", "GOTO/0,0,9\nCYCLE/TAP,FEDTO,6,RAPTO,2,RTRCTO,8,MMPM,100\nGOTO/0,0,0\nCYCLE/OFF\n",
       {{true, 0, 0, 8}, {true, 0, 0, 2}, {false, 0, 0, -6}, {false, 0, 0, 2}, {true, 0, 0, 8}}},
      {"ChipBreakStaysInTheHole",
       "GOTO/0,0,9\nCYCLE/BRKCHP,FEDTO,3,STEP,1.5,RAPTO,1,DWELL,0.5\nGOTO/0,0,0\nCYCLE/OFF\n",
       {{true, 0, 0, 1}, {false, 0, 0, -1.5}, {true, 0, 0, -1}, {false, 0, 0, -3}, {true, 0, 0, 1}}},
      {"CreoKeywords",
       "GOTO/0,0,2\nCYCLE / DEEP, DEPTH, 2, STEP, 1, MMPM, 50, CLEAR,$\n 1.0\nGOTO/0,0,0.5\nCYCLE/OFF\n",
       {{true, 0, 0, 1.5}, {false, 0, 0, -0.5}, {true, 0, 0, 1.5}, {true, 0, 0, 0}, {false, 0, 0, -1.5},
        {true, 0, 0, 1.5}}},
      {"AlongATiltedAxisInInch", "UNITS/INCH\nGOTO/0,0,0,1,0,0\nCYCLE/DRILL,FEDTO,1,RAPTO,0.5,IPM,10\nGOTO/2,0,0\nCYCLE/OFF\n",
       {{true, 63.5, 0, 0}, {false, 25.4, 0, 0}, {true, 63.5, 0, 0}}},
      {"OnAgainAfterOff", "GOTO/0,0,9\nCYCLE/DRILL,3,MMPM,100,1\nCYCLE/OFF\nGOTO/5,0,9\nCYCLE/ON\nGOTO/5,0,0\nCYCLE/OFF\n",
       {{false, 5, 0, 9}, {true, 5, 0, 1}, {false, 5, 0, -3}, {true, 5, 0, 1}}},
      // Switched on first, defined next; G98 goes back up to where the tool came from.
      {"OnThenG98Pecking", "GOTO/0,0,20\nCYCLE/ ON\nCYCLE/ DRILL,G98,6,PECKING,3,2,MMPM,120,2\nGOTO/0,0,0\nCYCLE/OFF\n",
       {{true, 0, 0, 2}, {false, 0, 0, -3}, {true, 0, 0, 2}, {true, 0, 0, -2.5}, {false, 0, 0, -5}, {true, 0, 0, 2},
        {true, 0, 0, -4.5}, {false, 0, 0, -6}, {true, 0, 0, 20}}},
      // Qualifiers without a value; a negative depth still goes into the part.
      {"DeepWithoutAValue", "GOTO/0,0,10\nCYCLE/DRILL,DEEP,RAPTO,1,FEDTO,-4,MMPM,250\nGOTO/0,0,0\nCYCLE/OFF\n",
       {{true, 0, 0, 1}, {false, 0, 0, -4}, {true, 0, 0, 1}}},
      {"DeepByIncrementsBackToTheStart",
       "GOTO/0,0,10\nCYCLE/DRILL,DEEP,FEDTO,-4,INCR,2,RAPTO,1,RTRCTO,AUTO,MMPM,250\nGOTO/0,0,0\nCYCLE/OFF\n",
       {{true, 0, 0, 1}, {false, 0, 0, -2}, {true, 0, 0, 1}, {true, 0, 0, -1.5}, {false, 0, 0, -4}, {true, 0, 0, 10}}},
      {"ChipBreakQualifier", "GOTO/0,0,5\nCYCLE/DRILL,BRKCHP,FEDTO,2,STEP,1,RAPTO,1,DWELL\nGOTO/0,0,0\nCYCLE/OFF\n",
       {{true, 0, 0, 1}, {false, 0, 0, -1}, {true, 0, 0, -0.5}, {false, 0, 0, -2}, {true, 0, 0, 1}}},
      // Depth, feed before its unit, clearance; depth, clearance, feed, unit.
      {"FeedBeforeItsUnit", "GOTO/0,0,5\nCYCLE/DRILL,.4,20.,IPM,.1\nGOTO/0,0,0\nCYCLE/OFF\n",
       {{true, 0, 0, 0.1}, {false, 0, 0, -0.4}, {true, 0, 0, 0.1}}},
      {"UnitLast", "GOTO/0,0,5\nCYCLE/DRILL, 14, 2, 100, MMPM\nGOTO/0,0,0\nCYCLE/OFF\n",
       {{true, 0, 0, 2}, {false, 0, 0, -14}, {true, 0, 0, 2}}},
      {"BlanksSeparateValues", "GOTO/0,0,5\nCYCLE/ DRILL, G99, 5 MMPM 100, 1\nGOTO/0,0,0\nCYCLE/OFF\n",
       {{true, 0, 0, 1}, {false, 0, 0, -5}, {true, 0, 0, 1}}},
      {"TapDepthAndPitch", "SPINDL/600\nGOTO/0,0,5\nCYCLE/TAP,10,1.5,2\nGOTO/0,0,0\nCYCLE/OFF\n",
       {{true, 0, 0, 2}, {false, 0, 0, -10}, {false, 0, 0, 2}}},
      // Clearance the higher of CLEAR and RAPTO; RETURN the retract height.
      {"CouplesWithReturn", "GOTO/0,0,9\nCYCLE/BORE,DEPTH,5,MMPM,100,CLEAR,2,RAPTO,1,RETURN,8,ORIENT,0\nGOTO/0,0,0\nCYCLE/OFF\n",
       {{true, 0, 0, 8}, {true, 0, 0, 2}, {false, 0, 0, -5}, {false, 0, 0, 2}, {true, 0, 0, 8}}},
      // From below the retract height the tool first rises, never across to the hole.
      {"RisesBeforeCrossing", "GOTO/0,0,-1\nCYCLE/DRILL,FEDTO,3,RAPTO,2\nGOTO/10,0,0\nCYCLE/OFF\n",
       {{true, 0, 0, 2}, {true, 10, 0, 2}, {false, 10, 0, -3}, {true, 10, 0, 2}}},
      {"RetractNeverBelowTheClearance", "GOTO/0,0,9\nCYCLE/DRILL,FEDTO,3,RAPTO,2,RTRCTO,1\nGOTO/5,0,0\nCYCLE/OFF\n",
       {{true, 5, 0, 2}, {false, 5, 0, -3}, {true, 5, 0, 2}}},
      {"MovesNothing", "GOTO/0,0,9\nCYCLE/INIT\nCYCLE/AVOID,5\nGOTO/1,0,9\n", {{false, 1, 0, 9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExtendedReading r = ReadExtendedApt(c.text);
    EXPECT_TRUE(r.passedOver.entries().empty());
    // The opening GOTO makes one point of its own, hence the extra 1 here and the index i + 1
    // below. This check has to end the test, because the loop indexes the points by the expected
    // moves.
    ASSERT_EQ(r.op.points.size(), c.moves.size() + 1);
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
      const ToolpathPoint& p = r.op.points[i + 1];
      const Move& m = c.moves[i];
      EXPECT_EQ(p.feedMove, m.rapid ? 0 : 1) << i;
      EXPECT_NEAR(p.x, m.x, 1e-9) << i;
      EXPECT_NEAR(p.y, m.y, 1e-9) << i;
      EXPECT_NEAR(p.z, m.z, 1e-9) << i;
    }
  }
}

TEST(CannedCycles, FeedOnlyInsideTheHolesAtTheCycleFeed) {
  // The GOTOs between CYCLE/DEEP and CYCLE/OFF are holes, three in all; the last GOTO is a plain
  // move again. The third hole starts at z -5, so its bottom is -15 and its retract height 15.
  const ExtendedReading r = ReadExtendedApt(
      "FEDRAT/600,MMPM\nGOTO/0,0,30\nCYCLE/DEEP,FEDTO,10,1STPECK,4,SUBPECK,3,MMPM,300,RAPTO,2,RTRCTO,20\n"
      "GOTO/0,0,0\nGOTO/40,0,0\nGOTO/40,30,-5\nCYCLE/OFF\nGOTO/0,0,30\n");
  EXPECT_EQ(r.holes, 3u);
  EXPECT_EQ(r.cycles, 1u);
  const std::vector<Vec3> holes = {{0, 0, 0}, {40, 0, 0}, {40, 30, -5}};
  for (std::size_t i = 1; i + 1 < r.op.points.size(); ++i) {
    const ToolpathPoint &p = r.op.points[i], &before = r.op.points[i - 1];
    if (p.feedMove == 0) continue;
    // A feed move runs straight down into one hole, at the cycle's feed.
    EXPECT_EQ(p.x, before.x) << i;
    EXPECT_EQ(p.y, before.y) << i;
    EXPECT_LT(p.z, before.z) << i;
    bool inAHole = false;
    for (const Vec3& h : holes) inAHole = inAHole || (p.x == h.x && p.y == h.y && p.z < h.z && p.z >= h.z - 10);
    EXPECT_TRUE(inAHole) << i;
    // The conversion from mm/min is the factor 0.01666 and not 1/60: 300 gives 4.998 mm/s, and a
    // result of 5 would fail the bound of 1e-9.
    EXPECT_NEAR(p.feed, 300 * 0.01666, 1e-9) << i;
  }
  // From hole to hole at the retract height, as rapids; the feed before the cycle afterwards.
  for (std::size_t i = 1; i < r.op.points.size(); ++i) {
    const ToolpathPoint &p = r.op.points[i], &before = r.op.points[i - 1];
    if (p.x != before.x || p.y != before.y) {
      EXPECT_EQ(p.feedMove, i + 1 == r.op.points.size() ? 1 : 0) << i;
      if (i + 1 < r.op.points.size()) {
        // The tool crosses to the retract height of the hole it is going to: 20 for the second
        // hole at z 0, 15 for the third at z -5.
        EXPECT_EQ(p.z, holes[p.x == 40 && p.y == 30 ? 2 : 1].z + 20) << i;
      }
    }
  }
  EXPECT_NEAR(r.op.points[r.op.points.size() - 1].feed, 600 * 0.01666, 1e-9);
}

// A cycle that cannot be read loses none of its holes: the tool still goes
// to each, as the standard reading would take it there.
TEST(CannedCycles, UnknownFormsKeepTheirHolesAsPlainMoves) {
  // FEDTO 100 in steps of 0.01 would take 10,000 pecks, ten times the limit of 1000. DRILL,1,2,3,4
  // has four values for the three places depth, clearance and retract. STEP,-1 counts as no peck,
  // since it would never reach the depth.
  const struct {
    const char* text;
    const char* how;
  } cases[] = {
      {"CYCLE/MILL,5\nGOTO/1,2,3\nGOTO/4,5,6\nCYCLE/OFF\n", "not read: unknown form MILL"},
      {"CYCLE/DRILL,FEDTO,5,SPIRAL,90\nGOTO/1,2,3\nGOTO/4,5,6\nCYCLE/OFF\n", "not read: unknown word SPIRAL"},
      {"CYCLE/DEEP,FEDTO,5,STEP,-1\nGOTO/1,2,3\nGOTO/4,5,6\nCYCLE/OFF\n", "not read: no peck"},
      {"CYCLE/DRILL,RAPTO,5\nGOTO/1,2,3\nGOTO/4,5,6\nCYCLE/OFF\n", "not read: no depth"},
      {"CYCLE/DEEP,FEDTO,100,STEP,0.01\nGOTO/1,2,3\nGOTO/4,5,6\nCYCLE/OFF\n", "not read: more than 1000 pecks"},
      {"CYCLE/DRILL,FEDTO,1e300\nGOTO/1,2,3\nGOTO/4,5,6\nCYCLE/OFF\n", "not read: value out of range"},
      {"CYCLE/DRILL,FEDTO\nGOTO/1,2,3\nGOTO/4,5,6\nCYCLE/OFF\n", "not read: FEDTO without a value"},
      {"CYCLE/BORE,BACK,FEDTO,5\nGOTO/1,2,3\nGOTO/4,5,6\nCYCLE/OFF\n",
       "not read: back boring moves sideways in the hole"},
      {"CYCLE/TAP,10\nGOTO/1,2,3\nGOTO/4,5,6\nCYCLE/OFF\n", "not read: no pitch"},
      {"CYCLE/DRILL,1,2,3,4\nGOTO/1,2,3\nGOTO/4,5,6\nCYCLE/OFF\n",
       "not read: more values than depth, clearance and retract"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ExtendedReading r = ReadExtendedApt(c.text);
    ASSERT_EQ(r.op.points.size(), 2u);
    EXPECT_EQ(At(r.op.points[0]), (Vec3{1, 2, 3}));
    EXPECT_EQ(At(r.op.points[1]), (Vec3{4, 5, 6}));
    EXPECT_EQ(r.holes, 0u);
    ASSERT_EQ(r.passedOver.entries().size(), 2u);
    EXPECT_EQ(r.passedOver.entries()[0].word, "CYCLE");
    EXPECT_EQ(Worded(r.passedOver.entries()[0].how), c.how);
    EXPECT_EQ(r.passedOver.entries()[1].word, "GOTO");
    EXPECT_EQ(Worded(r.passedOver.entries()[1].how), "kept as a plain move: a hole of the CYCLE on line 1, not read");
    EXPECT_EQ(r.passedOver.entries()[1].lines, (std::vector<std::size_t>{2, 3}));
  }
  // The next cycle that can be read drills again.
  const ExtendedReading r = ReadExtendedApt("CYCLE/MILL,5\nGOTO/1,2,3\nCYCLE/DRILL,FEDTO,2,RAPTO,1\nGOTO/4,5,6\n");
  EXPECT_EQ(r.holes, 1u);
}

// The feed of the holes as each form gives it: before or after its unit, or a tap's pitch times the rpm.
TEST(CannedCycles, FeedsAsTheFormGivesThem) {
  const struct {
    const char* text;
    // Inch per minute converts by 0.42333, so 20 gives 8.4666 mm/s. A tap advances one pitch per
    // turn: 1.5 mm at 600 rpm is 1.5 * 600 / 60 = 15 mm/s, and 0.05 inch is 12.7 mm/s. The tap
    // feed divides by 60 exactly, unlike the feed in mm per minute, which uses 0.01666.
    double feed;  // mm/s of the moves into the hole
  } cases[] = {
      {"GOTO/0,0,5\nCYCLE/DRILL,.4,20.,IPM,.1\nGOTO/0,0,0\n", 20 * 0.42333},
      {"GOTO/0,0,5\nCYCLE/DRILL,12.5,MMPM,150,2.5\nGOTO/0,0,0\n", 150 * 0.01666},
      {"SPINDL/600\nGOTO/0,0,5\nCYCLE/TAP,10,1.5\nGOTO/0,0,0\n", 1.5 * 600 / 60},
      {"UNITS/INCH\nSPINDL/600\nGOTO/0,0,5\nCYCLE/TAP,0.5,0.05\nGOTO/0,0,0\n", 0.05 * 25.4 * 600 / 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ExtendedReading r = ReadExtendedApt(c.text);
    EXPECT_EQ(r.holes, 1u);
    std::size_t fed = 0;
    for (std::size_t i = 0; i < r.op.points.size(); ++i) {
      const ToolpathPoint& p = r.op.points[i];
      // Passes over the rapids and the opening GOTO, which is a feed move at z 5, or at 127 in the
      // inch case, and lies outside the hole.
      if (p.feedMove == 0 || p.z >= 5) continue;
      EXPECT_NEAR(p.feed, c.feed, 1e-9);
      ++fed;
    }
    // Keeps a case from passing when the loop found no feed move to check.
    EXPECT_GE(fed, 1u);
  }
}

// Pecks count toward the limit of generated points; past it each hole still
// reaches its depth, in one feed, and says so.
TEST(CannedCycles, PastTheLimitAHoleIsDrilledInOneFeed) {
  ExtendedOptions options;
  // A hole of ten pecks takes 30 points: the clearance, the first feed, three points (out, back
  // in, feed) for each of the nine further pecks, and the way out. The first hole fits within 40,
  // but a second one would bring the total to 60.
  options.maxGeneratedPoints = 40;
  const ExtendedReading r = ReadExtendedApt(
      "GOTO/0,0,5\nCYCLE/DEEP,FEDTO,10,STEP,1,RAPTO,1\nGOTO/0,0,0\nGOTO/10,0,0\nGOTO/20,0,0\nCYCLE/OFF\n", options);
  EXPECT_EQ(r.holes, 3u);
  std::vector<Vec3> second;
  for (const Vec3& p : Positions(r)) {
    if (p.x == 10) second.push_back(p);
  }
  EXPECT_EQ(second, (std::vector<Vec3>{{10, 0, 1}, {10, 0, -10}, {10, 0, 1}}));
  EXPECT_EQ(r.op.points.size(), 1 + 30 + 3 + 3);  // the first hole: 30 points, within 40
  const PassedOverEntry* e = Logged(r, "GOTO");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Worded(e->how), "drilled in one feed to depth and out: over the limit of 40 generated points");
  EXPECT_EQ(e->lines, (std::vector<std::size_t>{4, 5}));
}

// Points, lines and circles by name, in their canonical forms.
TEST(NamedGeometry, NamesStandForWhatTheyDefine) {
  // p2 is defined in lower case without a z and used as P2, so names ignore case and a missing z
  // is 0. The GOTO/P1 inside the cycle is a hole at z 30: from P2 the tool first rises to 31,
  // crosses at 31, feeds to 27 and returns to 31.
  const ExtendedReading r = ReadExtendedApt(
      "P1 = POINT/10,20,30\np2=point/1,2\nGOTO/P1\nGOTO/P2\nCYCLE/DRILL,FEDTO,3,RAPTO,1\nGOTO/P1\nCYCLE/OFF\n");
  EXPECT_TRUE(r.passedOver.entries().empty());
  EXPECT_EQ(Positions(r), (std::vector<Vec3>{{10, 20, 30}, {1, 2, 0}, {1, 2, 31}, {10, 20, 31}, {10, 20, 27}, {10, 20, 31}}));
  // A drive through named curves is the drive through the same curves written inline.
  const char* drives[][2] = {
      {"GOTO/10,0,0\nINDIRV/0,1,0\nGOFWD/(CIRCLE/0,0,0,0,0,1,10),ON,(LINE/0,0,0,-1,1,0)\n",
       "GOTO/10,0,0\nINDIRV/0,1,0\nC1=CIRCLE/0,0,0,0,0,1,10\nL1 = LINE/0,0,0,-1,1,0\nGOFWD/C1,ON,L1\n"},
      {"GOTO/10,0,0\nINDIRV/0,1,0\nGOFWD/(CIRCLE/0,0,0,10),ON,(CIRCLE/0,10,0,0,0,1,10)\n",
       "C7=CIRCLE/0,0,10\nC8=CIRCLE/0,10,0,0,0,1,10\nGOTO/10,0,0\nINDIRV/0,1,0\nGOFWD/C7,ON,C8\n"},
  };
  for (const auto& d : drives) {
    SCOPED_TRACE(d[1]);
    const ExtendedReading inline_ = ReadExtendedApt(d[0]), named = ReadExtendedApt(d[1]);
    EXPECT_TRUE(named.passedOver.entries().empty());
    EXPECT_EQ(named.drives, 1u);
    // Exact equality is asked for, not nearness, because a name has to yield the very numbers of
    // the inline curve. CIRCLE/0,0,10 is a centre without z and a radius, so it equals
    // CIRCLE/0,0,0,10.
    EXPECT_EQ(Positions(named), Positions(inline_));
  }
}

// A name that cannot be used is named with its line, and makes no point (never one at the origin).
TEST(NamedGeometry, UnusableNamesAreNamed) {
  const struct {
    const char* text;
    const char* word;
    const char* how;
    std::size_t line;
  } cases[] = {
      {"GOTO/1,1,1\nGOTO/P9\n", "GOTO", "not read: P9 is not defined", 2},
      {"GOTO/1,1,1\nGOTO/P1\nP1=POINT/1,2,3\n", "GOTO", "not read: P1 is not defined", 2},
      {"GOTO/1,1,1\nP2=POINT/INTOF,L1,L2\nGOTO/P2\n", "GOTO", "not read: P2 is defined on line 2 by a form not read", 3},
      {"GOTO/1,1,1\nC3=CIRCLE/CENTER,P1,RADIUS,5\nGOTO/C3\n", "GOTO",
       "not read: C3 is defined on line 2 by a form not read", 3},
      {"GOTO/1,1,1\nL1=LINE/0,0,1,1\nGOTO/L1\n", "GOTO", "not read: L1 is not a point", 3},
      {"GOTO/1,1,1\nPL1=PLANE/0,0,1,5\nGOTO/PL1\n", "GOTO", "not read: PL1 is not a point", 3},
      {"GOTO/1,1,1\nINDIRV/0,1,0\nP1=POINT/0,0,0\nL1=LINE/0,0,1,1\nGOFWD/P1,ON,L1\n", "GOFWD",
       "not followed: P1 is not a line or circle", 5},
      {"GOTO/1,1,1\nINDIRV/0,1,0\nL1=LINE/0,0,1,1\nGOFWD/C1,ON,L1\n", "GOFWD", "not followed: C1 is not defined", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ExtendedReading r = ReadExtendedApt(c.text);
    ASSERT_EQ(r.passedOver.entries().size(), 1u);
    const PassedOverEntry& e = r.passedOver.entries()[0];
    EXPECT_EQ(e.word, c.word);
    EXPECT_EQ(Worded(e.how), c.how);
    EXPECT_EQ(e.lines, std::vector<std::size_t>{c.line});
    ASSERT_EQ(r.op.points.size(), 1u);
  }
}

TEST(FeedPerRevolution, TimesTheSpindleSpeed) {
  // Feed per revolution times rpm over 60 gives mm/s: 0.1 * 1000 / 60 = 1.667, and 0.004 inch at
  // 1200 rpm is 2.032. LaterSpeedApplies has no speed yet at its second FEDRAT, so that line is
  // logged, but once SPINDL/600 comes the feed is 0.1 * 600 / 60 = 1. A surface speed sets aside
  // the earlier 1000 rpm. PerMinuteEndsIt goes on with SPINDL/2000, which must not bring back the
  // old 0.1 per turn (3.33 mm/s).
  const struct {
    const char* name;
    const char* text;
    double feed;       // mm/s of the last point
    const char* how;   // what FEDRAT or SPINDL logged, if anything
  } cases[] = {
      {"MillimetresPerRevolution", "SPINDL/1000,RPM\nFEDRAT/0.1,MMPR\nGOTO/0,0,0\n", 0.1 * 1000 / 60, nullptr},
      {"InchPerRevolution", "UNITS/INCH\nSPINDL/RPM,1200\nFEDRAT/IPR,0.004\nGOTO/0,0,0\n", 0.004 * 25.4 * 1200 / 60,
       nullptr},
      {"LaterSpeedApplies", "FEDRAT/600,MMPM\nFEDRAT/0.1,MMPR\nSPINDL/600\nGOTO/0,0,0\n", 1.0,
       "not converted: feed per revolution with no spindle speed; the last feed per minute kept"},
      {"NoSpeedKeepsTheLastFeed", "FEDRAT/600,MMPM\nFEDRAT/0.1,MMPR\nGOTO/0,0,0\n", 600 * 0.01666,
       "not converted: feed per revolution with no spindle speed; the last feed per minute kept"},
      {"SurfaceSpeedKeepsTheLastFeed", "SPINDL/1000\nSPINDL/SMM,200\nFEDRAT/600,MMPM\nFEDRAT/0.1,MMPR\nGOTO/0,0,0\n",
       600 * 0.01666, "not converted: feed per revolution with only a surface speed; the last feed per minute kept"},
      {"PerMinuteEndsIt", "SPINDL/1000\nFEDRAT/0.1,MMPR\nFEDRAT/60,MMPM\nSPINDL/2000\nGOTO/0,0,0\n", 60 * 0.01666,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExtendedReading r = ReadExtendedApt(c.text);
    ASSERT_EQ(r.op.points.size(), 1u);
    EXPECT_NEAR(r.op.points[0].feed, c.feed, 1e-9);
    const PassedOverEntry* fedrat = Logged(r, "FEDRAT");
    if (c.how) {
      ASSERT_NE(fedrat, nullptr);
      EXPECT_EQ(Worded(fedrat->how), c.how);
    } else {
      EXPECT_EQ(fedrat, nullptr);
    }
  }
}

TEST(SeveralTools, ListedWarnedAndOneConvertedOnRequest) {
  constexpr const char* kText =
      "LOAD/TOOL,16\nGOTO/1,0,0\nGOTO/2,0,0\nLOAD/TOOL,8\nCIRCLE/0,0,0,0,0,1,2\nGOTO/0,2,0\nLOADTL/16\nGOTO/4,0,0\n";
  const ExtendedReading all = ReadExtendedApt(kText);
  ASSERT_EQ(all.tools.size(), 3u);
  EXPECT_EQ(all.tools[0].number, 16);
  EXPECT_EQ(all.tools[1].line, 4u);
  EXPECT_EQ(all.tools[0].points + all.tools[1].points + all.tools[2].points, all.op.points.size());
  EXPECT_EQ(all.tools[2].points, 1u);
  EXPECT_EQ(all.op.ToolNumber, 16);
  const ToolsNotice notice = ToolsNoticeOf(all, {});
  EXPECT_EQ(notice.kind, ToolsNotice::Kind::kAllUnderOne);
  EXPECT_EQ(notice.tool, 16);
  // Each tool once, from the line of its first load.
  ASSERT_EQ(notice.tools.size(), 2u);
  EXPECT_EQ(notice.tools[0].number, 16);
  EXPECT_EQ(notice.tools[0].line, 1u);
  EXPECT_EQ(notice.tools[1].number, 8);
  EXPECT_EQ(notice.tools[1].line, 4u);

  const struct {
    std::int32_t tool;
    // Tool 8 lists no xs because its arc has many points and is checked on its own; for tool 5,
    // never loaded, the empty list does mean no points.
    std::vector<double> xs;
    ToolsNotice::Kind notice;
  } cases[] = {
      {16, {1, 2, 4}, ToolsNotice::Kind::kOnlyOne},
      {8, {}, ToolsNotice::Kind::kOnlyOne},
      {5, {}, ToolsNotice::Kind::kNotLoaded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    const ExtendedOptions options{kTolerance, c.tool};
    const ExtendedReading r = ReadExtendedApt(kText, options);
    EXPECT_EQ(r.op.ToolNumber, c.tool);
    EXPECT_EQ(ToolsNoticeOf(r, options).kind, c.notice);
    EXPECT_EQ(ToolsNoticeOf(r, options).tool, c.tool);
    if (c.tool == 8) {
      // The arc of tool 8, from where tool 16 left the tool, on its circle to its end.
      ASSERT_EQ(r.arcs.size(), 1u);
      ASSERT_GT(r.op.points.size(), 4u);
      // The arc starts at 2,0,0, where tool 16 ended, so moves of tools not asked for must still
      // be tracked. The point at 1,0,0 would break this length of 2, which shows that it is left
      // out.
      for (std::size_t i = 0; i < r.op.points.size(); ++i) EXPECT_NEAR(Length(At(r.op.points[i])), 2, 1e-9) << i;
      EXPECT_EQ(r.op.points[r.op.points.size() - 1].y, 2);
      continue;
    }
    ASSERT_EQ(r.op.points.size(), c.xs.size());
    for (std::size_t i = 0; i < c.xs.size(); ++i) EXPECT_EQ(r.op.points[i].x, c.xs[i]);
  }
  EXPECT_EQ(ToolsNoticeOf(ReadExtendedApt("LOADTL/3\nGOTO/1,2,3\nLOADTL/3\n"), {}).kind, ToolsNotice::Kind::kNone);
}

TEST(SeveralTools, ReportListsEachWithItsPoints) {
  const std::string text = FormatReportText(
      MakeReport(ReadExtendedApt("LOAD/TOOL,16\nGOTO/1,0,0\nGOTO/2,0,0\nLOAD/TOOL,8\nGOTO/3,0,0\n"), "t.apt"));
  EXPECT_NE(text.find("Tool      8\nTools     16 from line 1: 2 points; 8 from line 4: 1 points\n"), std::string::npos)
      << text;
}

struct DriveCase {
  const char* name;
  const char* text;
  // No value means a straight drive, which must then add exactly one point, its end.
  std::optional<Vec3> centre;  // of the arc, when the drive is a circle
  double radius;
  Vec3 end;
};

TEST(DriveGeometry, FollowsTheDriveCurveToTheCheckCurve) {
  // The direction before the drive picks the way round: from 29.6,0,-30 on the circle of 4.6,
  // INDIRV/0,0,1 ends at z -25.4 and 0,0,-1 at -34.6. A check line counts beyond its two points,
  // since z -34.6 lies outside the segment given. GOBACK, GOLFT and GORGT turn from the last move:
  // after a move along +X, left is +Y. In LineBackToACircle the first meeting on the way counts:
  // back from x 10, the circle of radius 3 stops the tool at 3 and not at -3.
  const DriveCase cases[] = {
      {"CircleForwardToALine",
       "GOTO/29.6,0,-30\nINDIRV/ 0,0,1\nTLON,GOFWD/ (CIRCLE/ 25,0,-30,$\n4.6),ON,(LINE/ 25,0,-30,$\n25,0,-25.4)\n",
       Vec3{25, 0, -30}, 4.6, {25, 0, -25.4}},
      {"CircleTheOtherWay", "GOTO/29.6,0,-30\nINDIRV/0,0,-1\nGOFWD/(CIRCLE/25,0,-30,4.6),ON,(LINE/25,0,-30,25,0,-25.4)\n",
       Vec3{25, 0, -30}, 4.6, {25, 0, -34.6}},
      {"CircleBackAgainstTheLastMove",
       "GOTO/29.6,0,-40\nGOTO/29.6,0,-30\nGOBACK/(CIRCLE/25,0,-30,4.6),ON,(LINE/25,0,-30,25,0,-25.4)\n",
       Vec3{25, 0, -30}, 4.6, {25, 0, -34.6}},
      {"CircleInItsOwnPlane", "GOTO/10,0,0\nINDIRV/0,1,0\nGOFWD/(CIRCLE/0,0,0,0,0,1,10),ON,(LINE/0,0,0,-1,1,0)\n",
       Vec3{0, 0, 0}, 10, {-10 / std::numbers::sqrt2, 10 / std::numbers::sqrt2, 0}},
      {"LineLeft", "GOTO/0,0,0\nGOTO/10,0,0\nGOLFT/(LINE/10,0,0,10,5,0),ON,(LINE/0,20,0,5,20,0)\n", std::nullopt, 0,
       {10, 20, 0}},
      {"LineRight", "GOTO/0,0,0\nGOTO/10,0,0\nTLON,GORGT/(LINE/10,0,0,10,5,0),ON,(LINE/0,-20,0,5,-20,0)\n", std::nullopt,
       0, {10, -20, 0}},
      {"LineBackToACircle", "GOTO/0,0,0\nGOTO/10,0,0\nGOBACK/(LINE/0,0,0,1,0,0),ON,(CIRCLE/0,0,0,0,0,1,3)\n",
       std::nullopt, 0, {3, 0, 0}},
      {"CircleToACircle", "GOTO/10,0,0\nINDIRV/0,1,0\nGOFWD/(CIRCLE/0,0,0,10),ON,(CIRCLE/0,10,0,0,0,1,10)\n",
       Vec3{0, 0, 0}, 10, {5 * std::numbers::sqrt3, 5, 0}},
      {"LineTangentToACircle", "GOTO/-20,10,0\nINDIRV/1,0,0\nGOFWD/(LINE/-20,10,0,0,10,0),TANTO,(CIRCLE/5,0,0,10)\n",
       std::nullopt, 0, {5, 10, 0}},
      {"CircleTangentToALine", "GOTO/0,-10,0\nINDIRV/1,0,0\nGOFWD/(CIRCLE/0,0,0,10),TANTO,(LINE/10,0,0,10,1,0)\n",
       Vec3{0, 0, 0}, 10, {10, 0, 0}},
      {"InInch", "UNITS/INCH\nGOTO/1,0,0\nINDIRV/0,1,0\nGOFWD/(CIRCLE/0,0,0,1),ON,(LINE/0,0,0,0,1,0)\n", Vec3{0, 0, 0},
       25.4, {0, 25.4, 0}},
  };
  for (const DriveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ExtendedReading r = ReadExtendedApt(c.text);
    EXPECT_TRUE(r.passedOver.entries().empty());
    EXPECT_EQ(r.drives, 1u);
    // Index of the point the tool stood on before the drive. The drive is the last statement of
    // each text, so its own points are the last drivePoints of the list.
    const std::size_t start = r.op.points.size() - r.drivePoints - 1;
    EXPECT_LT(Length(At(r.op.points[r.op.points.size() - 1]) - c.end), 1e-9);
    if (!c.centre) {
      EXPECT_EQ(r.drivePoints, 1u);
      continue;
    }
    EXPECT_GT(r.drivePoints, 4u);
    for (std::size_t i = start; i < r.op.points.size(); ++i) {
      const Vec3 p = At(r.op.points[i]);
      EXPECT_NEAR(Length(p - *c.centre), c.radius, 1e-6) << i;
      if (i > start) {
        EXPECT_GE(Length(0.5 * (p + At(r.op.points[i - 1])) - *c.centre), c.radius - kTolerance) << i;
      }
    }
  }
}

TEST(DriveGeometry, SaysWhyItCannotFollow) {
  // The tool at 2,0,0 is off a circle of radius 1 about the origin. From 1,0,0 the direction 1,0,0
  // points straight out of that circle, so neither way round is forward. Circles of radius 1 with
  // centres 5 apart leave a gap of 3. For GORGT after a move along +X, right is -Y, and the check
  // line at y 20 lies behind. TLRGT on a line of its own stays in force for the GOFWD after it.
  const struct {
    const char* text;
    const char* how;
  } cases[] = {
      {"GOTO/1,0,0\nINDIRV/0,1,0\nTLLFT,GOFWD/(CIRCLE/0,0,0,1),ON,(LINE/0,0,0,0,1,0)\n",
       "not followed: TLLFT needs the cutter's size"},
      {"GOTO/1,0,0\nINDIRV/0,1,0\nTLRGT\nGOFWD/(CIRCLE/0,0,0,1),ON,(LINE/0,0,0,0,1,0)\n",
       "not followed: TLRGT needs the cutter's size"},
      {"GOTO/1,0,0\nINDIRV/0,1,0\nGOFWD/(CIRCLE/0,0,0,1),TO,(LINE/0,0,0,0,1,0)\n",
       "not followed: TO needs the cutter's size"},
      {"GOTO/1,0,0\nINDIRV/0,1,0\nGOFWD/(CIRCLE/0,0,0,1),TANTO,(LINE/0,0,0,0,1,0)\n",
       "not followed: the drive is not tangent to the check curve where they meet"},
      {"GOTO/1,0,0\nINDIRV/0,1,0\nGOFWD/C1,ON,L1\n", "not followed: C1 is not defined"},
      {"GOTO/1,0,0\nGOFWD/(CIRCLE/0,0,0,1),ON,(LINE/0,0,0,0,1,0)\n", "not followed: no direction of travel before it"},
      {"INDIRV/0,1,0\nGOFWD/(CIRCLE/0,0,0,1),ON,(LINE/0,0,0,0,1,0)\n", "not followed: no position before it"},
      {"GOTO/2,0,0\nINDIRV/0,1,0\nGOFWD/(CIRCLE/0,0,0,1),ON,(LINE/0,0,0,0,1,0)\n", "not followed: the tool is not on the circle"},
      {"GOTO/1,0,0\nINDIRV/1,0,0\nGOFWD/(CIRCLE/0,0,0,1),ON,(LINE/0,0,0,0,1,0)\n",
       "not followed: the direction of travel leaves the circle"},
      {"GOTO/1,0,0\nINDIRV/0,1,0\nGOFWD/(CIRCLE/0,0,0,1),ON,(LINE/5,0,0,5,1,0)\n",
       "not followed: the circle does not meet the check line"},
      {"GOTO/1,0,0\nINDIRV/0,1,0\nGOFWD/(CIRCLE/0,0,0,1),ON,(CIRCLE/5,0,0,1)\n",
       "not followed: the circle does not meet the check circle"},
      {"GOTO/0,0,0\nGOTO/10,0,0\nGORGT/(LINE/10,0,0,10,5,0),ON,(LINE/0,20,0,5,20,0)\n",
       "not followed: the line does not meet the check line"},
      {"GOTO/1,0,0\nINDIRV/0,1,0\nGOFWD/(CIRCLE/0,0,0,1)\n", "not followed: not of the form (curve),ON,(curve)"},
      {"GOTO/1,0,0\nINDIRV/0,1,0\nGOFWD/(CIRCLE/0,0,0,1e300),ON,(LINE/0,0,0,0,1,0)\n",
       "not followed: CIRCLE with a value out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ExtendedReading r = ReadExtendedApt(c.text);
    // The entry is filed under the word that drives, even when TLLFT stands before it in the
    // statement; one text uses GORGT, the others GOFWD.
    const PassedOverEntry* e = Logged(r, std::string(c.text).find("GORGT") != std::string::npos ? "GORGT" : "GOFWD");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Worded(e->how), c.how);
    EXPECT_EQ(r.drives, 0u);
  }
}

TEST(TextAsFilesWriteIt, ByteOrderMarkAndCarriageReturnLines) {
  const ExtendedReading r = ReadExtendedApt("\xEF\xBB\xBFUNITS/INCH\rRAPID\rGOTO/1,2,3\rGOTO/4,5,6\rROTABL/90\r");
  EXPECT_TRUE(r.inch);
  EXPECT_EQ(r.unitsFrom, "UNITS/INCH, line 1");
  ASSERT_EQ(r.op.points.size(), 2u);
  EXPECT_EQ(r.op.points[0].feedMove, 0);
  EXPECT_EQ(r.op.points[0].x, 25.4);
  EXPECT_EQ(r.op.points[1].z, 6 * 25.4);
  ASSERT_NE(Logged(r, "ROTABL"), nullptr);
  EXPECT_EQ(Logged(r, "ROTABL")->lines, std::vector<std::size_t>{5});
  // A CR LF pair is one line end.
  const ExtendedReading crlf = ReadExtendedApt("GOTO/1,2,3\r\n\r\nROTABL/90\r\n");
  EXPECT_EQ(Logged(crlf, "ROTABL")->lines, std::vector<std::size_t>{3});
}

TEST(TextAsFilesWriteIt, ReportKeepsTheSpellingOfWords) {
  // Statements are matched without regard to case, but the log keeps the word as written. The word
  // paint goes to the others, a plain count per word, rather than to the entries with their line
  // numbers.
  const ExtendedReading r = ReadExtendedApt("goto/4,5,6\nRotabl/90\npaint/color,3\n");
  ASSERT_EQ(r.op.points.size(), 1u);
  EXPECT_EQ(r.op.points[0].y, 5);
  ASSERT_EQ(r.passedOver.entries().size(), 1u);
  EXPECT_EQ(r.passedOver.entries()[0].word, "Rotabl");
  EXPECT_EQ(r.passedOver.others(), (std::vector<std::pair<std::string, std::size_t>>{{"paint", 1}}));
}

TEST(TextAsFilesWriteIt, PointsBeyondDrawingAreLeftOutOfThePreview) {
  ToolpathOperation op;
  // With the limit at 1e9 just 0 and 10 can be drawn. The largest double and 1e12 are finite but
  // too large, and NaN is left out as well.
  for (const double x : {0.0, 1.7976931348623157e308, 10.0, std::nan(""), 1e12}) {
    ToolpathPoint p;
    p.x = x;
    p.feedMove = 1;
    op.points.push_back(p);
  }
  const std::string svg = RenderPreviewSvg(op, {"big.apt"});
  // The whole text is searched, so no coordinate may come out as nan or inf, and no label may
  // contain those letters either.
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  EXPECT_NE(svg.find("5 points (5 feed, 0 rapid), 2 drawn, 3 left out: not finite or beyond 1e9 mm"), std::string::npos)
      << svg.substr(svg.find("<g class=\"legend\">"));
  EXPECT_NE(svg.find("extents (mm): X 0.000 .. 10.000,"), std::string::npos);
}

TEST(TextAsFilesWriteIt, ReportNamesPointsBeyondDrawing) {
  // The default reading clamps an overflowing number to the largest double.
  const std::string text = FormatReportText(MakeReport(ReadAsDefault("GOTO/1e400,0,0\nGOTO/1,2,3\n"), "big.apt"));
  // Both lines are sought as one string, so they must follow each other directly. The clamped
  // first point is the one left out, which leaves x 1 as both ends of the range.
  EXPECT_NE(text.find("Range     1 points not finite or beyond 1e9 mm: left out of the extents and the preview\n"
                      "Extents   X 1.000 .. 1.000 mm\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace kelvo::extended
