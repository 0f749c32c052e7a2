#include "conversion/apt_reader.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <limits>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>

#include "base/number_text.h"
#include "conversion/text_fields.h"
#include "conversion/text_reader.h"
#include "conversion/tool_angles.h"
#include "base/ordered_pipeline.h"

namespace kelvo {
namespace {

// A position in millimetres. Inch values near the top of the double range
// would overflow to infinity, which has no place in a path file: they clamp.
double ScaleLength(double value, double scale) {
  const double v = value * scale;
  constexpr double kMax = std::numeric_limits<double>::max();
  return v > kMax ? kMax : v < -kMax ? -kMax : v;
}

bool Contains(std::string_view line, std::string_view word) { return line.find(word) != std::string_view::npos; }

enum Keyword : unsigned { kUnits = 1, kLoadtl = 2, kSpindl = 4, kFedrat = 8, kRapid = 16, kGoto = 32 };

// Words are found as substrings, not as whole words: "ON" inside "CONST"
// or "PT" inside "OPTION" count too. Files have always been read this way,
// and the host's users rely on what it made of them.

// One pass over the line for every keyword; the tests below then run in
// their fixed order.
unsigned FindKeywords(std::string_view line) {
  unsigned found = 0;
  const char* p = line.data();
  const char* end = p + line.size();
  auto at = [&](const char* q, const char* word, std::size_t n) {
    return static_cast<std::size_t>(end - q) >= n && std::memcmp(q, word, n) == 0;
  };
  for (const char* q = p; q < end; ++q) {
    switch (*q) {
      case 'U': if (at(q, "UNITS", 5)) found |= kUnits; break;
      case 'L': if (at(q, "LOADTL", 6)) found |= kLoadtl; break;
      case 'S': if (at(q, "SPINDL", 6)) found |= kSpindl; break;
      case 'F': if (at(q, "FEDRAT", 6)) found |= kFedrat; break;
      case 'R': if (at(q, "RAPID", 5)) found |= kRapid; break;
      case 'G': if (at(q, "GOTO", 4)) found |= kGoto; break;
      default: break;
    }
  }
  return found;
}

// Walks the trimmed comma-separated fields of an argument text.
class Fields {
 public:
  explicit Fields(std::string_view text) : rest_(text), more_(!text.empty()) {}
  bool Next(std::string_view& field) {
    if (!more_) return false;
    const std::size_t comma = rest_.find(',');
    if (comma == std::string_view::npos) {
      field = Trim(rest_);
      more_ = false;
    } else {
      field = Trim(rest_.substr(0, comma));
      rest_.remove_prefix(comma + 1);
    }
    return true;
  }

