#include "extended/drive.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "conversion/apt_reader.h"
#include "conversion/text_fields.h"
#include "extended/statements.h"

namespace kelvo::extended {
namespace {

constexpr double kTiny = 1e-9;
constexpr double kTurn = 2.0 * std::numbers::pi;
constexpr double kTangent = 0.02;  // the sine of the angle under which TANTO curves may meet

// Splits at the commas outside parentheses.
std::vector<std::string_view> TopLevelItems(std::string_view text) {
  std::vector<std::string_view> items;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || (text[i] == ',' && depth == 0)) {
      items.push_back(Trim(text.substr(start, i - start)));
      start = i + 1;
    } else if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')') {
      --depth;
    }
  }
  return items;
}

// <curve> = "(" ("LINE/" x1,y1,z1,x2,y2,z2 | "CIRCLE/" xc,yc,zc,[i,j,k,]r) ")"
std::optional<Curve> ParseCurve(std::string_view text, std::optional<Reason>& error) {
  if (!text.starts_with('(') || !text.ends_with(')')) {
    error = Reason{Why::kGeometryElsewhere, {std::string(text)}};
    return std::nullopt;
  }
  text = text.substr(1, text.size() - 2);
  const std::size_t slash = text.find('/');
  const std::string_view word = Trim(text.substr(0, slash));
  std::vector<std::string_view> fields;
  if (slash != std::string_view::npos) SplitArguments(text.substr(slash + 1), fields);
  std::vector<double> v;
  for (const std::string_view f : fields) {
    const auto value = NumberValue(Trim(f));
    if (!value || std::fabs(*value) > kMaxCoordinate) {
      error = Reason{value ? Why::kCurveOutOfRange : Why::kCurveNotNumber, {std::string(word)}};
      return std::nullopt;
    }
    v.push_back(*value);
  }
  Curve c;
  if (IsWord(word, "LINE") && v.size() == 6) {
    c.kind = Curve::Kind::kLine;
    c.a = {v[0], v[1], v[2]};
    c.b = {v[3], v[4], v[5]};
    if (!(Length(c.b - c.a) > kTiny)) error = Reason{Why::kLineOnePoint, {}};
  } else if (IsWord(word, "CIRCLE") && (v.size() == 4 || v.size() == 7)) {
    c.kind = Curve::Kind::kCircle;
    c.a = {v[0], v[1], v[2]};
    c.radius = v.back();
    if (v.size() == 7) {
      c.axis = Vec3{v[3], v[4], v[5]};
      if (!(Length(*c.axis) > kTiny)) error = Reason{Why::kCircleNoAxis, {}};
      else c.axis = Unit(*c.axis);
    }
    if (!(c.radius > 0)) error = Reason{Why::kCircleNoRadius, {}};
  } else {
    error = Reason{Why::kCurveValueCount, {std::string(word), std::to_string(v.size())}};
  }
  if (error) return std::nullopt;
  return c;
}

DriveParse Refused(Reason error) { return {std::nullopt, std::move(error)}; }

// Where the whole line p + t d (d unit) meets the circle: the values of t.
std::vector<double> LineMeetsCircle(Vec3 p, Vec3 d, Vec3 centre, Vec3 normal, double radius, double onCurve) {
  const Vec3 w = p - centre;
  if (std::fabs(Dot(d, normal)) > kTiny && std::fabs(Dot(w, normal)) > onCurve) {
    const double t = -Dot(w, normal) / Dot(d, normal);  // through the circle's plane
    if (std::fabs(Length(w + t * d) - radius) <= onCurve) return {t};
    return {};
  }
  if (std::fabs(Dot(w, normal)) > onCurve) return {};  // beside the plane
  const double b = Dot(d, w), c = Dot(w, w) - radius * radius;
  const double disc = b * b - c;
  if (disc < -onCurve * radius) return {};
  const double root = std::sqrt(std::max(0.0, disc));
  return {-b - root, -b + root};
}

