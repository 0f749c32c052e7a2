#include "extended/extended_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "conversion/apt_reader.h"
#include "conversion/text_fields.h"
#include "conversion/tool_angles.h"
#include "extended/arc.h"
#include "extended/cycle.h"
#include "extended/drive.h"
#include "extended/machine_state.h"
#include "extended/spline.h"
#include "extended/statements.h"

namespace kelvo::extended {
namespace {

constexpr double kMaxCoordinate = 1e9;         // file units; a kilometre-sized cell is far beyond any robot's reach
constexpr double kInch = 25.4;
constexpr double kInchFeedFactor = 0.42333;   // in/min -> mm/s, as the default reader converts
constexpr double kMetricFeedFactor = 0.01666;  // mm/min -> mm/s
constexpr unsigned kMaxTurns = 1000;
constexpr std::size_t kMaxSplineValues = 10'000;  // knots and control points of one NURBS
constexpr double kOnCurve = 0.01;  // mm the tool may stand off a drive curve: files round to 4 decimals
// Named geometry kept for one file: plenty for any real program, and a bound
// on the memory of one made of nothing but definitions.
constexpr std::size_t kMaxNames = 100'000, kMaxNameLength = 64;
// Log entries past which a name is no longer named in its entry, so that a
// file full of different undefined names keeps a short log.
constexpr std::size_t kNamedEntries = 1'000;

// Every argument as a number, or nothing when one is not.
std::optional<std::vector<double>> AllNumbers(const Statement& s) {
  std::vector<double> values;
  for (const std::string& a : s.args) {
    const auto v = NumberValue(a);
    if (!v) return std::nullopt;
    values.push_back(*v);
  }
  return values;
}

// Why a statement's values are not all numbers, for the log.
How NotNumbers(const Statement& s) {
  for (const std::string& a : s.args) {
    if (NumberValue(a)) continue;
    const bool name = !a.empty() && ((a[0] >= 'A' && a[0] <= 'Z') || (a[0] >= 'a' && a[0] <= 'z'));
    double v = 0;
    const auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), v);
    if (end == a.data() + a.size() && (ec == std::errc::result_out_of_range || !std::isfinite(v))) {
      return How(HowId::kNotRead, Reason{Why::kNotFinite, {}});
    }
    if (name) return How(HowId::kNotRead, Reason{Why::kNamesAPoint, {}});
    break;
  }
  return How(HowId::kNotRead, Reason{Why::kNotANumber, {}});
}

How NotRead(Why why, std::vector<std::string> args = {}) { return How(HowId::kNotRead, Reason{why, std::move(args)}); }

bool InRange(const double* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (std::fabs(v[i]) > kMaxCoordinate) return false;
  }
  return true;
}

// An argument that is a name (a letter, then letters, digits or '_'), in
// upper case; empty for anything else.
std::string UpperName(std::string_view arg) {
  if (arg.empty() || !std::isalpha(static_cast<unsigned char>(arg[0]))) return {};
  std::string name;
  for (const char c : arg) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return {};
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return name;
}

// "(WORD/v1,v2,...)", each value exactly as it is held.
std::string InlineCurve(std::string_view word, const std::vector<double>& values) {
  std::string text = "(" + std::string(word) + "/";
  for (std::size_t i = 0; i < values.size(); ++i) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, values[i]);
    if (i > 0) text += ',';
    text.append(buffer, end);
  }
  return text + ")";
}

std::string Where(std::string_view what, std::size_t line) {
  return std::string(what) + ", line " + std::to_string(line);
}

// The units hint: UNITS/UNIT with MM or INCH(ES); a FEDRAT with IPM or MMPM.
std::optional<bool> InchHint(const Statement& s, std::string& from) {
  if ((s.word == "UNITS" || s.word == "UNIT") && !s.args.empty()) {
    const bool inch = IsWord(s.args[0], "INCH") || IsWord(s.args[0], "INCHES");
    if (!inch && !IsWord(s.args[0], "MM")) return std::nullopt;
    from = Where(s.word + "/" + s.args[0], s.line);
    return inch;
  }
  if (s.word == "FEDRAT") {
    if (HasWord(s, "IPM")) {
      from = Where("FEDRAT/IPM", s.line);
      return true;
    }
    if (HasWord(s, "MMPM")) {
      from = Where("FEDRAT/MMPM", s.line);
      return false;
    }
  }
  return std::nullopt;
}

// What a SPINDL statement says of the speed.
struct SpindleSetting {
  enum class Kind { kOnOff, kSurfaceSpeed, kNoValue, kSpeed } kind;
  double value = 0;  // kSpeed: as the file gives it
};

SpindleSetting SpindleOf(const Statement& s) {
  if (HasWord(s, "ON") || HasWord(s, "OFF")) return {SpindleSetting::Kind::kOnOff};  // the speed in effect stays
  if (HasWord(s, "SFM") || HasWord(s, "SMM")) return {SpindleSetting::Kind::kSurfaceSpeed};
  const auto value = FirstNumber(s);
  if (!value) return {SpindleSetting::Kind::kNoValue};
  return {SpindleSetting::Kind::kSpeed, *value};
}

}  // namespace

