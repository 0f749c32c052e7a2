#include "conversion/path_stream.h"

#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "conversion/apt_reader.h"
#include "base/ordered_pipeline.h"
#include "conversion/path_writer.h"
#include "base/worker_pool.h"

namespace kelvo {
namespace {

// The start of the line holding `at`, and its end (before CR LF).
std::string_view LineAround(std::string_view block, std::size_t at) {
  const std::size_t begin = at == 0 ? 0 : block.rfind('\n', at - 1) + 1;  // npos + 1 == 0
  std::size_t end = block.find('\n', at);
  if (end == std::string_view::npos) end = block.size();
  if (end > begin && block[end - 1] == '\r') --end;
  return block.substr(begin, end - begin);
}

void Count(const PointList& points, StreamedPath& out) {
  out.points += points.size();
  points.ForEachRun([&out](const ToolpathPoint* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out.rapidPoints += p[i].feedMove == 0;
  });
}

// Lines of input, what the reader made of them, and their text in the path
// file. Aligned to its own cache lines: each is filled by its own thread.
struct alignas(64) StreamBlock : ParsedBlock {
  UnzeroedBuffer out;
  std::size_t outSize = 0;
  std::size_t formatted = 0;  // points whose lines are in `out` or written

  // The next lines, up to kMaxFormatted bytes of them.
  void Format() { outSize = FormatPointLines(op.points, formatted, op.points.size(), out, kMaxFormatted, &formatted); }
  bool AllFormatted() const { return formatted == op.points.size(); }
};

}  // namespace

bool ScanHeaderValues(TextReader& reader, ToolpathOperation& op, ConversionProgress* progress) {
  // Only a line naming LOADTL or SPINDL can set them, whatever came before it.
  ToolpathOperation scratch;
  scratch.ToolNumber = op.ToolNumber;
  scratch.SpindleSpeed = op.SpindleSpeed;
  LineBuffer block;
  while (reader.ReadBlockInto(block, TextReader::kChunk)) {
    if (progress && progress->StopRequested()) return false;
    const std::string_view text = block.text();
    // Every line holding either word, once, in file order.
    std::size_t from = 0, tool = text.find("LOADTL"), spindle = text.find("SPINDL");
    while (tool != std::string_view::npos || spindle != std::string_view::npos) {
      const std::string_view line = LineAround(text, tool < spindle ? tool : spindle);
      AptReader(scratch).ProcessLine(line);
      scratch.points = PointList();
      from = static_cast<std::size_t>(line.data() + line.size() - text.data()) + 1;
      if (tool < from) tool = text.find("LOADTL", from);
      if (spindle < from) spindle = text.find("SPINDL", from);
    }
  }
  op.ToolNumber = scratch.ToolNumber;
  op.SpindleSpeed = scratch.SpindleSpeed;
  return true;
}

StreamedPath StreamPathFile(TextReader& reader, const ToolpathOperation& header, const ByteSink& sink,
                            unsigned threads, std::size_t blockBytes, const PointsSeen& seen) {
  if (sink) sink(PathFileHeader(header));
  StreamedPath result;
  ToolpathOperation op;
  StartOperation(op);
  if (threads <= 1) {
    AptReader aptReader(op);
    LineBuffer block;
    UnzeroedBuffer out;
    while (reader.ReadBlockInto(block, blockBytes)) {
      ForEachLine(block.text(), [&](std::string_view line) { aptReader.ProcessLine(line); });
      Count(op.points, result);
      if (seen) seen(op.points);
      for (std::size_t from = 0; sink && from < op.points.size();) {
        const std::size_t size = FormatPointLines(op.points, from, op.points.size(), out, kMaxFormatted, &from);
        sink({out.data(), size});  // `out` may have moved
      }
      op.points = PointList();
    }
    result.toolNumber = op.ToolNumber;
    result.spindleSpeed = op.SpindleSpeed;
    return result;
  }
  // Two stages on one pool: blocks are parsed side by side; this thread
  // settles the oldest parsed one with the state before it and hands it to
  // be formatted, and writes the oldest formatted one. Blocks in flight in
  // both stages together: twice the threads, at most kMaxInFlight. A block
  // whose text is longer than kMaxFormatted is formatted on here.
  struct InFlight {
    std::unique_ptr<StreamBlock> block;
    std::future<void> done;
  };
  std::deque<InFlight> parsing, formatting;
  std::vector<std::unique_ptr<StreamBlock>> spare;
  AptReaderState state;
  state.toolNumber = op.ToolNumber;
  state.spindleSpeed = op.SpindleSpeed;
  const std::size_t depth = InFlightDepth(threads);
  WorkerPool pool(ThreadsFor(threads, depth));  // last: its threads finish before the blocks go
  bool more = true;
  for (;;) {
    while (more && parsing.size() + formatting.size() < depth) {
      std::unique_ptr<StreamBlock> block;
      if (spare.empty()) {
        block = std::make_unique<StreamBlock>();
      } else {
        block = std::move(spare.back());
        spare.pop_back();
      }
      if (!reader.ReadBlockInto(block->text, blockBytes)) {
        more = false;
        break;
      }
      StreamBlock* b = block.get();
      parsing.push_back({std::move(block), pool.Submit([b] { b->Parse(); })});
    }
    if (parsing.empty() && formatting.empty()) break;
    const bool parsed = !parsing.empty() && (formatting.empty() || parsing.front().done.wait_for(std::chrono::seconds(0)) ==
                                                                       std::future_status::ready);
    if (parsed) {
      InFlight oldest = std::move(parsing.front());
      parsing.pop_front();
      oldest.done.get();
      StreamBlock* b = oldest.block.get();
      state = b->reader->Resolve(state);
      Count(b->op.points, result);
      if (seen) seen(b->op.points);
      b->formatted = 0;
      if (sink) formatting.push_back({std::move(oldest.block), pool.Submit([b] { b->Format(); })});
      else spare.push_back(std::move(oldest.block));
    } else {
      InFlight oldest = std::move(formatting.front());
      formatting.pop_front();
      oldest.done.get();
      StreamBlock& b = *oldest.block;
      sink({b.out.data(), b.outSize});
      while (!b.AllFormatted()) {
        b.Format();
        sink({b.out.data(), b.outSize});
      }
      spare.push_back(std::move(oldest.block));
    }
  }
  result.toolNumber = state.toolNumber;
  result.spindleSpeed = state.spindleSpeed;
  return result;
}

}  // namespace kelvo
