#include "conversion/text_reader.h"

#include <cstring>

namespace kelvo {

bool TextReader::Fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line longer than the buffer
  const std::size_t n = file_.Read(buffer_.data() + end_, buffer_.size() - end_);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  if (doubleByte_) MaskDoubleByteCharacters(buffer_.data() + end_, buffer_.data() + end_ + n, *doubleByte_, pendingLead_);
  // Ctrl-Z ends the file: nothing after it is read.
  if (const void* z = std::memchr(buffer_.data() + end_, 0x1A, n)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(z) - buffer_.data());
    eof_ = true;
    return true;
  }
  end_ += n;
  return true;
}

bool TextReader::ReadBlock(std::string_view& block, std::size_t maxBytes) {
  for (;;) {
    const char* data = buffer_.data();
    // The last line end within maxBytes, or else the first one after it.
    const std::size_t limit = end_ - begin_ > maxBytes ? begin_ + maxBytes : end_;
    std::size_t cut = 0;
    for (std::size_t i = limit; i > begin_; --i) {
      if (data[i - 1] == '\n') {
        cut = i;
        break;
      }
    }
    if (cut == 0 && limit < end_) {
      if (const void* nl = std::memchr(data + limit, '\n', end_ - limit)) cut = static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1;
    }
    if (cut != 0) {
      block = std::string_view(data + begin_, cut - begin_);
      begin_ = cut;
      return true;
    }
    if (!Fill()) {
      if (begin_ == end_) return false;
      block = std::string_view(buffer_.data() + begin_, end_ - begin_);  // last line without a line end
      begin_ = end_;
      return true;
    }
  }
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