class ExtendedReader::Impl {
 public:
  Impl(const ExtendedPrelude& prelude, const ExtendedOptions& options, PointSink sink)
      : sink_(std::move(sink)), tolerance_(options.chordTolerance), maxGenerated_(options.maxGeneratedPoints),
        worldFrame_(options.worldFrame), onlyTool_(options.onlyTool) {
    StartOperation(out_.op);
    SetUnits(prelude.inch, prelude.unitsFrom);
  }

  void SetUnits(bool inch, std::string from) {
    out_.inch = inch;
    out_.unitsFrom = std::move(from);
    scale_ = inch ? kInchLength : 1.0;
  }

  void Process(const Statement& s) {
    if (s.comment) return;
    if (s.tooLong) return Log(s, TooLongHow());
    if (spline_ && s.word != "KNOT" && s.word != "CNTRL") FinishSpline();
    if (s.word.find('=') != std::string::npos) Define(s);
    else if (s.word == "GOTO") Goto(s);
    else if (s.word == "CIRCLE") Circle(s);
    else if (s.word == "GODLTA") Godlta(s);
    else if (s.word == "FROM") From(s);
    else if (s.word == "NURBS") StartSpline(s);
    else if (s.word == "KNOT" || s.word == "CNTRL") SplineData(s);
    else if (s.word == "RAPID") rapidPending_ = true;
    else if (s.word == "FEDRAT") Fedrat(s);
    else if (s.word == "SPINDL") Spindl(s);
    else if (LoadsTool(s)) Tool(s);
    else if (s.word == "UNITS" || s.word == "UNIT") Units(s);
    else if (s.word == "MULTAX") Multax(s);
    else if (s.word == "CYCLE") Cycle(s);
    else if (s.word == "INDIRV" || s.word == "INDIRP") Indir(s);
    else if (s.word == "TLON" || s.word == "TLLFT" || s.word == "TLRGT") toolSide_ = s.word == "TLON" ? "" : s.spelled;
    else if (GoWordOf(s.word)) Drive(s);
    else if (worldFrame_ && (s.word == "MSYS" || s.word == "CSYS" || s.word == "TRANS")) Frame(s);
    else if (s.word == "ROTABL") Log(s, HowId::kNoTableRotation);
    else if (IsFrameWord(s.word) && !PlacesNothing(s)) Log(s, HowId::kFrameNotApplied);
    else if (ClassifyWord(s.word) != WordKind::kOther) Log(s, HowId::kPassedOver);
    else out_.passedOver.AddOther(s.spelled);
  }

  ExtendedReading Finish() {
    if (spline_) FinishSpline();
    DropArc();
    if (onlyTool_) out_.op.ToolNumber = *onlyTool_;
    return std::move(out_);
  }

 private:
  enum class MultaxMode { kUnset, kOn, kOff };

  struct PendingArc {
    ArcSpec spec;
    std::optional<double> radius;
    std::size_t line;
    std::string word;
  };

  struct ActiveCycle {
    HoleCycle form;              // mm
    std::optional<double> feed;  // mm/s, when the cycle gives its own
  };

  // world = rows * p + shift
  struct Affine {
    Vec3 rows[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 shift;
    Vec3 Turn(Vec3 v) const { return {Dot(rows[0], v), Dot(rows[1], v), Dot(rows[2], v)}; }
    Vec3 Apply(Vec3 p) const { return Turn(p) + shift; }
  };

  // MSYS/origin,X axis,Y axis (Z = X x Y); CSYS or TRANS/3x4 matrix by rows;
  // TRANS/dx,dy,dz; TRANS/NOMORE undoes TRANS. Lengths in file units.
  void Frame(const Statement& s) {
    if (s.word == "TRANS" && s.args.size() == 1 && IsWord(s.args[0], "NOMORE")) {
      trans_ = {};
      return;
    }
    const auto v = AllNumbers(s);
    const std::size_t n = v ? v->size() : 0;
    if (!v || !InRange(v->data(), n) || !((s.word == "MSYS" && n == 9) || n == 12 || (s.word == "TRANS" && n == 3))) {
      return Log(s, How(HowId::kNotAFrame, {s.word == "MSYS" ? "9" : "12"}));
    }
    const std::vector<double>& a = *v;
    Affine f;
    if (n == 9) {
      const Vec3 x = Unit(Vec3{a[3], a[4], a[5]}), y = Unit(Vec3{a[6], a[7], a[8]}), z = Cross(x, y);
      if (!(Length(z) > 1e-9)) return Log(s, HowId::kParallelAxes);
      f.rows[0] = {x.x, y.x, z.x};
      f.rows[1] = {x.y, y.y, z.y};
      f.rows[2] = {x.z, y.z, z.z};
      f.shift = Scaled(a.data());
    } else if (n == 12) {
      for (int r = 0; r < 3; ++r) f.rows[r] = {a[4 * r], a[4 * r + 1], a[4 * r + 2]};
      f.shift = scale_ * Vec3{a[3], a[7], a[11]};
    } else {
      f.shift = Scaled(a.data());
    }
    (s.word == "TRANS" ? trans_ : frame_) = f;
  }