// Where a circle (centre, unit normal, radius) meets a check circle in its
// plane: none, one or two points.
std::vector<Vec3> CircleMeetsCircle(Vec3 centre, Vec3 normal, double radius, const Curve& check, double onCurve) {
  if (std::fabs(Dot(check.a - centre, normal)) > onCurve) return {};
  if (check.axis && Length(Cross(*check.axis, normal)) > 1e-6) return {};  // in another plane
  const Vec3 apart = check.a - centre;
  const double d = Length(apart);
  if (!(d > kTiny) || d > radius + check.radius + onCurve || d < std::fabs(radius - check.radius) - onCurve) return {};
  const Vec3 e = (1.0 / d) * apart, across = Cross(normal, e);
  const double along = (radius * radius - check.radius * check.radius + d * d) / (2 * d);
  const double h = std::sqrt(std::max(0.0, radius * radius - along * along));
  return {centre + along * e + h * across, centre + along * e - h * across};
}

DrivePath Failed(Why why) {
  DrivePath path;
  path.error = Reason{why, {}};
  return path;
}

DrivePath AlongCircle(const Curve& circle, const Curve& check, Vec3 position, Vec3 direction, double onCurve) {
  Vec3 radial = position - circle.a;
  Vec3 normal;
  if (circle.axis) {
    normal = *circle.axis;
    radial = radial - Dot(radial, normal) * normal;
    if (std::fabs(Dot(position - circle.a, normal)) > onCurve) return Failed(Why::kNotInCirclePlane);
    const double sense = Dot(Cross(normal, radial), direction);
    if (std::fabs(sense) < kTiny * Length(radial)) return Failed(Why::kTravelLeavesCircle);
    if (sense < 0) normal = -1.0 * normal;
  } else {
    const Vec3 n = Cross(radial, direction);
    if (!(Length(n) > kTiny * Length(radial))) return Failed(Why::kTravelLeavesCircle);
    normal = Unit(n);
  }
  if (std::fabs(Length(radial) - circle.radius) > onCurve) return Failed(Why::kNotOnCircle);

  // The points where the circle meets the check; the first one ahead counter-clockwise about the normal.
  std::vector<Vec3> meets;
  if (check.kind == Curve::Kind::kLine) {
    const Vec3 d = Unit(check.b - check.a);
    for (const double t : LineMeetsCircle(check.a, d, circle.a, normal, circle.radius, onCurve)) {
      meets.push_back(check.a + t * d);
    }
  } else {
    meets = CircleMeetsCircle(circle.a, normal, circle.radius, check, onCurve);
  }
  const Vec3 u = Unit(radial), v = Cross(normal, u);
  std::optional<double> bestSweep;
  Vec3 end;
  for (const Vec3& m : meets) {
    const Vec3 r = m - circle.a;
    double sweep = std::atan2(Dot(r, v), Dot(r, u));
    if (sweep < 0) sweep += kTurn;
    if (sweep * circle.radius <= onCurve) continue;  // where it starts
    if (!bestSweep || sweep < *bestSweep) bestSweep = sweep, end = m;
  }
  if (!bestSweep) {
    return Failed(check.kind == Curve::Kind::kLine ? Why::kCircleMissesLine : Why::kCircleMissesCircle);
  }
  DrivePath path;
  path.arc = ArcSpec{circle.a, normal, 0};
  path.end = end;
  path.endDirection = Unit(Cross(normal, end - circle.a));
  return path;
}

