#pragma once
// Writes a toolpath as the host's path import file:
//
//   !StartHeader!            header block: the nine header fields as key:value
//   op_id:1
//   ...
//   !EndHeader!
//   L:10.000000,0.000000,5.000000,0.000000,0.000000,0.000000,9.996000
//
// one point per line ("L:" feed move, "R:" rapid move; x, y, z, a, b, c,
// feed as "%.6f"), every line ended by CR LF, plain ASCII.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/file_io.h"
#include "base/number_text.h"
#include "conversion/toolpath.h"
#include "base/unzeroed_buffer.h"

namespace kelvo {

// Formats the whole file, handing out the text in pieces of about `chunk`
// bytes to `sink` in order. With more than one thread, runs of points are
// formatted side by side; the text is the same.
void FormatPathFile(const ToolpathOperation& op, const std::function<void(std::string_view)>& sink,
                    std::size_t chunk = std::size_t{1} << 20, unsigned threads = 1);

// The header block (with its line ends) of `op`.
std::string PathFileHeader(const ToolpathOperation& op);

// Formats the lines of points[begin, end) into `out`, from its start, growing
// it as needed; returns the size of the text. With `next`, stops after the
// line that reaches `maxBytes` (a point line may take 2 KB: the points of a
// block may take far more text than its input) and sets *next to the first
// point left.
std::size_t FormatPointLines(const PointList& points, std::size_t begin, std::size_t end, UnzeroedBuffer& out,
                             std::size_t maxBytes = SIZE_MAX, std::size_t* next = nullptr);

// Formats one point line (with its CR LF) at `out`; returns its end.
char* FormatPointLine(const ToolpathPoint& p, char* out);
inline constexpr std::size_t kMaxPointLine = 2 + 7 * (kFixed6MaxChars + 1) + 2;

// Replaces the file at `path` with the toolpath, all or nothing, through the
// file layer's OutputFile (a device, a FIFO or "-" is written in place).
// False, with `path` as it was, no temporary file left and why in `error`,
// when the file cannot be created or written.
bool WritePathFile(const ToolpathOperation& op, const std::filesystem::path& path, unsigned threads = 1,
                   FileFailure* error = nullptr);

}  // namespace kelvo