 private:
  std::string_view rest_;
  bool more_;
};

// A GOTO line without the point name after its coordinates ("GOTO/1,2,3 PT5").
std::string_view WithoutPointName(std::string_view line) {
  return line.starts_with("GOTO") ? line.substr(0, line.find("PT")) : line;
}

std::string_view AfterSlash(std::string_view line) {
  const std::size_t slash = line.find('/');
  return slash == std::string_view::npos ? std::string_view() : line.substr(slash + 1);
}

// "x, y, z[, i, j, k]": one to six plain decimals (ScanPlainDecimal),
// separated by commas, blanks around each. Whether the text is that, and,
// with `kValues`, the numbers in `values` (those not given left as they were).
template <bool kValues>
bool ScanPlainNumbers(const char* p, const char* end, double (&values)[6]) {
  for (int n = 0;; ++n) {
    while (p < end && IsSpace(*p)) ++p;
    PlainDecimal d;
    if (n == 6 || !ScanPlainDecimal<kValues>(p, end, d)) return false;
    if constexpr (kValues) values[n] = d.Value();
    while (p < end && IsSpace(*p)) ++p;
    if (p == end) return true;
    if (*p++ != ',') return false;
  }
}

// What PlainNumbersSeen makes of a text: plain numbers or not, or not known
// that way (blanks in it, over 64 bytes, a field of more than 15 bytes,
// whose digits only their value may tell), for ScanPlainNumbers to say.
enum class Seen { kNotPlain, kPlain, kNotKnown };

// The fields after the slash of most GOTO lines, told plain or not at once
// from bit masks of their bytes (the motion check reads every line of a file,
// most of them such lines): fields between commas, each a sign at its start
// at most, a point at most, a digit at least, and nothing else.
Seen PlainNumbersSeen(const char* p, const char* end) {
#if defined(__SSE2__)
  const auto size = static_cast<std::size_t>(end - p);
  if (size == 0 || size > 64) return Seen::kNotKnown;
  std::uint64_t digit = 0, point = 0, comma = 0, sign = 0, blank = 0;
  // The masks of 16 bytes from `at` (set bits beyond the text stay clear).
  const auto add = [&](const __m128i v, std::size_t at) {
    const auto bits = [at](__m128i m) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m))) << at;
    };
    const auto in = [&v](char low, char count) {  // low <= byte < low + count
      const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8(low));
      return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(count - 1))), d);
    };
    digit |= bits(in('0', 10));
    point |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
    comma |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
    sign |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('+')), _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
    blank |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), in('\t', 5)));
  };
  if (size < 16) {
    alignas(16) char bytes[16] = {};
    std::memcpy(bytes, p, size);
    add(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes)), 0);
  } else {
    // Whole sixteens, then the last sixteen bytes, over some of the same.
    std::size_t at = 0;
    for (; at + 16 <= size; at += 16) add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), at);
    if (at != size) add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)), size - 16);
  }
  const std::uint64_t text = size == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
  if ((blank & text) != 0) return Seen::kNotKnown;
  if (((digit | point | comma | sign) & text) != text) return Seen::kNotPlain;
  if ((sign & ~(comma << 1 | 1)) != 0) return Seen::kNotPlain;  // a sign only where a field starts
  // The bits of `mask` above bit i; below bit i; the lowest set bit of a mask.
  const auto above = [](std::uint64_t mask, int i) { return i >= 63 ? 0 : mask & (~std::uint64_t{0} << (i + 1)); };
  const auto below = [](int i) { return i >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << i) - 1; };
  const auto lowest = [](std::uint64_t mask) { return mask & (~mask + 1); };
  // A digit in every field: the first and the last of the digits and commas
  // are digits, and so is the next one after each comma.
  const std::uint64_t digitOrComma = digit | comma;
  if ((lowest(digitOrComma) & digit) == 0 || (digit >> (63 - std::countl_zero(digitOrComma)) & 1) == 0) {
    return Seen::kNotPlain;
  }
  for (int start = 0, fields = 1;; comma &= comma - 1, ++fields) {
    const int stop = comma != 0 ? std::countr_zero(comma) : static_cast<int>(size);  // the field [start, stop)
    if (fields > 6 || (comma != 0 && (lowest(above(digitOrComma, stop)) & digit) == 0)) return Seen::kNotPlain;
    const std::uint64_t points = point & below(stop) & ~below(start);
    if ((points & (points - 1)) != 0) return Seen::kNotPlain;  // two points
    if (stop - start > 15) return Seen::kNotKnown;  // perhaps more than 15 digits
    if (comma == 0) return Seen::kPlain;
    start = stop + 1;
  }
#else
  (void)p;
  (void)end;
  return Seen::kNotKnown;
#endif
}

}  // namespace

std::string_view ArgumentsAsRead(std::string_view line) {
  std::size_t lead = 0;
  while (lead < line.size() && IsSpace(line[lead])) ++lead;
  return AfterSlash(WithoutPointName(line.substr(lead)));
}

void PointValuesAsRead(std::string_view arguments, double (&values)[6]) {
  Fields fields(arguments);
  std::string_view field;
  int n = 0;
  for (; n < 6 && fields.Next(field); ++n) values[n] = ParseReal(field);
  for (; n < 6; ++n) values[n] = 0;
}

