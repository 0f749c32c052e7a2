#include "conversion/path_writer.h"

#include <cstring>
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

void FormatPathFile(const ToolpathOperation& op, const std::function<void(std::string_view)>& sink,
                    std::size_t chunk) {
  std::string header;
  AppendHeader(op, header);
  std::vector<char> buffer(chunk + kMaxPointLine);
  char* out = buffer.data();
  sink(header);
  char* const limit = buffer.data() + chunk;
  op.points.ForEachRun([&](const ToolpathPoint* points, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      out = FormatPointLine(points[i], out);
      if (out >= limit) {
        sink(std::string_view(buffer.data(), static_cast<std::size_t>(out - buffer.data())));
        out = buffer.data();
      }
    }
  });
  if (out != buffer.data()) sink(std::string_view(buffer.data(), static_cast<std::size_t>(out - buffer.data())));
}

bool WritePathFile(const ToolpathOperation& op, const std::filesystem::path& path) {
  // Held open or read-only: fail before anything is written, as opening it would.
  if (!CanReplace(path)) return false;
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  OutputFile file;
  if (!file.Create(temporary)) return false;
  try {
    FormatPathFile(op, [&file](std::string_view text) { file.Write(text.data(), text.size()); });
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
