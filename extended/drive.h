#pragma once
// Motion written as APT geometry: the tool follows a drive curve from where
// it stands until it meets a check curve.
//
//   INDIRV/ 0,0,1                            the direction of travel
//   TLON,GOFWD/ (CIRCLE/ 25,0,-30,$          along the circle (centre, radius)
//   4.6),ON,(LINE/ 25,0,-30,$                until the tool is on the line
//   25,0,-25.4)                              through these two points
//
// GOFWD goes on in the direction of travel, GOBACK against it, GOLFT and
// GORGT a quarter turn to its left or right about the tool axis. A circle
// given by centre and radius lies in the plane that holds the tool's position
// and that direction; CIRCLE/xc,yc,zc,i,j,k,r names its plane. A line is
// given by two of its points; a check circle lies in the drive circle's plane
// (or the plane of the line and its centre). Only the tool on the curves
// (TLON, and ON or TANTO) is followed: TLLFT, TLRGT, TO and PAST need the
// cutter's size.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extended/outcome.h"
#include "extended/arc.h"
#include "extended/vec3.h"

namespace kelvo::extended {

struct Curve {
  enum class Kind { kLine, kCircle } kind = Kind::kLine;
  Vec3 a, b;                // line: two points; circle: a is the centre
  std::optional<Vec3> axis;  // circle: the normal of its plane, when given
  double radius = 0;
};

enum class GoWord { kForward, kBack, kLeft, kRight };

struct DriveStatement {
  GoWord go = GoWord::kForward;
  Curve drive, check;
  bool tangent = false;  // TANTO: the drive touches the check where it ends
};

struct DriveParse {
  std::optional<DriveStatement> statement;
  std::optional<Reason> error;  // why it is not followed
};

// The go word of a statement word ("GOFWD", "TLON,GOFWD", "TLLFT, GORGT"), if
// it has one.
std::optional<GoWord> GoWordOf(std::string_view word);

// A drive statement's word and arguments, read; lengths in file units.
DriveParse ParseDrive(std::string_view word, const std::vector<std::string>& args);

// The curve with its lengths multiplied by `scale`.
Curve ScaledCurve(const Curve& curve, double scale);

struct DrivePath {
  std::optional<ArcSpec> arc;  // when the drive is a circle
  Vec3 end;
  Vec3 endDirection;   // unit: the direction of travel at the end
  std::optional<Reason> error;  // why it cannot be followed; nothing else is set then
};

// The way from `position` along the drive (mm) to where it meets the check,
// `direction` the unit direction the go word asks for; `onCurve` how far the
// tool may stand off the drive curve.
DrivePath FollowDrive(const DriveStatement& drive, Vec3 position, Vec3 direction, double onCurve);

}  // namespace kelvo::extended
