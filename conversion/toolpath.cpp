#include "conversion/toolpath.h"

namespace kelvo {

void PointList::append(PointList&& other) {
  if (other.size_ == 0) return;
  if ((size_ & (kBlockSize - 1)) == 0) {
    // Whole blocks can be taken over as they are.
    blocks_.reserve(blocks_.size() + other.blocks_.size());
    for (auto& b : other.blocks_) blocks_.push_back(std::move(b));
    size_ += other.size_;
  } else {
    other.ForEachRun([this](const ToolpathPoint* p, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) push_back(p[i]);
    });
  }
  other.blocks_.clear();
  other.size_ = 0;
}

}  // namespace kelvo