double FeedValueAsRead(std::string_view arguments) {
  Fields fields(arguments);
  std::string_view field;
  double feed = 0.0;
  while (fields.Next(field)) {
    feed = ParseReal(field);
    if (std::fabs(feed) >= 1e-6) break;
  }
  return feed;
}

std::int32_t ToolNumberAsRead(std::string_view arguments) {
  std::string_view first;
  Fields(arguments).Next(first);
  return ParseInt(first);
}

AptReader::AptReader(ToolpathOperation& op) : op_(op) {}

AptReader::AptReader(ToolpathOperation& op, PendingState& pending)
    : op_(op), pending_(&pending), unitsKnown_(false), feedKnown_(false), axisKnown_(false), rapidKnown_(false) {}

// Tabs becoming spaces and runs of spaces being halved change nothing that
// the tests below can see (keywords hold no spaces, arguments are trimmed
// and read as number prefixes), so the line is used as it stands.
unsigned AptReader::ProcessLine(std::string_view line) {
  bool plainGoto = false;
  return Read<true>(line, plainGoto);
}

unsigned AptReader::ProcessLine(std::string_view line, bool makePoint, bool& plainGoto) {
  return makePoint ? Read<true>(line, plainGoto) : Read<false>(line, plainGoto);
}

template <bool kMakePoint>
unsigned AptReader::Read(std::string_view line, bool& plainGoto) {
  plainGoto = false;
  if (line.size() > kMaxLineText) return 0;  // no statement: passed over whole
  const std::string_view whole = line;
  std::size_t lead = 0;
  while (lead < line.size() && IsSpace(line[lead])) ++lead;
  line.remove_prefix(lead);
  if (line.starts_with("$$")) return 0;
  if (line.starts_with("GOTO") && TryPlainGoto<kMakePoint>(line.substr(4), whole)) {
    plainGoto = true;
    return kLinePoint;
  }
  line = WithoutPointName(line);
  const std::string_view arguments = AfterSlash(line);
  const bool hasArguments = !arguments.empty();

  const unsigned found = FindKeywords(line);
  if (found == 0) return 0;

  unsigned done = 0;
  if ((found & kUnits) && Contains(line, "INCH")) {
    state_.metricUnits = false;
    state_.lengthScale = kInchLength;
    unitsKnown_ = true;
    done |= kLineSetInch;
  }
  // From here on a keyword that cannot be used (no arguments; SPINDL/ON)
  // ends the line: the keywords after it in this order are not looked at.
  if (found & kLoadtl) {
    if (!hasArguments) return done;
    op_.ToolNumber = ToolNumberAsRead(arguments);
    toolSet_ = true;
    done |= kLineSetTool;
  }
  if (found & kSpindl) {
    if (Contains(line, "ON") || Contains(line, "OFF") || !hasArguments) return done;
    Fields fields(arguments);
    std::string_view field;
    std::int32_t speed = 0;
    while (fields.Next(field)) {
      speed = ParseInt(field);
      if (speed > 0) break;
    }
    op_.SpindleSpeed = speed;
    spindleSet_ = true;
    done |= kLineSetSpindle;
  }
  if (found & kFedrat) {
    if (!hasArguments) return done;
    const double feed = FeedValueAsRead(arguments);
    done |= kLineSetFeed;
    if (Contains(line, "IPM")) {
      SetFeed(feed, kInchFeedFactor, true);
      done |= kLineFeedInInch;
    } else if (Contains(line, "MMPM")) {
      SetFeed(feed, kMetricFeedFactor, true);
    } else {
      SetFeed(feed, state_.metricUnits ? kMetricFeedFactor : kInchFeedFactor, unitsKnown_);
    }
  }
  if (found & kRapid) {
    state_.rapidPending = true;
    rapidKnown_ = true;
    done |= kLineSetRapid;
  }
  if (found & kGoto) {
    if (!hasArguments) return done;
    if constexpr (kMakePoint) {
      double v[6];
      PointValuesAsRead(arguments, v);
      MakePoint(v);
    }
    done |= kLinePoint;
  }
  return done;
}

