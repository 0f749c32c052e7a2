#pragma once
// What a reading made of a statement it could not take as meant, as a value:
// an id and its arguments (a number, a statement word, a name from the file).
// Code decides by the id; extended/outcome_text.h words it, in English for
// the report and in the user's language for the front ends.
//
//   {kNotRead, kValueCount, {"4"}}                 "not read: 4 values"
//   {kReadAs, {}, {"GOTO"}}                          "read as GOTO"
//   {kNotFollowed, kNotDefined, {"L7"}}              "not followed: L7 is not defined"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::extended {

// What became of the statement. Arguments in the order of the comment's.
enum class HowId : std::uint8_t {
  kPassedOver,
  kPlacesNothing,              // a frame that leaves the points where they are
  kTooLong,                    // bytes: longer than the reading's limit
  kNotListed,                  // kinds: the log lists no more of them
  kContinuationPassedOver,     // only the first of its lines was read
  kNamesPointAsZero,           // GOTO/P1 read as the origin
  kAnotherTool,                // a second LOADTL: the path holds one tool
  kToolChangeNotRead,          // LOAD/TOOL,16
  kLineEndsNotSplit,           // CR alone ends no line
  kPerRevolutionAsPerMinute,   // FEDRAT/0.1,MMPR
  kSurfaceSpeedAsRpm,          // SPINDL/500,SFM
  kTextAsNumbers,              // GOTO/4,5,6 $$ retract 0,1,0
  kNegativeFeed,
  kZeroFeed,
  kFrameNotApplied,            // points left in its frame
  kNotAFrame,                  // values a frame takes (9 or 12)
  kParallelAxes,               // an MSYS whose axes are parallel
  kNoTableRotation,            // ROTABL
  kReadAs,                     // the keyword of another statement that acted
  kCoarse,                     // linearised coarser than the tolerance
  kPerRevolutionNoSpindle,     // a feed per revolution with no spindle speed
  kPerRevolutionSurfaceSpeed,  // a feed per revolution with only a surface speed
  kNoGotoAfter,                // a CIRCLE with no GOTO after it
  kNoPositionBefore,           // a CIRCLE with no position before it
  kOnItsAxis,                  // a CIRCLE starting or ending on its axis
  kOverLimit,                  // points: the file's limit for arcs and splines
  kHoleOfUnreadCycle,          // line of the CYCLE not read
  kNoCycleAfterOn,             // line of the CYCLE/ON
  kDrilledInOneFeed,           // points: the file's limit
  kTooManyNames,               // names kept at most
  kNameTooLong,                // characters a name may have
  kNotRead,                    // and why
  kNotFollowed,                // and why
  kNotEvaluated,               // and why
};

// Why a statement was not read, followed or evaluated.
enum class Why : std::uint8_t {
  kNotFinite,
  kNamesAPoint,
  kNotANumber,
  kValueCount,  // how many values
  kOutOfRange,
  kUnknownWords,
  kNoAxis,
  kNotOneOrThree,
  kNoPosition,
  kNoToolAxis,
  kNotThreeOrSix,
  kOutsideNurbs,
  kNoValue,
  kSurfaceSpeed,
  kNoToolNumber,
  kNotThree,
  kNoDirection,
  kUnknownUnits,
  kNotOnOrOff,
  kNoDirectionOfTravel,
  kTravelAlongToolAxis,
  kNeedsCutterSize,  // the word (TLLFT, TO, ...)
  // Named geometry.
  kNamesNotKept,
  kNotDefined,       // the name
  kDefinedUnread,    // the name, the line of its definition
  kNotLineOrCircle,  // the name
  kNotAPoint,        // the name
  // Canned cycles.
  kNoForm,
  kUnknownForm,  // the form
  kMoreThanDepthClearanceRetract,
  kUnknownWord,   // the word
  kWithoutValue,  // the word
  kNoDepth,
  kNoPeck,
  kPecksNotPecking,
  kNegativePeck,
  kNoPitch,
  kBackBoring,
  kTooManyPecks,  // pecks at most
  // Splines.
  kNurbsWithArguments,
  kControlNotThree,
  kSplineValueNotNumber,  // KNOT or CNTRL
  kKnotCount,             // knots, control points
  kKnotsFromZero,
  kKnotsFall,
  kKnotsRepeat,
  kTooManySplineValues,  // knots and control points at most
  // Drives along a curve to a check curve.
  kGeometryElsewhere,   // the text naming it
  kCurveOutOfRange,     // LINE or CIRCLE
  kCurveNotNumber,      // LINE or CIRCLE
  kCurveValueCount,     // the word, how many values
  kLineOnePoint,
  kCircleNoAxis,
  kCircleNoRadius,
  kNotDriveForm,
  kNotInCirclePlane,
  kNotOnCircle,
  kNotOnDriveLine,
  kTravelLeavesCircle,
  kTravelLeavesLine,
  kThroughCheckCentre,
  kNotTangent,
  kCircleMissesLine,
  kCircleMissesCircle,
  kLineMissesLine,
  kLineMissesCircle,
};

// The sentences the front ends build around outcomes: a finding of the motion
// check, a warning of the extended reading, the tools notice, and their parts.
enum class Sentence : std::uint8_t {
  kListSeparator,
  kOneLine,       // a line number
  kLines,         // a list of line numbers
  kLinesAndMore,  // a list of line numbers, the first of more
  kFindingInchFeed,   // the line of the FEDRAT/IPM
  kFindingLineEnds,   // the lines
  kFindingOne,        // statement word, how, count (1), the lines
  kFindingMany,       // statement word, how, count, the lines
  kWarningOne,        // line, statement word, how
  kWarningMany,       // line, statement word, how, how many statements
  kToolFromLine,      // tool number, line of its first load
  kToolsAllUnderOne,  // the tools, the tool named in the path file
  kToolsOnlyOne,      // the tools, the tool converted
  kToolNotLoaded,     // the tool asked for
  kToolNotLoadedAmong,  // the tool asked for, the tools
  // What the log names in place of a statement word: text that is none, and
  // the kinds past those it lists.
  kTextWord,
  kNotListedWord,
};

// A reason with its arguments (what ParseCycle, ParseDrive, FollowDrive and
// LineariseSpline give when they refuse).
struct Reason {
  Why why = Why::kNotFinite;
  std::vector<std::string> args;

  bool operator==(const Reason&) const = default;
};

struct How {
  HowId id = HowId::kPassedOver;
  Why why = Why::kNotFinite;  // kNotRead, kNotFollowed, kNotEvaluated; else left as it is
  std::vector<std::string> args;  // of the id, or of the reason

  How() = default;
  How(HowId i, std::vector<std::string> a = {}) : id(i), args(std::move(a)) {}  // NOLINT: ids convert
  How(HowId i, Reason r) : id(i), why(r.why), args(std::move(r.args)) {}

  bool operator==(const How&) const = default;
};

}  // namespace kelvo::extended
