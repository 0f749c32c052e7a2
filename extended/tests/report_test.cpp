#include "extended/outcome_text.h"
#include "extended/report.h"

#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "extended/default_scan.h"
#include "extended/extended_reader.h"
#include "extended/motion_findings.h"

namespace kelvo::extended {
namespace {

struct ScanCase {
  const char* name;
  const char* text;
  std::vector<std::pair<std::string, std::string>> entries;  // word, how
};

TEST(DefaultScan, SaysWhatTheDefaultReaderPassesOver) {
  const ScanCase cases[] = {
      {"UnderstoodSubset", "UNITS/INCH\nLOADTL/3\nSPINDL/100\nFEDRAT/10,MMPM\nRAPID\nGOTO/1,2,3\n", {}},
      {"Circle", "GOTO/1,0,0\nCIRCLE / 0, 0, 0,  $\n0, 0, 1, 1\nGOTO/0,1,0\n", {{"CIRCLE", "passed over"}}},
      {"ContinuedGoto", "GOTO/1,2,3,$\n0,0,1\n", {{"GOTO", "continuation lines passed over"}}},
      {"KeywordInsideAnotherStatement", "PPRINT/MOVE GOTO/1,2,3\n", {{"PPRINT", "read as GOTO"}}},
      {"KeywordInsideAComment", "FEDRAT/100 $$ RAPID next\n", {{"FEDRAT", "read as RAPID"}}},
      {"KeywordInAContinuedComment", "$$-> CSYS / $\n GOTO/1,2,3\n", {{"$$", "read as GOTO"}}},
      {"PlainGotoLineContinuingAStatement", "CIRCLE / 0, 0, 0, $\nGOTO/1,2,3\nGOTO/4,5,6\n", {{"CIRCLE", "read as GOTO"}}},
      {"PlainGotoLineInsideAContinuedStatement", "CIRCLE/0,0,0,$\n$$ note\nGOTO/1,2,3 $\n0,0,1\n",
       {{"CIRCLE", "read as GOTO"}}},
      {"SpacedGotoLines", "GOTO / 1, 2, 3\nGOTO  /4,5,6,0,0,1\n", {}},
      {"SpacedGotoLineContinuingAStatement", "CIRCLE / 0, 0, 0, $\nGOTO / 1, 2, 3\nGOTO / 4,5,6\n",
       {{"CIRCLE", "read as GOTO"}}},
      {"SpacedGotoLineWithACr", "GOTO / 1,2\r,3\n", {{"CR", "line ends not split: lines read as one"}}},
      {"SpacedGotoLineWithAComment", "GOTO / 4,5,6 $$ retract 0,1,0\n", {{"GOTO", "text read as numbers"}}},
      {"ByteOrderMarkBeforeTheFirstStatement", "\xEF\xBB\xBFGOTO/1,2,3\nGOTO/P1\n",
       {{"GOTO", "names a point: read as 0,0,0"}}},
      {"LowerCase", "goto/1,2,3\n", {{"GOTO", "passed over"}}},
      {"PointName", "GOTO/PT1\n", {{"GOTO", "passed over"}}},
      {"PointNameReadAsTheOrigin", "GOTO/P1\n", {{"GOTO", "names a point: read as 0,0,0"}}},
      {"ToolChange", "LOADTL/1\nGOTO/1,2,3\nLOADTL/1\nLOADTL/2\n", {{"LOADTL", "another tool: the path holds one"}}},
      {"PlacementThatPlacesNothing", "MSYS/0,0,0,1,0,0,0,1,0\nCSYS/1.,0,0,0,0,1.,0,0,0,0,1.,0\nMSYS/5,0,0\n",
       {{"MSYS", "passed over: places nothing"}, {"CSYS", "passed over: places nothing"}, {"MSYS", "passed over"}}},
      {"SpindleOffAndMetricUnits", "SPINDL/OFF\nUNITS/MM\n", {{"SPINDL", "passed over"}, {"UNITS", "passed over"}}},
      {"OtherDialectWords", "UNIT/MM\nLOAD/TOOL,3\nMULTAX/ON\nNURBS/\n",
       {{"UNIT", "passed over"}, {"LOAD", "tool change not read"}, {"MULTAX", "passed over"}, {"NURBS", "passed over"}}},
      {"NeitherMotionNorState", "PAINT/COLOR,3\nPARTNO/X\nFINI\n", {}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DefaultReading r = ReadAsDefault(c.text);
    std::vector<std::pair<std::string, std::string>> got;
    for (const PassedOverEntry& e : r.passedOver.entries()) got.emplace_back(e.word, Worded(e.how));
    EXPECT_EQ(got, c.entries);
  }
}

TEST(DefaultScan, UnitsAndTheirHint) {
  const struct {
    const char* text;
    bool inch;
    const char* from;
  } cases[] = {
      {"GOTO/1,2,3\nUNITS/INCH\n", true, "UNITS with INCH, line 2"},
      {"GOTO/1,2,3\nFEDRAT/IPM,10\n", false, "no UNITS with INCH: millimetres, though FEDRAT/IPM on line 2 says inch"},
      {"GOTO/1,2,3\n", false, "no UNITS with INCH: millimetres"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const DefaultReading r = ReadAsDefault(c.text);
    EXPECT_EQ(r.inch, c.inch);
    EXPECT_EQ(r.unitsFrom, c.from);
  }
}

constexpr const char* kFixture =
    "UNITS/MM\n"
    "LOADTL/3\n"
    "SPINDL/1200,RPM,CLW\n"
    "RAPID\n"
    "GOTO/10,0,5\n"
    "FEDRAT/600,MMPM\n"
    "CIRCLE/0,0,5,0,0,1,10\n"
    "GOTO/0,10,5\n"
    "PAINT/COLOR,3\n";

TEST(Report, TextTableOfTheDefaultReading) {
  EXPECT_EQ(FormatReportText(MakeReport(ReadAsDefault(kFixture), "part.apt")),
            "Report on part.apt (default reading)\n"
            "\n"
            "Passed over, with motion or machine state:\n"
            "  Statement  How          Count  First lines\n"
            "  UNITS      passed over      1  1\n"
            "  CIRCLE     passed over      1  7\n"
            "Also passed over: PAINT 1\n"
            "\n"
            "Points    2 (1 feed, 1 rapid)\n"
            "Tool      3\n"
            "Spindle   1200\n"
            "Units     mm (no UNITS with INCH: millimetres)\n"
            "Extents   X 0.000 .. 10.000 mm\n"
            "          Y 0.000 .. 10.000 mm\n"
            "          Z 5.000 .. 5.000 mm\n"
            "Time      1.415 s (0:00:01), estimated: each move's length over its feed\n");
}

TEST(Report, TextOfAnEmptyExtendedReading) {
  EXPECT_EQ(FormatReportText(MakeReport(ReadExtendedApt(""), "empty.apt")),
            "Report on empty.apt (extended reading)\n"
            "\n"
            "Passed over, with motion or machine state: nothing\n"
            "\n"
            "Points    0 (0 feed, 0 rapid)\n"
            "Arcs      0 CIRCLE statements, 0 points added\n"
            "Splines   0 NURBS statements, 0 points added\n"
            "Holes     0 in 0 CYCLE statements, 0 points\n"
            "Drives    0 GOFWD/GOBACK/GOLFT/GORGT statements, 0 points\n"
            "Tool      1\n"
            "Spindle   0\n"
            "Units     mm (no units in the file: millimetres)\n"
            "Extents   none: no points\n"
            "Time      0.000 s (0:00:00), estimated: each move's length over its feed\n");
}

// The fields in the order people read them, the version of the program
// first; every value as JSON types it.
TEST(Report, JsonOfTheExtendedReading) {
  // A quarter circle of radius 10 within 0.01: 18 chords, 17 points between its ends.
  ConversionReport report = MakeReport(ReadExtendedApt(kFixture + std::string("GOTO/PT1\nGOTO/PT2\n")), "C:\\jobs\\\"a\".apt");
  report.version = "2.3.6.501";
  const std::string json = FormatReportJson(report);
  EXPECT_TRUE(json.ends_with("}\n"));
  EXPECT_EQ(nlohmann::ordered_json::parse(json), nlohmann::ordered_json::parse(R"({
    "version": "2.3.6.501",
    "file": "C:\\jobs\\\"a\".apt",
    "dialect": "extended",
    "passedOver": [
      {"statement": "GOTO", "how": "not read: PT1 is not defined", "count": 1, "firstLines": [10]},
      {"statement": "GOTO", "how": "not read: PT2 is not defined", "count": 1, "firstLines": [11]}
    ],
    "alsoPassedOver": {"PAINT": 1},
    "points": 19,
    "feedPoints": 18,
    "rapidPoints": 1,
    "estimatedSeconds": 1.571,
    "arcs": {"statements": 1, "points": 17},
    "splines": {"statements": 0, "points": 0},
    "cycles": {"statements": 0, "holes": 0, "points": 0},
    "drives": {"statements": 0, "points": 0},
    "tool": 3,
    "tools": [{"tool": 3, "line": 2, "points": 19}],
    "outOfRange": 0,
    "spindle": 1200,
    "units": "mm",
    "unitsFrom": "UNITS/MM, line 1",
    "extents": {"min": [0.0, 0.0, 5.0], "max": [10.0, 10.0, 5.0]}
  })")) << json;
}

// Each segment's length over the feed on the line that ends it, figured by hand.
TEST(Report, EstimatedTimeOfEachSegmentAtTheFeedOnItsLine) {
  const auto at = [](double x, double y, double z, double feed, bool rapid = false) {
    ToolpathPoint p;
    p.x = x, p.y = y, p.z = z, p.feed = feed, p.feedMove = rapid ? 0 : 1;
    return p;
  };
  const double far = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::vector<ToolpathPoint> points;
    double seconds;
  } cases[] = {
      {"OnePointNoSegment", {at(5, 5, 5, 10)}, 0},
      {"FeedOfTheEndingLine", {at(0, 0, 0, 1), at(3, 4, 0, 10), at(3, 4, 12, 2)}, 0.5 + 6},
      {"RapidAtItsOwnValue", {at(0, 0, 0, 10), at(0, 0, 100, 200, true), at(0, 0, 0, 200, true)}, 1},
      {"ZeroFeedAddsNothing", {at(0, 0, 0, 10), at(10, 0, 0, 0), at(20, 0, 0, 5)}, 2},
      {"PointOutOfRangeBreaksThePath", {at(0, 0, 0, 1), at(far, 0, 0, 1), at(1, 0, 0, 1), at(2, 0, 0, 1)}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PointTally tally;
    for (const ToolpathPoint& p : c.points) tally.Add(p);
    EXPECT_DOUBLE_EQ(tally.seconds, c.seconds);
  }
}

TEST(Report, TimeAndFeedRangeOfARead) {
  // 600 MMPM is 9.996 mm/s; before the first FEDRAT, 200 mm/s (the rapid's 10 mm up too).
  const PointTally tally = [] {
    PointTally t;
    t.Add(ReadAsDefault("GOTO/0,0,0\nRAPID\nGOTO/0,0,10\nFEDRAT/600,MMPM\nGOTO/30,40,10\nFEDRAT/1200,MMPM\n"
                        "GOTO/30,40,0\n").op.points);
    return t;
  }();
  EXPECT_DOUBLE_EQ(tally.seconds, 10 / 200.0 + 50 / 9.996 + 10 / 19.992);
  ASSERT_TRUE(tally.feeds);
  EXPECT_DOUBLE_EQ(tally.feeds->min, 9.996);
  EXPECT_DOUBLE_EQ(tally.feeds->max, 200);  // before the first FEDRAT
}

TEST(Report, JsonLengthsToTheMicrometreAndNoInfinity) {
  ConversionReport report;
  report.extents = Extents{{1.23456, -0.0004, 1e300}, {2.0005, std::numeric_limits<double>::infinity(), 3}};
  const auto json = nlohmann::json::parse(FormatReportJson(report));
  EXPECT_EQ(json["extents"]["min"][0], 1.235);
  EXPECT_EQ(json["extents"]["min"][2], 1e300);
  EXPECT_TRUE(json["extents"]["max"][1].is_null());
  EXPECT_EQ(json["extents"]["max"][0], 2.001);
}

TEST(Report, JsonWithoutPointsOrEntries) {
  const std::string json = FormatReportJson(MakeReport(ReadAsDefault("$$ nothing\n"), "e.apt"));
  EXPECT_NE(json.find("\"passedOver\": [],\n"), std::string::npos) << json;
  EXPECT_NE(json.find("\"alsoPassedOver\": {},\n"), std::string::npos) << json;
  EXPECT_NE(json.find("\"extents\": null\n}"), std::string::npos) << json;
}

TEST(Report, KeepsTheFirstFiveLines) {
  const DefaultReading r = ReadAsDefault("CIRCLE/1\nCIRCLE/2\nCIRCLE/3\nCIRCLE/4\nCIRCLE/5\nCIRCLE/6\nCIRCLE/7\n");
  ASSERT_EQ(r.passedOver.entries().size(), 1u);
  EXPECT_EQ(r.passedOver.entries()[0].count, 7u);
  EXPECT_EQ(r.passedOver.entries()[0].lines, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
}

// A line (a statement, in the extended reading) over the limit is passed
// over and named, in both readings and the motion check; what follows it is
// read as ever, and a comment that long is only a comment.
TEST(Report, StatementsOverTheLimitArePassedOverAndNamed) {
  const std::string text = "GOTO/1,2,3\nGOTO/1," + std::string(kMaxLineText, '2') + ",3\nGOTO/4,5,6\n$$ " +
                           std::string(kMaxLineText, 'c') + "\nFEDRAT/1,$\n" + std::string(kMaxLineText - 9, '0') +
                           ",$\n3\nGOTO/7,8," + std::string(kMaxLineText - 16, ' ') + "9\n";
  const PassedOverEntry tooLong{"GOTO", TooLongHow(), 1, {2}};
  EXPECT_EQ(Worded(tooLong.how), "passed over: longer than 65536 bytes");
  const DefaultReading standard = ReadAsDefault(text);
  EXPECT_EQ(standard.op.points.size(), 3u);
  ASSERT_FALSE(standard.passedOver.entries().empty());
  EXPECT_EQ(standard.passedOver.entries().front(), tooLong);
  const std::vector<MotionFinding> findings = MotionFindings(standard);
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(FindingText(findings.front()), "GOTO passed over: longer than 65536 bytes: 1 statement, line 2");
  const ExtendedReading extended = ReadExtendedApt(text);
  EXPECT_EQ(extended.points, 3u);
  EXPECT_EQ(extended.passedOver.entries(),
            (std::vector<PassedOverEntry>{tooLong, {"FEDRAT", TooLongHow(), 1, {5}}}));
}

// Distinct words beyond the listed number are counted together, in both
// readings, so that the report of a file of made-up words stays small.
TEST(Report, ListsAtMostAThousandKindsAndCountsTheRest) {
  constexpr std::size_t kKinds = PassedOverLog::kMaxListed + 500;
  std::string text;
  for (std::size_t n = 0; n < kKinds; ++n) {
    const std::string id = std::to_string(n);
    text += "W" + id + "/1\n";                             // an unknown word
    text += "X" + id + " GOTO/1,2,3\nX" + id + " GOTO/4,5,6\n";  // a kind of its own, twice
  }
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "default");
    const ConversionReport report =
        extended ? MakeReport(ReadExtendedApt(text), "w.apt") : MakeReport(ReadAsDefault(text), "w.apt");
    ASSERT_EQ(report.alsoPassedOver.size(), PassedOverLog::kMaxListed + 1);
    EXPECT_EQ(report.alsoPassedOver.front(), (std::pair<std::string, std::size_t>{"W0", 1}));
    EXPECT_EQ(report.alsoPassedOver.back(), (std::pair<std::string, std::size_t>{"(not listed)", 500}));
    ASSERT_EQ(report.passedOver.size(), PassedOverLog::kMaxListed + 1);
    EXPECT_EQ(report.passedOver.front().count, 2u);
    const PassedOverEntry& rest = report.passedOver.back();
    EXPECT_EQ(rest.word, "(not listed)");
    EXPECT_EQ(Worded(rest.how), "not listed: more than 1000 kinds");
    EXPECT_EQ(rest.count, 1000u);
    EXPECT_EQ(rest.lines, (std::vector<std::size_t>{3002, 3003, 3005, 3006, 3008}));
    const auto json = nlohmann::ordered_json::parse(FormatReportJson(report));
    EXPECT_EQ(json["alsoPassedOver"].size(), PassedOverLog::kMaxListed + 1);
    EXPECT_EQ(json["alsoPassedOver"]["(not listed)"], 500);
    EXPECT_EQ(json["passedOver"].back()["count"], 1000);
    EXPECT_NE(FormatReportText(report).find(", (not listed) 500\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace kelvo::extended