// The common line "GOTO/x,y,z[,i,j,k]" of plain decimals: when nothing but
// numbers, commas and blanks follow the slash, no other keyword can be in
// the line, and the point is made straight away (the general path below
// would make the same). Anything else (empty fields, exponents, words, more
// than six values) takes the general path. Blanks before the slash
// ("GOTO / x, y, z", as some systems write it) count too, in a line with no
// CR anywhere: a CR inside a line is what the motion check looks at such a
// line for. `afterWord`: the text after "GOTO", `whole`: the line.
template <bool kMakePoint>
bool AptReader::TryPlainGoto(std::string_view afterWord, std::string_view whole) {
  const char* p = afterWord.data();
  const char* const end = p + afterWord.size();
  if (p != end && *p != '/') {
    while (p < end && IsSpace(*p)) ++p;
    if (p == end || *p != '/' || whole.find('\r') != std::string_view::npos) return false;
  }
  if (p == end) return false;
  ++p;  // the slash
  if constexpr (!kMakePoint) {
    if (const Seen seen = PlainNumbersSeen(p, end); seen != Seen::kNotKnown) return seen == Seen::kPlain;
  }
  double values[6] = {0, 0, 0, 0, 0, 0};
  if (!ScanPlainNumbers<kMakePoint>(p, end, values)) return false;
  if constexpr (kMakePoint) MakePoint(values);
  return true;
}

void AptReader::SetFeed(double value, double factor, bool factorKnown) {
  feedKnown_ = factorKnown;
  feedFromRaw_ = !factorKnown;
  feedRaw_ = value;
  if (factorKnown) state_.currentFeed = value * factor;
}

void AptReader::MakePoint(const double (&v)[6]) {
  ToolpathPoint p;
  p.feedMove = state_.rapidPending ? 0 : 1;
  state_.rapidPending = false;
  if (!rapidKnown_) {
    pending_->firstPointTakesRapid = true;
    rapidKnown_ = true;
  }
  p.x = ScaleLength(v[0], state_.lengthScale);
  p.y = ScaleLength(v[1], state_.lengthScale);
  p.z = ScaleLength(v[2], state_.lengthScale);
  const std::size_t index = op_.points.size();
  if (!unitsKnown_) pending_->unscaledPoints = index + 1;

  double* axis = state_.lastToolAxis;
  if (!(v[3] == 0.0 && v[4] == 0.0 && v[5] == 0.0)) {
    axis[0] = v[3];
    axis[1] = v[4];
    axis[2] = v[5];
    axisKnown_ = true;
  }
  if (axisKnown_) {
    const ToolAngles& angles = angleCache_.For(state_.lastToolAxis);
    p.a = angles.a;
    p.b = angles.b;
    p.c = angles.c;
  } else {
    pending_->inheritedAxisPoints = index + 1;
  }

  p.feed = state_.currentFeed;
  if (!feedKnown_) {
    auto& ranges = pending_->feeds;
    // Compared bit for bit: -0 and 0 compare equal but print differently.
    if (!ranges.empty() && ranges.back().end == index && ranges.back().earlierFeed == !feedFromRaw_ &&
        std::bit_cast<std::uint64_t>(ranges.back().raw) == std::bit_cast<std::uint64_t>(feedRaw_)) {
      ranges.back().end = index + 1;
    } else {
      ranges.push_back({index, index + 1, !feedFromRaw_, feedRaw_});
    }
  }
  op_.points.push_back(p);
}