  struct Named {
    enum class Kind { kPoint, kLine, kCircle, kPlane, kUnread } kind;
    std::vector<double> values;  // file units: x,y,z | x1,y1,z1,x2,y2,z2 | xc,yc,zc[,i,j,k],r | a,b,c,d
    std::size_t line;
  };

  struct PendingSpline {
    std::size_t line;
    std::vector<double> knots;
    std::vector<Vec3> control;
    std::optional<Reason> error;
  };

  void Log(const Statement& s, const How& how) { out_.passedOver.Add(s.spelled, how, s.line); }

  // Counts `points` more from arcs and splines; false, counting nothing, when
  // they would pass the file's limit.
  bool WithinLimit(std::size_t points) {
    if (points > maxGenerated_ - generated_) return false;
    generated_ += points;
    return true;
  }
  How OverLimit() const { return How(HowId::kOverLimit, {std::to_string(maxGenerated_)}); }

  // The motion of a tool other than the one asked for is followed but not converted.
  bool Converting() const { return !onlyTool_ || (tool_ && *tool_ == *onlyTool_); }

  // A GOTO's axis, unless it is all zeros.
  void TakeAxis(const double* axis) {
    if (axis && (axis[0] != 0.0 || axis[1] != 0.0 || axis[2] != 0.0)) toolAxis_ = {axis[0], axis[1], axis[2]};
  }

  void MakePoint(Vec3 p, const double* axis, bool rapid = false, std::optional<double> feed = std::nullopt) {
    TakeAxis(axis);
    const bool rapidMove = rapid || rapidPending_;
    rapidPending_ = false;
    if (position_ && !(p == *position_)) direction_ = Unit(p - *position_);
    position_ = p;
    if (!Converting()) return;
    if (!out_.tools.empty() && out_.tools.size() == out_.toolLoads) ++out_.tools.back().points;
    // Only on request: the arithmetic of even an identity would turn -0 into +0.
    const Vec3 axisOut = worldFrame_ ? frame_.Turn(trans_.Turn(toolAxis_)) : toolAxis_;
    if (worldFrame_) p = frame_.Apply(trans_.Apply(p));
    const ToolAngles angles = ComputeToolAngles(axisOut.x, axisOut.y, axisOut.z);
    ToolpathPoint point;
    point.feedMove = rapidMove ? 0 : 1;
    point.x = p.x;
    point.y = p.y;
    point.z = p.z;
    point.a = angles.a;
    point.b = angles.b;
    point.c = angles.c;
    point.feed = feed.value_or(feed_);
    ++out_.points;
    if (sink_) sink_(point);
    else out_.op.points.push_back(point);
  }

  Vec3 Scaled(const double* v) const { return {v[0] * scale_, v[1] * scale_, v[2] * scale_}; }

  // A CIRCLE waiting for its GOTO is given up when other motion comes first.
  void DropArc() {
    if (arc_) out_.passedOver.Add(arc_->word, HowId::kNoGotoAfter, arc_->line);
    arc_.reset();
  }

  // Name = POINT/x,y[,z] | LINE/x1,y1[,z1],x2,y2[,z2] | CIRCLE/xc,yc[,zc][,i,j,k],r | PLANE/a,b,c,d:
  // the canonical forms, in file units. Any other form defines a name that
  // cannot be used; a use says so.
  void Define(const Statement& s) {
    const std::size_t equals = s.word.find('=');
    const std::string name(Trim(std::string_view(s.word).substr(0, equals)));
    const std::string form(Trim(std::string_view(s.word).substr(equals + 1)));
    Named named{Named::Kind::kUnread, {}, s.line};
    if (const auto v = AllNumbers(s); v && InRange(v->data(), v->size())) {
      const std::size_t n = v->size();
      if (form == "POINT" && (n == 2 || n == 3)) {
        named = {Named::Kind::kPoint, {(*v)[0], (*v)[1], n == 3 ? (*v)[2] : 0.0}, s.line};
      } else if (form == "LINE" && (n == 4 || n == 6)) {
        named = {Named::Kind::kLine, n == 6 ? *v : std::vector<double>{(*v)[0], (*v)[1], 0, (*v)[2], (*v)[3], 0}, s.line};
      } else if (form == "CIRCLE" && (n == 3 || n == 4 || n == 7)) {
        named = {Named::Kind::kCircle, n == 3 ? std::vector<double>{(*v)[0], (*v)[1], 0, (*v)[2]} : *v, s.line};
      } else if (form == "PLANE" && n == 4) {
        named = {Named::Kind::kPlane, *v, s.line};
      }
    }
    if (name.size() > kMaxNameLength) {
      return Log(s, How(HowId::kNameTooLong, {std::to_string(kMaxNameLength)}));
    }
    const auto it = names_.find(name);
    if (it != names_.end()) it->second = std::move(named);
    else if (names_.size() < kMaxNames) names_.emplace(name, std::move(named));
    else Log(s, How(HowId::kTooManyNames, {std::to_string(kMaxNames)}));
  }