DrivePath AlongLine(const Curve& line, const Curve& check, Vec3 position, Vec3 direction, double onCurve) {
  const Vec3 u = Unit(line.b - line.a);
  const Vec3 off = (position - line.a) - Dot(position - line.a, u) * u;
  if (Length(off) > onCurve) return Failed(Why::kNotOnDriveLine);
  const double sense = Dot(u, direction);
  if (std::fabs(sense) < kTiny) return Failed(Why::kTravelLeavesLine);
  const Vec3 d = sense > 0 ? u : -1.0 * u;
  std::optional<double> t;
  if (check.kind == Curve::Kind::kLine) {
    // The closest points of the two lines; they must meet.
    const Vec3 e = Unit(check.b - check.a), w = position - check.a;
    const double b = Dot(d, e), denominator = 1.0 - b * b;
    if (denominator > kTiny) {
      const double s = (b * Dot(e, w) - Dot(d, w)) / denominator;
      const double q = (Dot(e, w) - b * Dot(d, w)) / denominator;
      if (Length((position + s * d) - (check.a + q * e)) <= onCurve && s > onCurve) t = s;
    }
  } else {
    Vec3 normal;
    if (check.axis) {
      normal = *check.axis;
    } else {
      const Vec3 n = Cross(d, check.a - position);
      if (!(Length(n) > kTiny)) return Failed(Why::kThroughCheckCentre);
      normal = Unit(n);
    }
    for (const double s : LineMeetsCircle(position, d, check.a, normal, check.radius, onCurve)) {
      if (s > onCurve && (!t || s < *t)) t = s;
    }
  }
  if (!t) return Failed(check.kind == Curve::Kind::kLine ? Why::kLineMissesLine : Why::kLineMissesCircle);
  DrivePath path;
  path.end = position + *t * d;
  path.endDirection = d;
  return path;
}

}  // namespace

std::optional<GoWord> GoWordOf(std::string_view word) {
  const std::size_t comma = word.rfind(',');
  const std::string_view go = Trim(comma == std::string_view::npos ? word : word.substr(comma + 1));
  if (IsWord(go, "GOFWD")) return GoWord::kForward;
  if (IsWord(go, "GOBACK")) return GoWord::kBack;
  if (IsWord(go, "GOLFT")) return GoWord::kLeft;
  if (IsWord(go, "GORGT")) return GoWord::kRight;
  return std::nullopt;
}

// <drive> = [modifier ","] go-word "/" <curve> "," ("ON" | "TANTO" | "TO" | "PAST") "," <curve>
DriveParse ParseDrive(std::string_view word, const std::vector<std::string>& args) {
  DriveStatement d;
  d.go = GoWordOf(word).value_or(GoWord::kForward);
  if (const std::size_t comma = word.rfind(','); comma != std::string_view::npos) {
    for (const std::string_view m : TopLevelItems(word.substr(0, comma))) {
      if (!IsWord(m, "TLON")) return Refused({Why::kNeedsCutterSize, {std::string(m)}});
    }
  }
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : ",") + a;
  const std::vector<std::string_view> items = TopLevelItems(text);
  if (items.size() != 3) return Refused({Why::kNotDriveForm, {}});
  d.tangent = IsWord(items[1], "TANTO");
  if (!IsWord(items[1], "ON") && !d.tangent) return Refused({Why::kNeedsCutterSize, {std::string(items[1])}});
  std::optional<Reason> error;
  const auto drive = ParseCurve(items[0], error);
  if (!drive) return Refused(*error);
  const auto check = ParseCurve(items[2], error);
  if (!check) return Refused(*error);
  d.drive = *drive;
  d.check = *check;
  return {d, {}};
}

Curve ScaledCurve(const Curve& curve, double scale) {
  Curve c = curve;
  c.a = scale * c.a;
  c.b = scale * c.b;
  c.radius *= scale;
  return c;
}

DrivePath FollowDrive(const DriveStatement& drive, Vec3 position, Vec3 direction, double onCurve) {
  DrivePath path = drive.drive.kind == Curve::Kind::kCircle
                       ? AlongCircle(drive.drive, drive.check, position, direction, onCurve)
                       : AlongLine(drive.drive, drive.check, position, direction, onCurve);
  if (path.error || !drive.tangent) return path;
  // TANTO: where the drive ends, it runs along the check.
  const Curve& check = drive.check;
  const double across = check.kind == Curve::Kind::kLine
                            ? Length(Cross(path.endDirection, Unit(check.b - check.a)))
                            : std::fabs(Dot(path.endDirection, Unit(path.end - check.a)));
  if (across > kTangent) return Failed(Why::kNotTangent);
  return path;
}

}  // namespace kelvo::extended
