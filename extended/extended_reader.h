#pragma once
// Reads APT cutter-location source the way real CAM systems write it, at the
// level of statements (see statements.h), into the same toolpath the path
// writer takes:
//
//   UNITS/MM  UNIT/INCH  UNITS/INCHES      length units (first hint decides for
//                                          the points before it too; see below)
//   LOADTL/3  LOAD/TOOL,3                  tool number
//   SPINDL/1200,RPM,CLW  SPINDL/RPM,1200   spindle speed (ON, OFF change nothing)
//   FEDRAT/600,MMPM  FEDRAT/IPM,10         feed (factors as the default reader's)
//   RAPID                                  the next point is a rapid move
//   MULTAX/ON|OFF                          a GOTO's values are groups of 6 | 3
//   GOTO/x,y,z[,i,j,k]                     a point (several with MULTAX)
//   FROM/x,y,z[,i,j,k]                     the start position: a rapid point
//   GODLTA/dx,dy,dz  GODLTA/d              a move by an offset, or along the tool axis
//   CIRCLE/xc,yc,zc,i,j,k[,r]              the move to the next GOTO follows
//   CIRCLE/xc,yc,zc,i,j,k,r,t,s,d,c[,TIMES,n]  this arc: points within the
//   CIRCLE/...,CLOCKWISE|COUNTERCLOCKWISE  chord tolerance (which way round:
//                                          extended_reader.cpp, Circle)
//   NURBS/ KNOT/... CNTRL/x,y,z ...        a cubic spline (spline.h)
//   INDIRV/i,j,k  INDIRP/x,y,z             the direction of travel
//   TLON,GOFWD/(CIRCLE/...),ON,(LINE/...)  along a circle or line to a check
//                                          curve; GOBACK, GOLFT, GORGT (drive.h)
//   CYCLE/DRILL|DEEP|...  GOTO...  CYCLE/OFF  holes (cycle.h)
//   P1=POINT/x,y,z  L1=LINE/...  C1=CIRCLE/... names for GOTO/P1 and drives
//   PL1=PLANE/a,b,c,d                        (canonical forms only)
//   MSYS/ox,oy,oz,xi,xj,xk,yi,yj,yk          the CL frame in the world (origin, X and Y
//   CSYS/a11,...,a34  TRANS/a11,...,a34      axes), a 3x4 matrix, or TRANS/dx,dy,dz:
//   TRANS/dx,dy,dz                           applied with worldFrame, world = frame(trans(p))
//   FEDRAT/0.1,MMPR  FEDRAT/IPR,0.004      feed per revolution, times the rpm
//
// Units: a file names them with UNITS or UNIT; until it does, the first hint
// decides, wherever it stands: UNITS/UNIT, or a FEDRAT naming IPM (inch) or
// MMPM (millimetres). A file with no hint is in millimetres.
//
// Every statement that carries motion or machine state and is not used as
// above is logged, with how it was passed over.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/toolpath.h"
#include "extended/reading_values.h"
#include "extended/passed_over.h"
#include "extended/vec3.h"

namespace kelvo {
class TextReader;
}

namespace kelvo::extended {

struct ExtendedOptions {
  double chordTolerance = 0.01;  // mm
  // Converts only the motion made with this tool loaded, and names it in the header.
  std::optional<std::int32_t> onlyTool;
  std::size_t maxGeneratedPoints = kDefaultMaxGeneratedPoints;
  // Points and tool axes in world coordinates: MSYS, CSYS and TRANS applied
  // (otherwise as the file writes them, in its coordinate system).
  bool worldFrame = false;
};

// One CIRCLE as it was linearised: its points are op.points[first..end],
// where `end` is the point of the GOTO it ends at.
struct ArcRecord {
  std::size_t line = 0;
  std::size_t first = 0, end = 0;
  Vec3 centre, axis;             // mm; unit axis, the motion counter-clockwise about it
  std::optional<double> radius;  // mm, when the statement gives one
  unsigned turns = 0;
};

struct ExtendedReading {
  // op_id, op_num 1; ToolNumber 1 unless a statement sets it. The points,
  // unless they were handed on as they were made (ExtendedReader's sink).
  ToolpathOperation op;
  std::size_t points = 0;  // made and converted, held or handed on
  PassedOverLog passedOver;
  bool inch = false;      // the units in effect at the end
  std::string unitsFrom;  // what decided them
  std::size_t arcStatements = 0, arcPoints = 0;  // CIRCLEs followed, and the points they added
  std::vector<ArcRecord> arcs;  // each of them, when the points are held
  std::size_t splines = 0, splinePoints = 0;
  // In the order of the file, the first PassedOverLog::kMaxListed loads;
  // what the notice needs of the others is kept beside.
  std::vector<ToolLoad> tools;
  std::size_t toolLoads = 0;       // every load, listed or not
  bool severalTools = false;       // a load of a tool other than the first's
  bool onlyToolLoaded = false;     // the tool of ExtendedOptions::onlyTool was loaded
  std::size_t cycles = 0, holes = 0, holePoints = 0;
  std::size_t drives = 0, drivePoints = 0;  // GOFWD and its kin followed
};

ToolsNotice ToolsNoticeOf(const ExtendedReading& reading, const ExtendedOptions& options);


struct Statement;

// What the reading must know before the first point: the units, which the
// first hint decides wherever it stands, and the tool and spindle speed in
// effect at the end of the file, which the path file's header names. Give it
// every statement of the file, in order.
class ExtendedPrelude {
 public:
  void Take(const Statement& statement);

  bool inch = false;
  std::string unitsFrom = "no units in the file: millimetres";
  std::int32_t toolNumber = 1;
  std::int32_t spindleSpeed = 0;

 private:
  bool unitsKnown_ = false;
};

// Each point as it is made, in the order of the path file.
using PointSink = std::function<void(const ToolpathPoint&)>;

// The extended reading, one statement at a time, so that a file of any size
// can be read from blocks: with a sink, the points are handed on as they are
// made and only counted in the reading (no arc records either).
class ExtendedReader {
 public:
  ExtendedReader(const ExtendedPrelude& prelude, const ExtendedOptions& options, PointSink sink = {});
  ~ExtendedReader();
  ExtendedReader(const ExtendedReader&) = delete;
  ExtendedReader& operator=(const ExtendedReader&) = delete;

  void Process(const Statement& statement);
  // After the last statement: settles what is still open (a spline, an arc
  // waiting for its GOTO) and gives the reading.
  ExtendedReading Finish();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// The whole text at once, the points held.
ExtendedReading ReadExtendedApt(std::string_view text, const ExtendedOptions& options = {});

// A file block by block, in two passes (the file read twice): the prelude,
// then the reading, handing each point to `sink`. Ends early when a reader's progress asks to stop. Throws FileError
// on a read failure.
ExtendedPrelude ReadExtendedPrelude(TextReader& reader);
ExtendedReading ReadExtendedApt(TextReader& reader, const ExtendedPrelude& prelude, const ExtendedOptions& options,
                                PointSink sink);

}  // namespace kelvo::extended