  // Why a name cannot stand for a point (or, for a drive, a line or circle); nothing when it can.
  std::optional<Reason> Unusable(const std::string& name, bool curve) const {
    const auto it = names_.find(name);
    if (out_.passedOver.entries().size() >= kNamedEntries && (it == names_.end() || it->second.kind == Named::Kind::kUnread)) {
      return Reason{Why::kNamesNotKept, {}};
    }
    if (it == names_.end()) return Reason{Why::kNotDefined, {name}};
    const Named::Kind kind = it->second.kind;
    if (kind == Named::Kind::kUnread) {
      return Reason{Why::kDefinedUnread, {name, std::to_string(it->second.line)}};
    }
    if (curve && kind != Named::Kind::kLine && kind != Named::Kind::kCircle) return Reason{Why::kNotLineOrCircle, {name}};
    if (!curve && kind != Named::Kind::kPoint) return Reason{Why::kNotAPoint, {name}};
    return std::nullopt;
  }

  static std::string CurveText(const Named& named) {
    return InlineCurve(named.kind == Named::Kind::kLine ? "LINE" : "CIRCLE", named.values);
  }

  // GOTO/P1, P1 a point defined before.
  std::optional<std::vector<double>> NamedPoint(const Statement& s) {
    const std::string name = UpperName(s.args[0]);
    if (name.empty()) return Log(s, NotNumbers(s)), std::nullopt;
    if (const auto why = Unusable(name, false)) return Log(s, How(HowId::kNotRead, *why)), std::nullopt;
    return names_.at(name).values;
  }

  void Goto(const Statement& s) {
    auto values = AllNumbers(s);
    if (!values && s.args.size() != 1) return Log(s, NotNumbers(s));
    if (!values) values = NamedPoint(s);
    if (!values) return;
    const std::size_t n = values->size();
    const std::size_t group = multax_ == MultaxMode::kOn ? 6 : multax_ == MultaxMode::kOff ? 3 : (n == 3 || n == 6) ? n : 0;
    if (group == 0 || n == 0 || n % group != 0) return Log(s, NotRead(Why::kValueCount, {std::to_string(n)}));
    for (std::size_t g = 0; g < n; g += group) {
      if (!InRange(values->data() + g, 3)) return Log(s, NotRead(Why::kOutOfRange));
    }
    for (std::size_t g = 0; g < n; g += group) {
      const Vec3 p = Scaled(values->data() + g);
      const double* axis = group == 6 ? values->data() + g + 3 : nullptr;
      if (cycle_) {
        Hole(s, p, axis);
        continue;
      }
      if (arc_) ArcTo(p);
      MakePoint(p, axis);
    }
    // A hole whose cycle is not known is still a place the tool goes to.
    if (unreadCycle_) {
      Log(s, How(HowId::kHoleOfUnreadCycle, {std::to_string(*unreadCycle_)}));
    } else if (cycleOn_) {
      Log(s, How(HowId::kNoCycleAfterOn, {std::to_string(*cycleOn_)}));
    }
  }

  // CIRCLE/xc,yc,zc,i,j,k[,r]: the motion turns counter-clockwise about
  // (i,j,k), whichever way the axis points. The form with 4 more values
  // (tolerance, thickness, tool diameter, corner radius) turns clockwise
  // about it. (Both as the tangents to the neighbouring moves show in the
  // output of the systems that write them.) There TIMES,n may follow: the
  // arc goes round n times in all, n - 1 whole turns and then on to its end
  // (helical ramps of such files climb at a round angle only so). A word
  // CLOCKWISE (CLW) or COUNTERCLOCKWISE (CCLW) sets the way round about the
  // axis for any form. An end at the start is a full turn.
  void Circle(const Statement& s) {
    DropArc();
    std::vector<double> v;
    std::size_t i = 0;
    for (; i < s.args.size(); ++i) {
      const auto value = NumberValue(s.args[i]);
      if (!value) break;
      v.push_back(*value);
    }
    bool clockwise = v.size() == 11;
    unsigned turns = 0;
    for (; i < s.args.size(); ++i) {
      const std::string& word = s.args[i];
      if (IsWord(word, "CLOCKWISE") || IsWord(word, "CLW")) {
        clockwise = true;
      } else if (IsWord(word, "COUNTERCLOCKWISE") || IsWord(word, "CCLW")) {
        clockwise = false;
      } else {
        const auto n = v.size() == 11 && i + 1 < s.args.size() && IsWord(word, "TIMES") ? NumberValue(s.args[++i])
                                                                                     : std::nullopt;
        if (!n || *n < 1 || *n > kMaxTurns || *n != std::floor(*n)) return Log(s, NotRead(Why::kUnknownWords));
        turns = static_cast<unsigned>(*n) - 1;
      }
    }
    if (v.size() != 6 && v.size() != 7 && v.size() != 11) return Log(s, NotRead(Why::kValueCount, {std::to_string(v.size())}));
    if (!InRange(v.data(), v.size() == 6 ? 6 : 7)) return Log(s, NotRead(Why::kOutOfRange));
    const Vec3 axis{v[3], v[4], v[5]};
    const double length = Length(axis);
    if (!(length > 1e-12)) return Log(s, NotRead(Why::kNoAxis));
    PendingArc arc{
        {Scaled(v.data()), ((clockwise ? -1.0 : 1.0) / length) * axis, turns}, std::nullopt, s.line, s.spelled};
    if (v.size() > 6) arc.radius = v[6] * scale_;
    arc_ = arc;
  }

