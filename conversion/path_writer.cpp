#include "conversion/path_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "base/file_io.h"
#include "base/number_text.h"
#include "base/ordered_pipeline.h"
#include "base/unzeroed_buffer.h"

namespace kelvo {
std::string PathFileHeader(const ToolpathOperation& op) {
  std::string out;
  auto line = [&out](std::string_view key, std::string_view value) {
    out.append(key);
    out.append(value);
    out.append("\r\n");
  };
  auto number = [](std::int32_t v) { return std::to_string(v); };
  line("!StartHeader!", "");
  line("op_id:", number(op.op_id));
  line("ToolNumber:", number(op.ToolNumber));
  line("op_num:", number(op.op_num));
  line("opType:", number(op.opType));
  line("ToolName:", op.ToolName);
  line("WCSName:", op.WCSName);
  line("SpindleSpeed:", number(op.SpindleSpeed));
  line("HeadNumber:", number(op.HeadNumber));
  line("ToolpathGroupName:", op.ToolpathGroupName);
  line("!EndHeader!", "");
  return out;
}

namespace {

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The text of a few values as written last time, to write again while the
// values stay the same (bit for bit: -0 and 0 print differently). Copies go
// by a fixed kKept bytes (the room after a line's text allows it).
template <std::size_t kValues>
class RepeatedText {
 public:
  static constexpr std::size_t kKept = 64;

  // Writes the text of `values` at `out`, by format(out) or as last time;
  // returns its end.
  template <class Format>
  char* Put(const std::array<std::uint64_t, kValues>& values, char* out, Format&& format) {
    if (size_ <= kKept && values == values_) {
      std::memcpy(out, text_, kKept);
      return out + size_;
    }
    char* const end = format(out);
    values_ = values;
    size_ = static_cast<std::size_t>(end - out);
    if (size_ <= kKept) std::memcpy(text_, out, kKept);
    return end;
  }

 private:
  std::array<std::uint64_t, kValues> values_{};
  std::size_t size_ = kKept + 1;  // nothing kept yet
  char text_[kKept];
};

// Writes c, which the tool angles make a times -1 (or +0 with a +0 a), as a's
// text `a` with its sign turned when it is exactly that.
char* WriteC(double c, double a, std::string_view aText, char* out) {
  constexpr std::size_t kShort = 16;  // the angles' texts are shorter
  if (Bits(c) != (Bits(a) ^ (std::uint64_t{1} << 63)) || aText.size() > kShort) return FormatFixed6(c, out);
  char copy[kShort];
  std::memcpy(copy, aText.data(), kShort);  // a's text is followed by at least b's: kShort bytes to read
  if (copy[0] == '-') {
    std::memcpy(out, copy + 1, kShort - 1);
    return out + aText.size() - 1;
  }
  *out = '-';
  std::memcpy(out + 1, copy, kShort);
  return out + aText.size() + 1;
}

// Formats point lines in order, the angles and the feed taken from the line
// before while they stay the same: a tool axis and a feed are often held for
// thousands of points.
class PointLineFormatter {
 public:
  // `out` has room for kMaxPointLine bytes.
  char* Format(const ToolpathPoint& p, char* out) {
    *out++ = p.feedMove != 0 ? 'L' : 'R';
    *out++ = ':';
    out = FormatFixed6(p.x, out);
    *out++ = ',';
    out = FormatFixed6(p.y, out);
    *out++ = ',';
    out = FormatFixed6(p.z, out);
    *out++ = ',';
    out = angles_.Put({Bits(p.a), Bits(p.b), Bits(p.c)}, out, [&p](char* o) {
      char* const a = o;
      o = FormatFixed6(p.a, o);
      const std::string_view aText(a, static_cast<std::size_t>(o - a));
      *o++ = ',';
      o = FormatFixed6(p.b, o);
      *o++ = ',';
      return WriteC(p.c, p.a, aText, o);
    });
    *out++ = ',';
    out = feed_.Put({Bits(p.feed)}, out, [&p](char* o) { return FormatFixed6(p.feed, o); });
    *out++ = '\r';
    *out++ = '\n';
    return out;
  }

 private:
  RepeatedText<3> angles_;
  RepeatedText<1> feed_;
};

}  // namespace

char* FormatPointLine(const ToolpathPoint& p, char* out) { return PointLineFormatter().Format(p, out); }

std::size_t FormatPointLines(const PointList& points, std::size_t begin, std::size_t end, UnzeroedBuffer& out,
                             std::size_t maxBytes, std::size_t* next) {
  std::size_t used = 0, left = end - begin;
  PointLineFormatter formatter;
  points.ForEachRun(begin, end, [&](const ToolpathPoint* p, std::size_t count) {
    for (std::size_t n = 0; n < count && used < maxBytes; ++n, --left) {
      if (out.capacity() - used < kMaxPointLine) {
        out.Grow(used, std::min(used + 100 * left, maxBytes) + kMaxPointLine);
      }
      used = static_cast<std::size_t>(formatter.Format(p[n], out.data() + used) - out.data());
    }
  });
  if (next) *next = end - left;
  return used;
}

namespace {

// Text of a run of point lines. Aligned to its own cache line: threads fill
// neighbouring runs.
struct alignas(64) RunText {
  std::size_t begin = 0, end = 0;  // the run's points
  UnzeroedBuffer buffer;
  std::size_t size = 0;

  void Format(const PointList& points) { size = FormatPointLines(points, begin, end, buffer); }
  std::string_view view() const { return {buffer.data(), size}; }
};

}  // namespace

void FormatPathFile(const ToolpathOperation& op, const std::function<void(std::string_view)>& sink,
                    std::size_t chunk, unsigned threads) {
  sink(PathFileHeader(op));
  const PointList& points = op.points;
  // About `chunk` bytes of text per run: a point line is rarely over 100 bytes.
  const std::size_t run = chunk / 100 + 1;
  std::size_t next = 0;
  auto cut = [&](RunText& text) {
    text.begin = next;
    text.end = next = std::min(points.size(), next + run);
    return text.begin < text.end;
  };
  if (threads <= 1) {
    for (RunText text; cut(text);) {
      text.Format(points);
      sink(text.view());
    }
    return;
  }
  // The pool formats runs while this thread hands the finished ones to the
  // sink, in order.
  RunOrdered<RunText>(
      threads, cut, [&points](RunText& text) { text.Format(points); },
      [&sink](const RunText& text) { sink(text.view()); });
}

bool WritePathFile(const ToolpathOperation& op, const std::filesystem::path& path, unsigned threads,
                   FileFailure* error) {
  return ReplaceFileContents(
      path, [&](const ByteSink& write) { FormatPathFile(op, write, std::size_t{1} << 20, threads); }, error);
}

}  // namespace kelvo
