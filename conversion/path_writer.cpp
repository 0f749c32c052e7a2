#include "conversion/path_writer.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "conversion/file_io.h"
#include "conversion/number_text.h"
#include "conversion/worker_pool.h"

namespace kelvo {
namespace {

void AppendHeader(const ToolpathOperation& op, std::string& out) {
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
}

}  // namespace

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

// Text of a run of point lines; grows without clearing memory it will
// overwrite. Aligned to its own cache line: threads fill neighbouring runs.
struct alignas(64) RunText {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0, size = 0;

  void Format(const PointList& points, std::size_t begin, std::size_t end) {
    std::size_t used = 0, left = end - begin;
    points.ForEachRun(begin, end, [&](const ToolpathPoint* p, std::size_t count) {
      for (std::size_t n = 0; n < count; ++n, --left) {
        if (capacity - used < kMaxPointLine) Grow(used, std::max(2 * capacity, used + 100 * left + kMaxPointLine));
        used = static_cast<std::size_t>(FormatPointLine(p[n], data.get() + used) - data.get());
      }
    });
    size = used;
  }
  void Grow(std::size_t used, std::size_t wanted) {
    auto bigger = std::make_unique_for_overwrite<char[]>(wanted);
    if (used > 0) std::memcpy(bigger.get(), data.get(), used);  // data is null before the first growth
    data = std::move(bigger);
    capacity = wanted;
  }
  std::string_view view() const { return {data.get(), size}; }
};

}  // namespace

void FormatPathFile(const ToolpathOperation& op, const std::function<void(std::string_view)>& sink,
                    std::size_t chunk, unsigned threads) {
  std::string header;
  AppendHeader(op, header);
  sink(header);
  const PointList& points = op.points;
  // About `chunk` bytes of text per run: a point line is rarely over 100 bytes.
  const std::size_t run = chunk / 100 + 1;
  if (threads <= 1) {
    RunText text;
    for (std::size_t begin = 0; begin < points.size(); begin += run) {
      text.Format(points, begin, std::min(points.size(), begin + run));
      sink(text.view());
    }
    return;
  }
  PointList::Publish();  // the points are read by other threads from here on
  // A pipeline: the pool formats runs while this thread hands the oldest
  // finished one to the sink, in order; twice as many runs as threads are in
  // flight, so that no thread waits for the sink to take a run.
  struct InFlight {
    std::unique_ptr<RunText> text;
    std::future<void> formatted;
  };
  std::deque<InFlight> inFlight;
  std::vector<std::unique_ptr<RunText>> spare;
  WorkerPool pool(threads);
  auto sinkOldest = [&] {
    InFlight oldest = std::move(inFlight.front());
    inFlight.pop_front();
    oldest.formatted.get();
    sink(oldest.text->view());
    spare.push_back(std::move(oldest.text));
  };
  for (std::size_t begin = 0; begin < points.size(); begin += run) {
    std::unique_ptr<RunText> text;
    if (spare.empty()) {
      text = std::make_unique<RunText>();
    } else {
      text = std::move(spare.back());
      spare.pop_back();
    }
    RunText* target = text.get();
    const std::size_t end = std::min(points.size(), begin + run);
    inFlight.push_back({std::move(text), pool.Submit([target, &points, begin, end] {
                          target->Format(points, begin, end);
                        })});
    if (inFlight.size() >= 2 * threads) sinkOldest();
  }
  while (!inFlight.empty()) sinkOldest();
}

bool WritePathFile(const ToolpathOperation& op, const std::filesystem::path& path, unsigned threads,
                   std::string* error) {
  return ReplaceFileContents(
      path, [&](const ByteSink& write) { FormatPathFile(op, write, std::size_t{1} << 20, threads); }, error);
}

}  // namespace kelvo
