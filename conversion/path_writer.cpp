#include "conversion/path_writer.h"

#include <algorithm>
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

char* FormatPointLine(const ToolpathPoint& p, char* out) {
  *out++ = p.feedMove != 0 ? 'L' : 'R';
  *out++ = ':';
  out = FormatFixed6(p.x, out);
  *out++ = ',';
  out = FormatFixed6(p.y, out);
  *out++ = ',';
  out = FormatFixed6(p.z, out);
  *out++ = ',';
  out = FormatFixed6(p.a, out);
  *out++ = ',';
  out = FormatFixed6(p.b, out);
  *out++ = ',';
  out = FormatFixed6(p.c, out);
  *out++ = ',';
  out = FormatFixed6(p.feed, out);
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

namespace {

}  // namespace

std::size_t FormatPointLines(const PointList& points, std::size_t begin, std::size_t end, UnzeroedBuffer& out,
                             std::size_t maxBytes, std::size_t* next) {
  std::size_t used = 0, left = end - begin;
  points.ForEachRun(begin, end, [&](const ToolpathPoint* p, std::size_t count) {
    for (std::size_t n = 0; n < count && used < maxBytes; ++n, --left) {
      if (out.capacity() - used < kMaxPointLine) {
        out.Grow(used, std::min(used + 100 * left, maxBytes) + kMaxPointLine);
      }
      used = static_cast<std::size_t>(FormatPointLine(p[n], out.data() + used) - out.data());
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
  PointList::Publish();  // the points are read by other threads from here on
  // The pool formats runs while this thread hands the finished ones to the
  // sink, in order.
  RunOrdered<RunText>(
      threads, cut, [&points](RunText& text) { text.Format(points); },
      [&sink](const RunText& text) { sink(text.view()); });
}

bool WritePathFile(const ToolpathOperation& op, const std::filesystem::path& path, unsigned threads,
                   std::string* error) {
  return ReplaceFileContents(
      path, [&](const ByteSink& write) { FormatPathFile(op, write, std::size_t{1} << 20, threads); }, error);
}

}  // namespace kelvo
