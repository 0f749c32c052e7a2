#include "conversion/path_stream.h"

#include <string_view>
#include <utility>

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

}  // namespace

void ScanHeaderValues(TextReader& reader, ToolpathOperation& op) {
  // Only a line naming LOADTL or SPINDL can set them, whatever came before it.
  ToolpathOperation scratch;
  scratch.ToolNumber = op.ToolNumber;
  scratch.SpindleSpeed = op.SpindleSpeed;
  LineBuffer block;
  while (reader.ReadBlockInto(block, TextReader::kChunk)) {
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
}

PointStream::PointStream(StreamThreads& threads, const ToolpathOperation& header, ByteSink sink, PointsSeen seen)
    : threads_(threads),
      sink_(std::move(sink)),
      seen_(std::move(seen)),
      lines_(threads.pool, threads.depth, [](Lines& b) { b.Format(); },
             [this](Lines& b) {
               sink_({b.out.data(), b.outSize});
               // A block whose text is longer than kMaxFormatted is formatted on here.
               while (b.formatted != b.points.size()) {
                 b.Format();
                 sink_({b.out.data(), b.outSize});  // `out` may have moved
               }
             }) {
  if (sink_) sink_(PathFileHeader(header));
}

void PointStream::Lines::Format() {
  outSize = FormatPointLines(points, formatted, points.size(), out, kMaxFormatted, &formatted);
}

void PointStream::Put(PointList& points) {
  counted_.points += points.size();
  points.ForEachRun([this](const ToolpathPoint* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) counted_.rapidPoints += p[i].feedMove == 0;
  });
  if (seen_) seen_(points);
  if (sink_ && !points.empty()) {
    lines_.Put([&points](Lines& b) {
      std::swap(b.points, points);  // the block's formatted points come back to be reused
      b.formatted = 0;
      return true;
    });
  }
  points.clear();
}

StreamedPath PointStream::Finish() {
  lines_.Finish();
  return counted_;
}

AptReaderState StreamStandardPoints(TextReader& reader, PointStream& stream, std::size_t blockBytes) {
  ToolpathOperation start;
  StartOperation(start);
  AptReaderState state;
  state.toolNumber = start.ToolNumber;
  state.spindleSpeed = start.SpindleSpeed;
  // Each block is parsed without the state before it, then settled in order.
  OrderedPipeline<ParsedBlock> blocks(stream.threads().pool, stream.threads().depth, [](ParsedBlock& b) { b.Parse(); },
                                      [&](ParsedBlock& b) {
                                        state = b.reader->Resolve(state);
                                        stream.Put(b.op.points);
                                      });
  while (blocks.Put([&](ParsedBlock& b) { return reader.ReadBlockInto(b.text, blockBytes); })) {
  }
  blocks.Finish();
  return state;
}

}  // namespace kelvo
