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

namespace {
// Bytes read at a time while a line reaches beyond its block: a line over
// the limit is known as such after one or two of them.
constexpr std::size_t kStep = kMaxLineText + 2;
}  // namespace

std::size_t TextReader::AfterLastLineEnd(std::string_view text, std::size_t within) const {
  if (!loneCr_) return text.substr(0, within).rfind('\n') + 1;  // npos + 1 == 0
  for (std::size_t end = std::min(within, text.size()); end > 0;) {
    const std::size_t at = text.find_last_of("\r\n", end - 1);
    if (at == std::string_view::npos) return 0;
    if (text[at] == '\n') return at + 1;
    if (at + 1 < text.size()) return at + (text[at + 1] == '\n' ? 2 : 1);
    if (eof_) return at + 1;
    end = at;  // a CR at the very end: an LF may follow it
  }
  return 0;
}

std::size_t TextReader::FindLineEnd(std::string_view text, std::size_t from, std::size_t& after) const {
  std::size_t at = text.find('\n', from);
  if (loneCr_) at = std::min(at, text.substr(0, at).find('\r', from));  // a CR before it, if any
  if (at == std::string_view::npos) return at;
  if (text[at] == '\n') {
    after = at + 1;
  } else if (at + 1 < text.size()) {
    after = at + (text[at + 1] == '\n' ? 2 : 1);
  } else if (eof_) {
    after = at + 1;
  } else {
    return std::string_view::npos;  // a CR at the very end: an LF may follow it
  }
  return at;
}

std::size_t TextReader::CompleteFirstLine(LineBuffer& block, std::size_t searched) {
  for (std::size_t from = searched > 0 ? searched - 1 : 0;;) {
    const std::string_view text = block.text();
    std::size_t after = 0;
    const std::size_t end = FindLineEnd(text, from, after);
    const std::size_t length = end != std::string_view::npos ? end : text.size();
    // As ForEachLine hands it out: without a CR at its end.
    const bool tooLong = length - (length > 0 && text[length - 1] == '\r' ? 1 : 0) > kMaxLineText;
    if (end != std::string_view::npos) return tooLong ? CutLongLine(block, after) : after;
    if (eof_) return tooLong ? CutLongLine(block, text.size()) : text.size();
    if (tooLong) return CutLongLine(block, std::string_view::npos);
    from = text.empty() ? 0 : text.size() - 1;
    block.size_ += ReadDecoded(block.Extend(kStep), kStep);  // `text` is stale from here
  }
}

std::size_t TextReader::CutLongLine(LineBuffer& block, std::size_t after) {
  // Enough of it that it stays over the limit once a CR at its end is dropped.
  const std::size_t keep = kMaxLineText + (block.storage_.data()[kMaxLineText] == '\r' ? 2 : 1);
  for (std::size_t from = keep; after == std::string_view::npos;) {
    if (FindLineEnd(block.text(), from, after) != std::string_view::npos) break;
    if (eof_) {
      after = block.size_;
      break;
    }
    if (progress_ && progress_->StopRequested()) {
      stopped_ = true;
      block.size_ = 0;
      return 0;
    }
    // What was searched goes, but a CR at the end: an LF may follow it.
    const bool cr = block.size_ > keep && block.storage_.data()[block.size_ - 1] == '\r';
    block.size_ = keep;
    if (cr) {
      *block.Extend(1) = '\r';
      ++block.size_;
    }
    from = keep;
    block.size_ += ReadDecoded(block.Extend(kStep), kStep);
  }
  // The kept start, a line end, then what follows the line.
  const std::size_t rest = block.size_ - after;
  block.Extend(1);
  char* data = block.storage_.data();
  std::memmove(data + keep + 1, data + after, rest);
  data[keep] = '\n';
  block.size_ = keep + 1 + rest;
  return keep + 1;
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
  // The last line end within maxBytes, or else the end of the first line.
  std::size_t cut = AfterLastLineEnd(block.text(), maxBytes);
  if (cut == 0) cut = CompleteFirstLine(block, std::min(maxBytes, block.size_));
  if (stopped_ || block.size_ == 0) return false;
  // The start of the next line waits for the next call.
  const std::size_t rest = block.size_ - cut;
  if (rest > 0) std::memcpy(carried_.Extend(rest), block.storage_.data() + cut, rest);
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
