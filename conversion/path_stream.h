#pragma once
// The points of a reading, block by block in file order, into what the
// request wants of them: the path file's text and whoever else looks at the
// points (a tally for the report, a preview). Memory stays the same whatever
// the size of the input: a few blocks are in flight, never the toolpath.
//
// The header block, at the top of the path file, holds the tool number and
// spindle speed in effect at the END of the input, so a reading finds them
// in a first pass (the prelude) before any point is written: for the
// standard reading, ScanHeaderValues reads only the lines naming LOADTL or
// SPINDL, as the reader reads them. A first pass costs a read of the input
// from the cache; the other ways (a second temporary file, the header
// patched into place) cost a copy of the output or fail for outputs that
// cannot seek.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/file_io.h"
#include "base/ordered_pipeline.h"
#include "base/worker_pool.h"
#include "conversion/apt_reader.h"
#include "conversion/path_writer.h"
#include "conversion/text_reader.h"
#include "conversion/toolpath.h"

namespace kelvo {

// Sets op.ToolNumber and op.SpindleSpeed to the values in effect at the end
// of the text, as ReadAptFile would. When the reader's progress asks to
// stop, returns early (reader.stopped()). Throws FileError on a read failure.
void ScanHeaderValues(TextReader& reader, ToolpathOperation& op);

struct StreamedPath {
  std::size_t points = 0, rapidPoints = 0;
};

// Each block's points as they go on, in file order (for figures taken over
// the whole toolpath without holding it).
using PointsSeen = std::function<void(const PointList&)>;

// Input bytes per block of the standard reading: a block's points take up to
// 9 times as much (a point from every 7-byte line), its text at most
// kMaxFormatted, so that the blocks in flight stay well within the program's
// bound. Points per block of a reading that makes them one at a time.
inline constexpr std::size_t kStreamBlockBytes = std::size_t{256} << 10;
inline constexpr std::size_t kMaxFormatted = std::size_t{1} << 20;
inline constexpr std::size_t kStreamBlockPoints = std::size_t{1} << 14;

// The pool and the depth of each stage for `threads` threads: the stages of
// a reading share kMaxInFlight blocks between them. Two at least, so that
// even with one pool thread this thread reads and writes the next block
// while the pool parses or formats the last one.
struct StreamThreads {
  explicit StreamThreads(unsigned threads)
      : depth(std::max<std::size_t>(2, (InFlightDepth(threads) + 1) / 2)),
        pool(ThreadsFor(threads, InFlightDepth(threads))) {}
  const std::size_t depth;
  WorkerPool pool;
};

// The consumers of a reading's points: the path file's text to `sink` (the
// header of `header`, then one line per point: the only place point lines
// are formatted, block by block on the pool, side by side), and each block
// to `seen`. Nothing is formatted for an empty sink.
class PointStream {
 public:
  PointStream(StreamThreads& threads, const ToolpathOperation& header, ByteSink sink, PointsSeen seen = {});

  // Takes the next points in file order; `points` is left empty, its memory
  // kept for the points after them.
  void Put(PointList& points);
  // After the last points: hands on what is still in flight, and counts them all.
  StreamedPath Finish();

  StreamThreads& threads() { return threads_; }

 private:
  // A block of points and their text in the path file.
  struct alignas(64) Lines {
    PointList points;
    UnzeroedBuffer out;
    std::size_t outSize = 0;
    std::size_t formatted = 0;  // points whose lines are in `out` or written

    // The next lines, up to kMaxFormatted bytes of them.
    void Format();
  };

  StreamThreads& threads_;
  ByteSink sink_;
  PointsSeen seen_;
  StreamedPath counted_;
  OrderedPipeline<Lines> lines_;
};

// The standard reading's points into `stream`: blocks of `blockBytes` read
// here, parsed side by side on the pool, settled in file order with the
// state before them. Returns the state at the end (its tool and spindle are
// the header's). When the reader's progress asks to stop, returns early
// (reader.stopped()). Throws FileError on a read failure.
AptReaderState StreamStandardPoints(TextReader& reader, PointStream& stream,
                                    std::size_t blockBytes = kStreamBlockBytes);

}  // namespace kelvo
