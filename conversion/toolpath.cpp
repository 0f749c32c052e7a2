#include "conversion/toolpath.h"

#include <algorithm>

namespace kelvo {

void PointList::AddBlock() {
  if (spare_.empty()) {
    blocks_.push_back(std::make_unique_for_overwrite<ToolpathPoint[]>(kBlockSize));
  } else {
    blocks_.push_back(std::move(spare_.back()));
    spare_.pop_back();
  }
  starts_.push_back(size_);
  next_ = blocks_.back().get();
  blockEnd_ = next_ + kBlockSize;
}

std::size_t PointList::BlockOf(std::size_t i) const {
  if (allFull_) return i >> kBlockShift;
  return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
}

void PointList::clear() {
  for (auto& block : blocks_) spare_.push_back(std::move(block));
  blocks_.clear();
  starts_.clear();
  size_ = 0;
  next_ = blockEnd_ = nullptr;
  allFull_ = true;
}

void PointList::append(PointList&& other) {
  if (other.size_ == 0) return;
  allFull_ = allFull_ && other.allFull_ && (size_ & (kBlockSize - 1)) == 0;
  blocks_.reserve(blocks_.size() + other.blocks_.size());
  starts_.reserve(starts_.size() + other.starts_.size());
  for (std::size_t k = 0; k < other.blocks_.size(); ++k) {
    blocks_.push_back(std::move(other.blocks_[k]));
    starts_.push_back(size_ + other.starts_[k]);
  }
  size_ += other.size_;
  next_ = other.next_;
  blockEnd_ = other.blockEnd_;
  other = PointList();
}

}  // namespace kelvo