  void ArcTo(Vec3 end) {
    const PendingArc arc = *arc_;
    arc_.reset();
    if (!position_) return out_.passedOver.Add(arc.word, HowId::kNoPositionBefore, arc.line);
    const ArcOutcome outcome = LineariseArc(arc.spec, *position_, end, tolerance_, arcPoints_);
    if (outcome == ArcOutcome::kDegenerate) {
      return out_.passedOver.Add(arc.word, HowId::kOnItsAxis, arc.line);
    }
    if (outcome == ArcOutcome::kCoarse) {
      out_.passedOver.Add(arc.word, HowId::kCoarse, arc.line);
    }
    if (!WithinLimit(arcPoints_.size())) return out_.passedOver.Add(arc.word, OverLimit(), arc.line);
    const ArcRecord record{arc.line, out_.points, out_.points + arcPoints_.size(),
                           arc.spec.centre, arc.spec.axis, arc.radius, arc.spec.turns};
    for (const Vec3& p : arcPoints_) MakePoint(p, nullptr);
    if (!Converting()) return;
    ++out_.arcStatements;
    out_.arcPoints += arcPoints_.size();
    if (!sink_) out_.arcs.push_back(record);
  }

  void Godlta(const Statement& s) {
    DropArc();
    const auto v = AllNumbers(s);
    if (!v || (v->size() != 1 && v->size() != 3)) return Log(s, NotRead(Why::kNotOneOrThree));
    if (!InRange(v->data(), v->size())) return Log(s, NotRead(Why::kOutOfRange));
    if (!position_) return Log(s, NotRead(Why::kNoPosition));
    Vec3 delta;
    if (v->size() == 3) {
      delta = Scaled(v->data());
    } else {
      const double length = Length(toolAxis_);
      if (!(length > 1e-12)) return Log(s, NotRead(Why::kNoToolAxis));
      delta = ((*v)[0] * scale_ / length) * toolAxis_;
    }
    MakePoint(*position_ + delta, nullptr);
  }

  void From(const Statement& s) {
    DropArc();
    const auto v = AllNumbers(s);
    if (!v || (v->size() != 3 && v->size() != 6)) return Log(s, NotRead(Why::kNotThreeOrSix));
    if (!InRange(v->data(), 3)) return Log(s, NotRead(Why::kOutOfRange));
    MakePoint(Scaled(v->data()), v->size() == 6 ? v->data() + 3 : nullptr, true);
  }

  void StartSpline(const Statement& s) {
    DropArc();
    spline_ = PendingSpline{s.line, {}, {}, {}};
    if (!s.args.empty()) spline_->error = Reason{Why::kNurbsWithArguments, {}};
    else if (!position_) spline_->error = Reason{Why::kNoPosition, {}};
  }

  void SplineData(const Statement& s) {
    if (!spline_) return Log(s, NotRead(Why::kOutsideNurbs));
    if (spline_->error) return;
    const auto v = AllNumbers(s);
    if (!v) {
      spline_->error = Reason{Why::kSplineValueNotNumber, {s.word}};
    } else if (s.word == "KNOT") {
      spline_->knots.insert(spline_->knots.end(), v->begin(), v->end());
    } else if (v->size() != 3 || !InRange(v->data(), 3)) {
      spline_->error = Reason{Why::kControlNotThree, {}};
    } else {
      spline_->control.push_back(Scaled(v->data()));
    }
    // Real splines have tens of values; a spline without end must not hold the file.
    if (spline_->knots.size() + spline_->control.size() > kMaxSplineValues) {
      spline_->error = Reason{Why::kTooManySplineValues, {std::to_string(kMaxSplineValues)}};
      spline_->knots = {};
      spline_->control = {};
    }
  }

  void FinishSpline() {
    PendingSpline spline = std::move(*spline_);
    spline_.reset();
    if (!spline.error) {
      SplineResult result = LineariseSpline(*position_, spline.control, spline.knots, tolerance_);
      spline.error = std::move(result.error);
      if (!spline.error && !WithinLimit(result.points.size())) {
        return out_.passedOver.Add("NURBS", OverLimit(), spline.line);
      }
      if (!spline.error) {
        if (result.coarse) out_.passedOver.Add("NURBS", HowId::kCoarse, spline.line);
        for (const Vec3& p : result.points) MakePoint(p, nullptr);
        if (Converting()) {
          ++out_.splines;
          out_.splinePoints += result.points.size();
        }
        return;
      }
    }
    out_.passedOver.Add("NURBS", How(HowId::kNotEvaluated, *spline.error), spline.line);
  }

