#include "conversion/text_reader.h"

#include <algorithm>
#include <cstring>

namespace kelvo {

std::size_t TextReader::ReadDecoded(char* out, std::size_t size) {
  const std::size_t n = file_.Read(out, size);
  bytesRead_ += n;
  if (n == 0) {
    eof_ = true;
    return 0;
  }
  if (doubleByte_) MaskDoubleByteCharacters(out, out + n, *doubleByte_, pendingLead_);
  // Ctrl-Z ends the file: nothing after it is read.
  if (const void* z = std::memchr(out, 0x1A, n)) {
    eof_ = true;
    return static_cast<std::size_t>(static_cast<const char*>(z) - out);
  }
  return n;
}

char* LineBuffer::Extend(std::size_t more) {
  if (storage_.capacity() - size_ < more) storage_.Grow(size_, size_ + more);
  return storage_.data() + size_;
}

bool TextReader::ReadBlockInto(LineBuffer& block, std::size_t maxBytes) {
  block.size_ = 0;
  if (progress_) {
    if (bytesRead_ > 0) progress_->Advance(bytesRead_, totalBytes_);
    if (progress_->StopRequested()) {
      stopped_ = true;
      return false;
    }
  }
  const std::size_t left = carried_.size_;  // by the last call
  char* start = block.Extend(std::max<std::size_t>(left, 1));  // never null
  if (left > 0) std::memcpy(start, carried_.storage_.data(), left);
  block.size_ = left;
  carried_.size_ = 0;
  auto readMore = [this, &block](std::size_t want) { block.size_ += ReadDecoded(block.Extend(want), want); };
  while (block.size_ < maxBytes && !eof_) readMore(maxBytes - block.size_);
  // The last line end within maxBytes, or else the first one after it.
  const char* data = block.storage_.data();
  std::size_t cut = block.text().substr(0, maxBytes).rfind('\n') + 1;  // npos + 1 == 0
  for (std::size_t searched = std::min(maxBytes, block.size_); cut == 0;) {
    if (const void* nl = std::memchr(data + searched, '\n', block.size_ - searched)) {
      cut = static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1;
    } else if (eof_) {
      return block.size_ > 0;  // the last line, without a line end
    } else {
      searched = block.size_;
      readMore(kChunk);
      data = block.storage_.data();
    }
  }
  // The start of the next line waits for the next call.
  const std::size_t rest = block.size_ - cut;
  if (rest > 0) std::memcpy(carried_.Extend(rest), data + cut, rest);
  carried_.size_ = rest;
  block.size_ = cut;
  return true;
}

std::string ReadAllText(TextReader& reader) {
  std::string text;
  LineBuffer block;
  while (reader.ReadBlockInto(block, TextReader::kChunk)) text.append(block.text());
  return text;
}

}  // namespace kelvo