AptReaderState AptReader::Resolve(const AptReaderState& before) {
  AptReaderState after = state_;
  PointList& points = op_.points;
  const PendingState& pending = *pending_;
  if (!unitsKnown_) {
    after.metricUnits = before.metricUnits;
    after.lengthScale = before.lengthScale;
  }
  if (before.lengthScale != 1.0) {  // points before the block's own UNITS, if any
    for (std::size_t n = 0; n < pending.unscaledPoints; ++n) {
      ToolpathPoint& p = points[n];
      p.x = ScaleLength(p.x, before.lengthScale);
      p.y = ScaleLength(p.y, before.lengthScale);
      p.z = ScaleLength(p.z, before.lengthScale);
    }
  }
  const double factorBefore = before.metricUnits ? kMetricFeedFactor : kInchFeedFactor;
  for (const auto& range : pending.feeds) {
    const double feed = range.earlierFeed ? before.currentFeed : range.raw * factorBefore;
    for (std::size_t n = range.begin; n < range.end; ++n) points[n].feed = feed;
  }
  if (!feedKnown_) after.currentFeed = feedFromRaw_ ? feedRaw_ * factorBefore : before.currentFeed;
  if (!axisKnown_) {
    for (int n = 0; n < 3; ++n) after.lastToolAxis[n] = before.lastToolAxis[n];
  }
  if (pending.inheritedAxisPoints > 0) {
    const double* axis = before.lastToolAxis;
    const ToolAngles angles = ComputeToolAngles(axis[0], axis[1], axis[2]);
    for (std::size_t n = 0; n < pending.inheritedAxisPoints; ++n) {
      points[n].a = angles.a;
      points[n].b = angles.b;
      points[n].c = angles.c;
    }
  }
  if (pending.firstPointTakesRapid) {
    points[0].feedMove = before.rapidPending ? 0 : 1;
  } else if (!rapidKnown_) {
    after.rapidPending = before.rapidPending;
  }
  after.toolNumber = toolSet_ ? op_.ToolNumber : before.toolNumber;
  after.spindleSpeed = spindleSet_ ? op_.SpindleSpeed : before.spindleSpeed;
  return after;
}

void ParsedBlock::Restart() {
  PointList points = std::move(op.points);  // its memory, for this block's points
  points.clear();
  op = ToolpathOperation();
  op.points = std::move(points);
  pending = PendingState();
  reader.emplace(op, pending);
}

void ParsedBlock::Parse() {
  Restart();
  ForEachLine(text.text(), [this](std::string_view line) { reader->ProcessLine(line); });
}

namespace {

// Aligned to its own cache lines: each block is filled by its own thread.
struct alignas(64) LineBlock : ParsedBlock {
  // Fills `text` with whole lines, about `bytes` of them; false at the end of the file.
  bool Fill(TextReader& file, std::size_t bytes) { return file.ReadBlockInto(text, bytes); }
};

}  // namespace

void ReadAptFile(TextReader& file, ToolpathOperation& op, unsigned threads, std::size_t blockBytes) {
  if (threads <= 1) {
    AptReader reader(op);
    LineBuffer block;
    while (file.ReadBlockInto(block, TextReader::kChunk)) {
      ForEachLine(block.text(), [&](std::string_view line) { reader.ProcessLine(line); });
    }
    return;
  }
  // This thread reads the next blocks while the pool parses, and settles the
  // oldest in file order: each block's reading resolved with what came before.
  AptReaderState state;
  state.toolNumber = op.ToolNumber;
  state.spindleSpeed = op.SpindleSpeed;
  RunOrdered<LineBlock>(
      threads, [&](LineBlock& block) { return block.Fill(file, blockBytes); },
      [](LineBlock& block) { block.Parse(); },
      [&](LineBlock& block) {
        state = block.reader->Resolve(state);
        op.points.append(std::move(block.op.points));
      });
  op.ToolNumber = state.toolNumber;
  op.SpindleSpeed = state.spindleSpeed;
}

}  // namespace kelvo