  // Feed per minute as mm/s; per revolution as mm/rev.
  double FeedValue(double value, FeedUnit unit) const {
    switch (unit) {
      case FeedUnit::kIpm: return value * kInchFeedFactor;
      case FeedUnit::kMmpm: return value * kMetricFeedFactor;
      case FeedUnit::kIpr: return value * kInch;
      case FeedUnit::kMmpr: return value;
      case FeedUnit::kPitch: return value * scale_;
    }
    return value;
  }

  static bool PerRevolution(FeedUnit unit) {
    return unit == FeedUnit::kIpr || unit == FeedUnit::kMmpr || unit == FeedUnit::kPitch;
  }

  // Why a feed per revolution cannot be turned into a feed per second now.
  std::optional<HowId> NoRpm() const {
    if (rpm_) return std::nullopt;
    return surfaceSpeed_ ? HowId::kPerRevolutionSurfaceSpeed : HowId::kPerRevolutionNoSpindle;
  }

  void Fedrat(const Statement& s) {
    std::optional<FeedUnit> unit;
    for (const std::string& a : s.args) {
      if (!unit) unit = FeedUnitOf(a);
    }
    const auto value = FirstNumber(s);
    if (!value) return Log(s, NotRead(Why::kNoValue));
    // Written as it stands all the same, as the standard reading writes it.
    if (*value <= 0) Log(s, *value < 0 ? HowId::kNegativeFeed : HowId::kZeroFeed);
    if (unit && PerRevolution(*unit)) {
      // Modal like the feed: a later spindle speed applies it.
      feedPerRevolution_ = FeedValue(*value, *unit);
      if (const auto why = NoRpm()) return Log(s, *why);
      feed_ = *feedPerRevolution_ * *rpm_ / 60.0;
      return;
    }
    feedPerRevolution_.reset();
    const bool inchFeed = unit ? *unit == FeedUnit::kIpm : out_.inch;
    feed_ = *value * (inchFeed ? kInchFeedFactor : kMetricFeedFactor);
  }

  void Spindl(const Statement& s) {
    const SpindleSetting setting = SpindleOf(s);
    switch (setting.kind) {
      case SpindleSetting::Kind::kOnOff:
        return;
      case SpindleSetting::Kind::kSurfaceSpeed:
        rpm_.reset();
        surfaceSpeed_ = true;
        return Log(s, NotRead(Why::kSurfaceSpeed));
      case SpindleSetting::Kind::kNoValue:
        return Log(s, NotRead(Why::kNoValue));
      case SpindleSetting::Kind::kSpeed:
        break;
    }
    out_.op.SpindleSpeed = ToInt32(setting.value);
    surfaceSpeed_ = false;
    rpm_.reset();
    if (std::fabs(setting.value) > 0) rpm_ = std::fabs(setting.value);
    if (feedPerRevolution_ && rpm_) feed_ = *feedPerRevolution_ * *rpm_ / 60.0;
  }

  void Tool(const Statement& s) {
    tool_ = ToolNumberOf(s);
    if (!tool_) return Log(s, NotRead(Why::kNoToolNumber));
    out_.op.ToolNumber = *tool_;
    if (out_.toolLoads++ < PassedOverLog::kMaxListed) out_.tools.push_back({*tool_, s.line, 0});
    out_.severalTools = out_.severalTools || *tool_ != out_.tools.front().number;
    out_.onlyToolLoaded = out_.onlyToolLoaded || (onlyTool_ && *tool_ == *onlyTool_);
  }

  // CYCLE/form,...: the GOTOs up to CYCLE/OFF are holes.
  void Cycle(const Statement& s) {
    DropArc();
    CycleStatement c = ParseCycle(s.args);
    switch (c.kind) {
      case CycleStatement::Kind::kNone:
        return;
      case CycleStatement::Kind::kOff:
        cycle_.reset();
        unreadCycle_.reset();
        cycleOn_.reset();
        return;
      case CycleStatement::Kind::kOn:
        unreadCycle_.reset();
        if (lastCycle_) return Activate(*lastCycle_);
        cycleOn_ = s.line;  // the cycle itself follows
        return;
      case CycleStatement::Kind::kUnknown:
        cycle_.reset();
        cycleOn_.reset();
        unreadCycle_ = s.line;
        return Log(s, How(HowId::kNotRead, c.error));
      case CycleStatement::Kind::kStart:
        break;
    }
    unreadCycle_.reset();
    cycleOn_.reset();
    HoleCycle& form = c.cycle;
    for (double* length : {&form.depth, &form.clearance, &form.firstPeck, &form.peck}) *length *= scale_;
    if (form.retract) *form.retract *= scale_;
    ActiveCycle active{form, std::nullopt};
    if (form.feed && !PerRevolution(form.feed->unit)) {
      active.feed = FeedValue(form.feed->value, form.feed->unit);
    } else if (form.feed) {
      if (const auto why = NoRpm()) Log(s, *why);
      else active.feed = FeedValue(form.feed->value, form.feed->unit) * *rpm_ / 60.0;
    }
    Activate(active);
    ++out_.cycles;
  }

  void Activate(const ActiveCycle& cycle) {
    cycle_ = lastCycle_ = cycle;
    cycleStart_ = position_;
  }

