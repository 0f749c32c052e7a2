#pragma once
// Line reader with the text-mode rules the APT files have always been read
// with: CR LF or a lone LF ends a line (a lone CR stays in the text), a
// Ctrl-Z byte ends the file, and a last line without a line end still counts.
// Lines are handed out as views of the file's bytes; every byte the reader
// acts on is ASCII. Under a double-byte ANSI code page the second bytes of
// its characters are masked first, so that ASCII bytes stand for ASCII
// characters only.
//
// A line longer than kMaxLineText is no statement any CAM system writes, and
// every reading passes it over. Of a line that long only the first bytes
// are handed out (still over the limit as ForEachLine gives it), the rest is
// read past, so that a line of any length never fills the memory.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <string>

#include "base/code_page.h"
#include "base/file_io.h"
#include "conversion/progress.h"
#include "base/unzeroed_buffer.h"

namespace kelvo {

// Bytes of text in one line (or one statement, joined from its lines) that
// every reading reads; a longer one is passed over and reported. Real
// statements are under 200 bytes.
inline constexpr std::size_t kMaxLineText = std::size_t{64} << 10;

// Whole lines read by TextReader::ReadBlockInto. The storage is kept from
// block to block.
class LineBuffer {
 public:
  std::string_view text() const { return {storage_.data(), size_}; }

 private:
  friend class TextReader;
  char* Extend(std::size_t more);  // room for `more` bytes after the text

  UnzeroedBuffer storage_;
  std::size_t size_ = 0;
};

class TextReader {
 public:
  static constexpr std::size_t kChunk = std::size_t{1} << 20;

  explicit TextReader(InputFile& file, const LeadByteTable* doubleByte = nullptr)
      : file_(file), doubleByte_(doubleByte) {}

  // Tells `progress` how far the reading has come after each block, and ends
  // the reading early (ReadBlockInto returns false, stopped() true) when it
  // asks to stop. `totalBytes`: the input's size, 0 when not known.
  void ReportTo(ConversionProgress* progress, std::uint64_t totalBytes) {
    progress_ = progress;
    totalBytes_ = totalBytes;
  }
  bool stopped() const { return stopped_; }
  // A lone CR ends a line too (the extended reading's rule): blocks may end
  // after one, and it ends a line for the length limit.
  void EndLinesAtLoneCr() { loneCr_ = true; }
  std::uint64_t bytesRead() const { return bytesRead_; }

  // Replaces the text of `block` by the next whole lines (at least one line,
  // ending with its line end unless it is the last; no more lines than
  // needed to pass `maxBytes`), read straight into it so that a caller
  // keeping blocks for other threads needs no copy of its own; false at the
  // end of the file, or when the progress asked to stop. Throws FileError on a
  // read failure.
  bool ReadBlockInto(LineBuffer& block, std::size_t maxBytes);

 private:
  // Reads up to `size` bytes at `out` and applies the text-mode rules to them;
  // returns how many count. Sets eof_ at the end of the file or at a Ctrl-Z.
  std::size_t ReadDecoded(char* out, std::size_t size);
  // Where the block's text after the last line end within its first `within`
  // bytes starts (0: none known there).
  std::size_t AfterLastLineEnd(std::string_view text, std::size_t within) const;
  // The first line end at or after `from`: its index and the index after it
  // (after a CR LF pair), or npos when none is known yet.
  std::size_t FindLineEnd(std::string_view text, std::size_t from, std::size_t& after) const;
  // Reads on until the block's first line is whole: where it ends (after its
  // line end; the block's size at the end of the file). A line longer than
  // kMaxLineText is cut short instead (CutLongLine).
  std::size_t CompleteFirstLine(LineBuffer& block, std::size_t searched);
  // Keeps the first bytes of the block's over-long first line, reads past the
  // rest of it (`after`: where it ends, when that is in the block already)
  // and carries what follows; returns the new size of the block.
  std::size_t CutLongLine(LineBuffer& block, std::size_t after);

  InputFile& file_;
  LineBuffer carried_;  // the start of the line after the last block
  bool eof_ = false;
  const LeadByteTable* doubleByte_;
  bool pendingLead_ = false;
  ConversionProgress* progress_ = nullptr;
  std::uint64_t totalBytes_ = 0, bytesRead_ = 0;
  bool stopped_ = false;
  bool loneCr_ = false;
};

// The rest of the text at once, for readings that need all of it (the
// statement-level ones); the same text-mode rules as the block reading.
std::string ReadAllText(TextReader& reader);

// Splits a block from ReadBlockInto into lines, without their line ends.
// Calls f(std::string_view line) for each.
template <class F>
void ForEachLine(std::string_view block, F&& f) {
  const char* p = block.data();
  const char* end = p + block.size();
  while (p < end) {
    const char* nl = static_cast<const char*>(std::char_traits<char>::find(p, static_cast<std::size_t>(end - p), '\n'));
    const char* lineEnd = nl ? nl : end;
    const char* textEnd = (lineEnd > p && lineEnd[-1] == '\r') ? lineEnd - 1 : lineEnd;
    f(std::string_view(p, static_cast<std::size_t>(textEnd - p)));
    p = nl ? nl + 1 : end;
  }
}

}  // namespace kelvo
