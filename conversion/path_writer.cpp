#include "conversion/path_writer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "conversion/file_io.h"
#include "conversion/number_text.h"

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

// Text of a run of point lines; grows without clearing memory it will overwrite.
struct RunText {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0, size = 0;

  void Format(const PointList& points, std::size_t begin, std::size_t end) {
    size = 0;
    for (std::size_t n = begin; n < end; ++n) {
      if (capacity - size < kMaxPointLine) Grow(std::max(2 * capacity, size + 100 * (end - n) + kMaxPointLine));
      size = static_cast<std::size_t>(FormatPointLine(points[n], data.get() + size) - data.get());
    }
  }
  void Grow(std::size_t wanted) {
    auto bigger = std::make_unique_for_overwrite<char[]>(wanted);
    if (size > 0) std::memcpy(bigger.get(), data.get(), size);  // data is null before the first growth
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
  std::vector<RunText> texts(threads > 1 ? threads : 1);
  for (std::size_t begin = 0; begin < points.size();) {
    const std::size_t used = std::min(texts.size(), (points.size() - begin + run - 1) / run);
    std::vector<std::future<void>> others;
    for (std::size_t n = 1; n < used; ++n) {
      const std::size_t from = begin + n * run, to = std::min(points.size(), from + run);
      others.push_back(std::async(std::launch::async, [&texts, &points, n, from, to] { texts[n].Format(points, from, to); }));
    }
    texts[0].Format(points, begin, std::min(points.size(), begin + run));
    for (auto& f : others) f.get();
    for (std::size_t n = 0; n < used; ++n) sink(texts[n].view());
    begin = std::min(points.size(), begin + used * run);
  }
}

bool WritePathFile(const ToolpathOperation& op, const std::filesystem::path& path, unsigned threads) {
  // Held open or read-only: fail before anything is written, as opening it would.
  if (!CanReplace(path)) return false;
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  OutputFile file;
  if (!file.Create(temporary)) return false;
  try {
    FormatPathFile(op, [&file](std::string_view text) { file.Write(text.data(), text.size()); }, std::size_t{1} << 20,
                   threads);
    file.Commit();
  } catch (const FileError&) {
    file.Close();
    DiscardFile(temporary);
    return false;
  } catch (...) {  // exhausted memory: still no half-written file behind
    file.Close();
    DiscardFile(temporary);
    throw;
  }
  if (!ReplaceWith(temporary, path)) {
    DiscardFile(temporary);
    return false;
  }
  return true;
}

}  // namespace kelvo
