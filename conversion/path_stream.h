#pragma once
// The standard reading streamed into the path file: blocks of lines are read,
// parsed (side by side with more threads), settled in file order, formatted
// and handed on while the next ones are read, so that memory stays the same
// whatever the size of the input.
//
// The header block, at the top of the file, holds the tool number and
// spindle speed in effect at the END of the input. ScanHeaderValues finds
// them in a quick first pass (only the lines naming LOADTL or SPINDL are
// read, as the reader reads them); StreamPathFile then writes the header and
// the points in one go. A first pass costs a read of the input from the
// cache; the other ways (a second temporary file, the header patched into
// place) cost a copy of the output or fail for outputs that cannot seek.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/file_io.h"
#include "conversion/progress.h"
#include "conversion/text_reader.h"
#include "conversion/toolpath.h"

namespace kelvo {

// Sets op.ToolNumber and op.SpindleSpeed to the values in effect at the end
// of the text, as ReadAptFile would. False when `progress` asked to stop.
// Throws FileError on a read failure.
bool ScanHeaderValues(TextReader& reader, ToolpathOperation& op, ConversionProgress* progress = nullptr);

struct StreamedPath {
  std::int32_t toolNumber = 0, spindleSpeed = 0;  // in effect at the end, as read
  std::size_t points = 0, rapidPoints = 0;
};

// Each block's points as they are written, in file order (for figures
// taken over the whole toolpath without holding it).
using PointsSeen = std::function<void(const PointList&)>;

// Input bytes per block of StreamPathFile: a block's points take up to 9
// times as much (a point from every 7-byte line), its text at most
// kMaxFormatted, so that the blocks in flight (kMaxInFlight) stay well within
// the program's bound.
inline constexpr std::size_t kStreamBlockBytes = std::size_t{256} << 10;
inline constexpr std::size_t kMaxFormatted = std::size_t{1} << 20;

// Reads every line and hands the path file's text to `sink` in order: the
// header of `header`, then one line per point (nothing is formatted for an
// empty sink: the points are only `seen`). Holds a few blocks of
// `blockBytes` (at most kMaxInFlight, whatever the threads), never the whole
// toolpath. When the reader's progress asks to stop, returns early
// (reader.stopped()). Throws FileError on a read failure.
StreamedPath StreamPathFile(TextReader& reader, const ToolpathOperation& header, const ByteSink& sink,
                            unsigned threads = 1, std::size_t blockBytes = kStreamBlockBytes,
                            const PointsSeen& seen = {});

}  // namespace kelvo
