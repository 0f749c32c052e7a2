#pragma once
// Canned hole cycles as CAM systems write them:
//
//   CYCLE/DEEP2,FEDTO,9.,1STPECK,5.,SUBPECK,2.,MMPM,382.27,RAPTO,3.,RTRCTO,25.
//   CYCLE/DRILL,DEEP,FEDTO,-10,INCR,2,RAPTO,3,RTRCTO,AUTO,MMPM,250
//   CYCLE/DRILL,12.5,MMPM,150,2.5            positional: depth, feed, clearance[, retract]
//   CYCLE/DRILL,.4,20.,IPM,.1                positional: depth, feed before its unit, clearance
//   CYCLE / DEEP, DEPTH, 3.5, STEP, 1, MMPM, 50, CLEAR, 1.0
//   CYCLE/ ON                                 the cycle follows in the next CYCLE
//   CYCLE/ DRILL,G98,8,PECKING,3,2,MMPM,120,2 G98: back to the height the tool came from
//   CYCLE/TAP,10,1.5                          positional tap: depth, pitch (per revolution)
//   GOTO/x,y,z                                a hole: its top, on the surface
//   ...
//   CYCLE/OFF
//
// Depth (FEDTO, DEPTH; its sign is the writer's convention, the hole always
// goes into the part) is measured from the hole's top against the tool axis;
// clearance (RAPTO, CLEAR: where both are given, the higher) and retract
// height (RTRCTO, RETURN; AUTO or G98: the height the tool came from; G99:
// the clearance) above it. Blanks may separate values as commas do. Words
// that change no motion (DWELL, ORIENT, DRAG, NODRAG, TIMES, REV) are read
// and left. CYCLE/INIT and CYCLE/AVOID move nothing.
// Each hole becomes its real motion along the tool axis: rapid down to the
// clearance, feed to the depth (by pecks where the form pecks), out again,
// and up to the retract height, from where the tool travels to the next hole.

#include <optional>
#include <string>
#include <vector>

#include "extended/outcome.h"
#include "extended/vec3.h"

namespace kelvo::extended {

enum class CycleKind {
  kDrill,      // DRILL: feed in, rapid out
  kDeep,       // DEEP, DEEP2: pecks, each back out to the clearance
  kChipBreak,  // BRKCHP: pecks, each backed off a little inside the hole
  kFeedOut,    // TAP, BORE, REAM: feed in, feed back out to the clearance
};

// kPitch: per revolution, in the file's length unit (a tap's pitch).
enum class FeedUnit { kIpm, kMmpm, kIpr, kMmpr, kPitch };

struct GivenFeed {
  double value = 0;
  FeedUnit unit = FeedUnit::kMmpm;
};

struct HoleCycle {
  CycleKind kind = CycleKind::kDrill;
  double depth = 0, clearance = 0;  // file units
  std::optional<double> retract;    // file units; the clearance when not given
  bool retractToStart = false;      // G98, RTRCTO/AUTO: up to the height the tool came from
  double firstPeck = 0, peck = 0;   // file units; 0: one pass
  std::optional<GivenFeed> feed;
};

struct CycleStatement {
  // kNone: a statement that moves nothing (CYCLE/INIT, CYCLE/AVOID).
  enum class Kind { kStart, kOff, kOn, kNone, kUnknown } kind = Kind::kUnknown;
  HoleCycle cycle;     // kStart
  Reason error;        // kUnknown: why the form was not read
};

// CYCLE's arguments (after the slash) read into a cycle, OFF, ON or an error.
CycleStatement ParseCycle(const std::vector<std::string>& args);

// The feed unit an argument names (IPM, MMPM, IPR, MMPR), if it names one.
std::optional<FeedUnit> FeedUnitOf(std::string_view arg);

struct HoleMove {
  Vec3 at;
  bool rapid = false;
};

// How far a peck backs off before the next one (mm): out of the chips when
// breaking them, the stop above the last depth when returning into the hole.
inline constexpr double kPeckBackOff = 0.5;

// The moves of one hole, `cycle` in mm: from above the hole at the retract
// height down, in, out and up to the retract height again. `axis` is the unit
// tool axis, from the tip towards the spindle. `from` is where the tool
// stands: below the retract height it first rises along the axis, so that it
// never crosses to the hole below it. `start`, the height above the hole the
// tool came from, is the retract height of a cycle that returns there.
// `oneFeed`: one feed to the depth and out, without pecks.
std::vector<HoleMove> HoleMoves(const HoleCycle& cycle, Vec3 hole, Vec3 axis, std::optional<Vec3> from,
                                std::optional<double> start, bool oneFeed = false);

}  // namespace kelvo::extended
