#pragma once
// Line reader with the text-mode rules the APT files have always been read
// with: CR LF or a lone LF ends a line (a lone CR stays in the text), a
// Ctrl-Z byte ends the file, a last line without a line end still counts, and
// lines have no length limit. Lines are handed out as views of the file's
// bytes; every byte the reader acts on is ASCII. Under a double-byte ANSI
// code page the second bytes of its characters are masked first, so that
// ASCII bytes stand for ASCII characters only.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "conversion/code_page.h"
#include "conversion/file_io.h"

namespace kelvo {

class TextReader {
 public:
  static constexpr std::size_t kChunk = std::size_t{1} << 20;

  explicit TextReader(InputFile& file, const LeadByteTable* doubleByte = nullptr)
      : file_(file), buffer_(kChunk), doubleByte_(doubleByte) {}

  // The next line without its line end; false at the end of the file.
  // The view lasts until the next call. Throws FileError on a read failure.
  bool ReadLine(std::string_view& line);

  // Hands out the next block of whole lines (at least one line, ending with
  // its line end unless it is the last; no more lines than needed to pass
  // `maxBytes`); false at the end of the file.
  bool ReadBlock(std::string_view& block, std::size_t maxBytes = SIZE_MAX);

 private:
  bool Fill();  // reads more bytes after the unread ones; false at end of file

  InputFile& file_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  const LeadByteTable* doubleByte_;
  bool pendingLead_ = false;
};

// Splits a block from ReadBlock into lines with the same rules as ReadLine.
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