  How OneFeed() const {
    return How(HowId::kDrilledInOneFeed, {std::to_string(maxGenerated_)});
  }

  void Hole(const Statement& s, Vec3 hole, const double* axis) {
    TakeAxis(axis);
    rapidPending_ = false;
    const Vec3 unit = Unit(toolAxis_);
    std::optional<double> start;
    if (cycleStart_) start = Dot(*cycleStart_ - hole, unit);
    std::vector<HoleMove> moves = HoleMoves(cycle_->form, hole, unit, position_, start);
    // Pecks count toward the limit like arcs; past it a hole still reaches its depth.
    if (!WithinLimit(moves.size())) {
      moves = HoleMoves(cycle_->form, hole, unit, position_, start, true);
      Log(s, OneFeed());
    }
    std::size_t made = 0;
    for (const HoleMove& m : moves) {
      if (position_ && m.at == *position_) continue;
      MakePoint(m.at, nullptr, m.rapid, m.rapid ? std::nullopt : cycle_->feed);
      ++made;
    }
    if (!Converting()) return;
    ++out_.holes;
    out_.holePoints += made;
  }

  // INDIRV/i,j,k or INDIRP/x,y,z: the direction of travel for the next go statement.
  void Indir(const Statement& s) {
    const auto v = AllNumbers(s);
    if (!v || v->size() != 3) return Log(s, NotRead(Why::kNotThree));
    if (!InRange(v->data(), 3)) return Log(s, NotRead(Why::kOutOfRange));
    Vec3 d{(*v)[0], (*v)[1], (*v)[2]};
    if (s.word == "INDIRP") {
      if (!position_) return Log(s, NotRead(Why::kNoPosition));
      d = Scaled(v->data()) - *position_;
    }
    if (!(Length(d) > 1e-12)) return Log(s, NotRead(Why::kNoDirection));
    direction_ = Unit(d);
  }

  // [TLON,]GOFWD|GOBACK|GOLFT|GORGT/(drive curve),ON,(check curve)
  void Drive(const Statement& s) {
    DropArc();
    const std::size_t comma = s.spelled.rfind(',');
    Statement go = s;  // logged under its go word
    if (comma != std::string::npos) go.spelled = std::string(Trim(std::string_view(s.spelled).substr(comma + 1)));
    // Named lines and circles drive as the same geometry written inline.
    std::vector<std::string> args = s.args;
    for (std::string& a : args) {
      const std::string name = UpperName(a);
      if (name.empty() || name == "ON" || name == "TANTO" || name == "TO" || name == "PAST") continue;
      if (const auto why = Unusable(name, true)) return Log(go, How(HowId::kNotFollowed, *why));
      a = CurveText(names_.at(name));
    }
    const DriveParse parse = ParseDrive(s.word, args);
    if (!parse.statement) return Log(go, How(HowId::kNotFollowed, *parse.error));
    if (!toolSide_.empty() && s.word.find("TLON") == std::string::npos) {
      return Log(go, How(HowId::kNotFollowed, Reason{Why::kNeedsCutterSize, {toolSide_}}));
    }
    if (!position_) return Log(go, How(HowId::kNotFollowed, Reason{Why::kNoPosition, {}}));
    if (!direction_) return Log(go, How(HowId::kNotFollowed, Reason{Why::kNoDirectionOfTravel, {}}));
    const Vec3 axis = Unit(toolAxis_);
    Vec3 wanted = *direction_;
    switch (parse.statement->go) {
      case GoWord::kForward: break;
      case GoWord::kBack: wanted = -1.0 * wanted; break;
      case GoWord::kLeft: wanted = Cross(axis, wanted); break;
      case GoWord::kRight: wanted = Cross(wanted, axis); break;
    }
    if (!(Length(wanted) > 1e-9)) return Log(go, How(HowId::kNotFollowed, Reason{Why::kTravelAlongToolAxis, {}}));
    DriveStatement drive = *parse.statement;
    drive.drive = ScaledCurve(drive.drive, scale_);
    drive.check = ScaledCurve(drive.check, scale_);
    const DrivePath path = FollowDrive(drive, *position_, Unit(wanted), kOnCurve);
    if (path.error) return Log(go, How(HowId::kNotFollowed, *path.error));
    arcPoints_.clear();
    if (path.arc && LineariseArc(*path.arc, *position_, path.end, tolerance_, arcPoints_) == ArcOutcome::kCoarse) {
      Log(go, HowId::kCoarse);
    }
    if (!WithinLimit(arcPoints_.size())) return Log(go, OverLimit());
    arcPoints_.push_back(path.end);
    for (const Vec3& p : arcPoints_) MakePoint(p, nullptr);
    direction_ = path.endDirection;
    if (!Converting()) return;
    ++out_.drives;
    out_.drivePoints += arcPoints_.size();
  }

  void Units(const Statement& s) {
    std::string from;
    const auto inch = InchHint(s, from);
    if (!inch) return Log(s, NotRead(Why::kUnknownUnits));
    SetUnits(*inch, std::move(from));
  }

