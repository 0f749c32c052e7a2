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

bool TextReader::Fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line longer than the buffer
  const std::size_t n = ReadDecoded(buffer_.data() + end_, buffer_.size() - end_);
  end_ += n;
  return n > 0 || !eof_;
}

char* LineBuffer::Extend(std::size_t more) {
  if (capacity_ - size_ < more) {
    const std::size_t wanted = std::max(2 * capacity_, size_ + more);
    auto bigger = std::make_unique_for_overwrite<char[]>(wanted);
    if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = wanted;
  }
  return data_.get() + size_;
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
  const std::size_t left = end_ - begin_;  // by the last call
  std::memcpy(block.Extend(std::max<std::size_t>(left, 1)), buffer_.data() + begin_, left);  // never null
  block.size_ = left;
  begin_ = end_ = 0;
  auto readMore = [this, &block](std::size_t want) { block.size_ += ReadDecoded(block.Extend(want), want); };
  while (block.size_ < maxBytes && !eof_) readMore(maxBytes - block.size_);
  // The last line end within maxBytes, or else the first one after it.
  const char* data = block.data_.get();
  std::size_t cut = block.text().substr(0, maxBytes).rfind('\n') + 1;  // npos + 1 == 0
  for (std::size_t searched = std::min(maxBytes, block.size_); cut == 0;) {
    if (const void* nl = std::memchr(data + searched, '\n', block.size_ - searched)) {
      cut = static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1;
    } else if (eof_) {
      return block.size_ > 0;  // the last line, without a line end
    } else {
      searched = block.size_;
      readMore(kChunk);
      data = block.data_.get();
    }
  }
  // The start of the next line waits for the next call.
  const std::size_t rest = block.size_ - cut;
  if (rest > buffer_.size()) buffer_.resize(rest);
  std::memcpy(buffer_.data(), data + cut, rest);
  end_ = rest;
  block.size_ = cut;
  return true;
}

bool TextReader::ReadLine(std::string_view& line) {
  for (;;) {
    const char* data = buffer_.data();
    if (const void* nl = std::memchr(data + begin_, '\n', end_ - begin_)) {
      const auto pos = static_cast<std::size_t>(static_cast<const char*>(nl) - data);
      std::size_t textEnd = pos;
      if (textEnd > begin_ && data[textEnd - 1] == '\r') --textEnd;
      line = std::string_view(data + begin_, textEnd - begin_);
      begin_ = pos + 1;
      return true;
    }
    if (!Fill()) {
      if (begin_ == end_) return false;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      return true;
    }
  }
}

}  // namespace kelvo
