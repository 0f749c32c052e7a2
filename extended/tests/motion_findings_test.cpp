/*
 * Checks which statements are reported as changing the motion when a text is read the default way.
 * Each text runs through ReadAsDefault, MotionFindings and FindingText, and the resulting
 * sentences are compared as a whole list, so an extra finding fails a case just as a missing one
 * does. A second test drives the callback that can stop the scan.
 */
#include "extended/motion_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvo::extended {
namespace {

TEST(MotionFindings, NameWhatChangesTheMotionAndNothingElse) {
  const struct {
    const char* name;
    const char* text;
    // An empty list asks for silence. MSYS at the origin with unturned axes is silent, while an
    // origin of 10,0,0 is reported. Six CYCLE lines name the first five and then dots.
    std::vector<std::string> findings;
  } cases[] = {
      {"StatementsThatMoveNothing",
       "PARTNO/BRACKET\nPPRINT/ROUGHING PASS\nUNITS/MM\nCOOLNT/ON\nCUTCOM/LEFT\n$$ finish\nMSYS/0,0,0,1,0,0,0,1,0\n"
       "LOADTL/3\nSPINDL/OFF\nGOTO/1,2,3\nFINI\n",
       {}},
      {"ArcsPassedOver", "GOTO/1,0,0\nCIRCLE/0,0,0,0,0,1,1\nGOTO/0,1,0\nCIRCLE/0,0,0,0,0,1,1\nGOTO/-1,0,0\n",
       {"CIRCLE passed over: 2 statements, lines 2, 4"}},
      {"InchFeedWithMillimetreLengths", "FEDRAT/IPM,20\nGOTO/1,2,3\n",
       {"FEDRAT/IPM on line 1, but lengths read as millimetres (no UNITS/INCH)"}},
      {"InchFeedWithInchLengths", "UNITS/INCH\nFEDRAT/IPM,20\nGOTO/1,2,3\n", {}},
      {"SecondTool", "LOADTL/1\nGOTO/1,2,3\nLOADTL/2\nGOTO/4,5,6\n",
       {"LOADTL another tool: the path holds one: 1 statement, line 3"}},
      {"GotoNamingAPoint", "GOTO/P1\n", {"GOTO names a point: read as 0,0,0: 1 statement, line 1"}},
      {"KeywordInsideAComment", "PPRINT/NEXT GOTO/1,2,3\n", {"PPRINT read as GOTO: 1 statement, line 1"}},
      {"PlacementThatMoves", "MSYS/10,0,0,1,0,0,0,1,0\n", {"MSYS passed over: 1 statement, line 1"}},
      {"ManyStatements", "CYCLE/DRILL\nCYCLE/DRILL\nCYCLE/DRILL\nCYCLE/DRILL\nCYCLE/DRILL\nCYCLE/DRILL\n",
       {"CYCLE passed over: 6 statements, lines 1, 2, 3, 4, 5, ..."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> findings;
    for (const MotionFinding& f : MotionFindings(ReadAsDefault(c.text))) findings.push_back(FindingText(f));
    EXPECT_EQ(findings, c.findings);
  }
}

TEST(MotionFindings, ScanStopsWhenAsked) {
  std::string text;
  for (int i = 0; i < 200'000; ++i) text += "CIRCLE/0,0,0,0,0,1,1\n";
  int asked = 0;
  // The text of 4.2 million characters is long enough for the callback to be asked twice. A final
  // count of 2 shows that it is not asked again once it has returned true.
  const DefaultReading stopped = ReadAsDefault(text, [&asked] { return ++asked == 2; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(ReadAsDefault(text, [] { return false; }).stopped);
}

}  // namespace
}  // namespace kelvo::extended