  void Multax(const Statement& s) {
    if (s.args.empty() || IsWord(s.args[0], "ON")) multax_ = MultaxMode::kOn;
    else if (IsWord(s.args[0], "OFF")) multax_ = MultaxMode::kOff;
    else Log(s, NotRead(Why::kNotOnOrOff));
  }

  ExtendedReading out_;
  const PointSink sink_;
  const double tolerance_;
  const std::size_t maxGenerated_;
  std::size_t generated_ = 0;
  double scale_ = 1.0;
  double feed_ = kStartingFeed;  // mm/s
  bool rapidPending_ = false;
  Vec3 toolAxis_{0, 0, 1};
  std::optional<Vec3> position_;
  MultaxMode multax_ = MultaxMode::kUnset;
  std::optional<PendingArc> arc_;
  std::optional<PendingSpline> spline_;
  std::vector<Vec3> arcPoints_;
  std::optional<double> rpm_;                // the spindle speed, when given in rpm
  bool surfaceSpeed_ = false;                // the spindle speed is given as a surface speed
  std::optional<double> feedPerRevolution_;  // mm/rev while the feed is given so
  std::optional<ActiveCycle> cycle_, lastCycle_;
  std::optional<std::size_t> unreadCycle_;   // the line of a CYCLE in effect that was not read
  std::optional<std::size_t> cycleOn_;       // the line of a CYCLE/ON whose cycle has not come yet
  std::optional<Vec3> cycleStart_;           // where the tool stood when the cycle began
  std::optional<Vec3> direction_;            // unit: the direction of travel
  std::string toolSide_;                     // TLLFT or TLRGT in effect; empty for TLON
  const bool worldFrame_;
  Affine frame_, trans_;  // MSYS or CSYS; TRANS (identities unless worldFrame_)
  const std::optional<std::int32_t> onlyTool_;
  std::optional<std::int32_t> tool_;
  std::unordered_map<std::string, Named> names_;  // upper case
};

void ExtendedPrelude::Take(const Statement& s) {
  if (s.comment || s.tooLong) return;
  if (!unitsKnown_) {
    if (const auto hint = InchHint(s, unitsFrom)) {
      inch = *hint;
      unitsKnown_ = true;
    }
  }
  if (LoadsTool(s)) {
    if (const auto tool = ToolNumberOf(s)) toolNumber = *tool;
  } else if (s.word == "SPINDL") {
    if (const SpindleSetting setting = SpindleOf(s); setting.kind == SpindleSetting::Kind::kSpeed) {
      spindleSpeed = ToInt32(setting.value);
    }
  }
}

ExtendedReader::ExtendedReader(const ExtendedPrelude& prelude, const ExtendedOptions& options, PointSink sink)
    : impl_(std::make_unique<Impl>(prelude, options, std::move(sink))) {}
ExtendedReader::~ExtendedReader() = default;
void ExtendedReader::Process(const Statement& statement) { impl_->Process(statement); }
ExtendedReading ExtendedReader::Finish() { return impl_->Finish(); }

ExtendedReading ReadExtendedApt(std::string_view text, const ExtendedOptions& options) {
  ExtendedPrelude prelude;
  Statement s;
  for (StatementReader statements(text, LineEnds::kAnyCr); statements.Next(s);) prelude.Take(s);
  ExtendedReader reader(prelude, options);
  for (StatementReader statements(text, LineEnds::kAnyCr); statements.Next(s);) reader.Process(s);
  return reader.Finish();
}

ExtendedPrelude ReadExtendedPrelude(TextReader& reader) {
  ExtendedPrelude prelude;
  ForEachStatement(reader, LineEnds::kAnyCr, [&prelude](const Statement& s) { prelude.Take(s); });
  return prelude;
}

ExtendedReading ReadExtendedApt(TextReader& reader, const ExtendedPrelude& prelude, const ExtendedOptions& options,
                                PointSink sink) {
  ExtendedReader extended(prelude, options, std::move(sink));
  ForEachStatement(reader, LineEnds::kAnyCr, [&extended](const Statement& s) { extended.Process(s); });
  return extended.Finish();
}

ToolsNotice ToolsNoticeOf(const ExtendedReading& reading, const ExtendedOptions& options) {
  // Each tool once, from its first load: a tool used in seven operations is one tool.
  std::vector<ToolLoad> tools;
  for (const ToolLoad& t : reading.tools) {
    if (std::none_of(tools.begin(), tools.end(), [&t](const ToolLoad& u) { return u.number == t.number; })) {
      tools.push_back(t);
    }
  }
  const bool several = reading.severalTools, asked = reading.onlyToolLoaded;
  ToolsNotice notice{ToolsNotice::Kind::kNone, std::move(tools), options.onlyTool.value_or(reading.op.ToolNumber)};
  if (options.onlyTool && !asked) notice.kind = ToolsNotice::Kind::kNotLoaded;
  else if (several) notice.kind = options.onlyTool ? ToolsNotice::Kind::kOnlyOne : ToolsNotice::Kind::kAllUnderOne;
  return notice;
}

}  // namespace kelvo::extended
